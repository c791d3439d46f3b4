# Writes FILE's SHA-256 into OUT as sha256sum does ("HASH  NAME"), which sha256sum -c
# and a look beside certutil's output both check.
file(SHA256 ${FILE} hash)
file(WRITE ${OUT} "${hash}  ${FILE}\n")
