#!/usr/bin/env bash
# Proves the Debian package on a fresh machine: builds it here (make deb), makes a
# new Debian 12 root holding only the base system and apt, installs the package
# there with `apt-get install ./talvo_*.deb`, which brings in its dependencies, and
# runs the installed `talvo --version` and `talvo-trace --time 12:34:56.78`, as a
# user's login PATH finds them. Needs root and mmdebstrap; the root is thrown away.
set -euo pipefail

[[ $(id -u) -eq 0 ]] || exec sudo --preserve-env=JOBS "$0" "$@"
repo=$(cd "$(dirname "$0")/.." && pwd)
command -v mmdebstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap

make -C "$repo" deb
packages=("$repo"/build/release/talvo_*.deb)
[[ ${#packages[@]} -eq 1 ]] || { echo "fresh-deb: expected one package" >&2; exit 1; }
deb=$(basename "${packages[0]}")

# The hooks run with the root's /proc and /dev mounted; a failing one fails it all.
inside='chroot "$1" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin:/usr/games'
mmdebstrap --variant=apt --quiet bookworm /dev/null \
  --customize-hook="upload ${packages[0]} /tmp/$deb" \
  --customize-hook="echo 'fresh-deb: apt-get install ./$deb'" \
  --customize-hook="$inside sh -c 'cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./$deb'" \
  --customize-hook="echo 'fresh-deb: talvo --version'" \
  --customize-hook="$inside talvo --version" \
  --customize-hook="echo 'fresh-deb: talvo-trace --time 12:34:56.78'" \
  --customize-hook="$inside talvo-trace --time 12:34:56.78" \
  --customize-hook="$inside sh -c 'test \"\$(talvo-trace --time 12:34:56.78 --points 0 | head -1)\" = \"reading 45296.78125 0x4730F0C8\"'" \
  --customize-hook="$inside dpkg -L talvo"
echo "fresh-deb: the package installs and its programs run on a fresh Debian 12"
