#!/bin/sh
# Installs the build into a scratch folder and runs hardening-check on every program
# installed there. Control flow protection is not asked for: Debian 12's C start-up
# files lack its mark, so no program linked there has it.
set -eu
build=$1 hardening_check=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root/tree cmake --install "$build" --prefix /usr >/dev/null
is_elf='[ "$(head -c 4 "$1" | tail -c 3)" = ELF ]'
find "$root/tree" -type f -perm -u+x -exec sh -c "$is_elf" _ {} \; -print >"$root/programs"
[ -s "$root/programs" ] || { echo "no program installed" >&2; exit 1; }
xargs "$hardening_check" --nocfprotection <"$root/programs"
