#!/usr/bin/env bash
# Proves the README's commands on a fresh machine: a new Debian 12 root holding only
# the base system, git and make, with the committed tree copied in. Inside it, as
# root, `printf q | make run` must build, open a window on an Xvfb of this host, read
# the q and exit 0; then `make test` must pass (unless --run-only). Needs root and
# mmdebstrap. JOBS in the environment is passed on to make.
set -euo pipefail

run_only=false
case "${1:-}" in
  "") ;;
  --run-only) run_only=true ;;
  *) echo "usage: $0 [--run-only]" >&2; exit 2 ;;
esac
[[ $(id -u) -eq 0 ]] || exec sudo --preserve-env=JOBS "$0" "$@"

repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/var/tmp}/talvo-fresh.XXXXXX")
root=$work/root
mounts=()
xvfb_pid=
display=
inside_pid=

# Stops what runs inside, unmounts innermost first, and removes the root only when
# nothing of the host is mounted in it any more. Runs to its end whatever fails.
clean_up() {
  set +e
  if [[ -n $inside_pid ]]; then
    kill -- "-$inside_pid" 2>/dev/null
    wait "$inside_pid" 2>/dev/null
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" || umount -R -l "${mounts[i]}"
  done
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "fresh-machine: still mounted under $root; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mount_in() {  # mount_in TARGET MOUNT-ARGUMENTS...: mounts, and remembers to unmount
  local target=$root$1
  shift
  mount "$@" "$target"
  mounts+=("$target")
}

# Starts Xvfb on a free display; sets `display` to its number once it takes clients.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    read -r display <"$work/display" && return  # only a whole line counts
    sleep 0.1
  done
  echo "fresh-machine: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}

# Runs a shell command in the project inside the root, with a plain environment and
# the given variables.
run_inside() {
  local command=$1 started=$SECONDS
  shift
  echo "fresh-machine: $command"
  setsid chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${JOBS:+JOBS="$JOBS"} "$@" /bin/sh -c "cd /root/talvo && $command" &
  inside_pid=$!
  local status=0
  wait "$inside_pid" || status=$?
  inside_pid=
  echo "fresh-machine: '$command' ended with status $status after $((SECONDS - started)) s"
  return "$status"
}

started=$SECONDS
mmdebstrap --include=git,make bookworm "$root"
echo "fresh-machine: root made in $((SECONDS - started)) s"

mkdir -p "$root/root/talvo"
git -c safe.directory="$repo" -C "$repo" archive HEAD | tar -x -C "$root/root/talvo"

# The root a mount of its own, as a machine's is: tests that make a mount namespace
# of their own make "/" private in it, which a plain folder under chroot refuses.
mount_in "" --bind "$root"
mount --make-private "$root"
mount_in /proc -t proc proc
mount_in /sys -t sysfs -o ro sysfs
mount_in /dev --rbind /dev
mount --make-rslave "$root/dev"

# The window goes to the host's X server through its socket, bound into the root.
start_xvfb
install -d -m 1777 "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X$display"
mount_in "/tmp/.X11-unix/X$display" --bind "/tmp/.X11-unix/X$display"

run_inside 'printf q | make run' DISPLAY=":$display"
$run_only || run_inside 'make test'
echo "fresh-machine: passed in $((SECONDS - started)) s"
