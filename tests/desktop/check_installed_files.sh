#!/bin/sh
# Installs the build into a scratch folder and compares its file list with the
# expected one; prints the difference when they are not the same.
set -eu
build=$1 expected=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root/tree cmake --install "$build" --prefix /usr >/dev/null
(cd "$root/tree" && find . \( -type f -o -type l \) | sed 's|^\./|/|' | LC_ALL=C sort) >"$root/list"
diff -u "$expected" "$root/list"
