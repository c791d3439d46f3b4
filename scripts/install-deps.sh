#!/usr/bin/env bash
# Installs the Debian packages that building (run, web, windows), testing (test) or
# packaging (deb) needs, only those missing, so that a fresh Debian 12 machine is set
# up by this alone. Packaging takes its build dependencies from debian/control.
set -euo pipefail

# The decorations plugin gives the window its title bar and close button under Wayland.
run_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libxcb1-dev libxinerama-dev
              libwayland-dev libfmt-dev libcli11-dev libpng-dev libdecor-0-plugin-1-cairo)
web_packages=(cmake make libfmt-dev libcli11-dev emscripten nodejs g++ libpng-dev)
deb_tools=(dpkg-dev debhelper)
# The icon is drawn by a tool built for this machine and put together by icotool.
windows_packages=(cmake make libfmt-dev libcli11-dev g++-mingw-w64-x86-64-posix wine64 nsis zip
                  g++ libpng-dev icoutils)
test_packages=("${run_packages[@]}" "${web_packages[@]}" libgtest-dev zlib1g-dev xvfb xauth
               xdotool libxtst-dev faketime imagemagick x11-utils g++-aarch64-linux-gnu qemu-user
               clang-format chromium "${deb_tools[@]}" man-db desktop-file-utils appstream
               lintian devscripts mmdebstrap "${windows_packages[@]}" icewm xfwm4 xfce4-panel openbox tint2
               weston xscreensaver sway twm mate-screensaver unzip xserver-xephyr x11-xserver-utils
               ibus dbus-daemon dbus-bin)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  deb) wanted=("${deb_tools[@]}") ;;
  *) echo "usage: $0 run|web|windows|test|deb" >&2; exit 2 ;;
esac
# Each package once, though several sets name it.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
repo=$(cd "$(dirname "$0")/.." && pwd)
build_deps_missing() { [[ $1 == deb ]] && ! dpkg-checkbuilddeps "$repo/debian/control" 2>/dev/null; }
[[ ${#missing[@]} -eq 0 ]] && ! build_deps_missing "$1" && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq --no-install-recommends)
"${sudo[@]}" apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "installing: ${missing[*]}"
  "${apt[@]}" install "${missing[@]}"
fi
if build_deps_missing "$1"; then
  echo "installing the build dependencies of debian/control"
  (cd "$repo" && "${apt[@]}" build-dep ./)
fi
