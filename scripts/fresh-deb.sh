#!/usr/bin/env bash
# Proves the Debian packages on a fresh machine. In a new Debian 12 root holding only
# the base system and build-essential, with the committed tree copied in, it installs
# the build dependencies of debian/control (`apt-get build-dep ./`) and nothing else,
# runs `dpkg-buildpackage -us -uc` there (the tests included), then checks the result
# with `lintian --pedantic`, installs both binary packages with `apt-get install`,
# runs the installed programs as a user's login PATH finds them (talvo --version,
# talvo-trace of the reference reading, talvo-render of a figure that must equal the
# one this machine's release build renders) and runs hardening-check on every
# installed program. Needs root and mmdebstrap; the root is thrown away. JOBS in the
# environment sets the build's parallel jobs.
set -euo pipefail

[[ $(id -u) -eq 0 ]] || exec sudo --preserve-env=JOBS "$0" "$@"
repo=$(cd "$(dirname "$0")/.." && pwd)
command -v mmdebstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mmdebstrap
work=$(mktemp -d "${TMPDIR:-/var/tmp}/talvo-fresh-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
started=$SECONDS

# The figure as this machine's release build renders it.
render_figure=(--time 12:34:56.78 --points 300000 --size 640x480)
make -C "$repo" build
"$repo/build/release/tools/talvo-render" "${render_figure[@]}" --output "$work/figure.png"
git -c safe.directory="$repo" -C "$repo" archive --prefix=talvo/ HEAD >"$work/talvo.tar"

inside="chroot \"\$1\" env -i HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive"
inside+=" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
as_user="chroot \"\$1\" env -i HOME=/root LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin:/usr/games"
apt_get="apt-get install -y -q --no-install-recommends"
step() {  # step TITLE COMMAND: a hook that says what it does, then does it
  hooks+=(--customize-hook="echo 'fresh-deb: $1'" --customize-hook="$2")
}
hooks=()
hooks+=(--customize-hook="upload $work/talvo.tar /root/talvo.tar")
hooks+=(--customize-hook="upload $work/figure.png /root/figure.png")
step "apt-get build-dep ./" "$inside sh -c 'cd /root && tar -xf talvo.tar && cd talvo && apt-get build-dep -y -q ./'"
step "dpkg-buildpackage -us -uc" \
  "$inside DEB_BUILD_OPTIONS=parallel=${JOBS:-$(nproc)} sh -c 'cd /root/talvo && dpkg-buildpackage -us -uc'"
step "lintian --pedantic" \
  "$inside sh -c '$apt_get lintian >/dev/null && lintian --pedantic -I --fail-on error,warning /root/talvo_*.changes'"
step "apt-get install ./talvo_*.deb ./talvo-tools_*.deb" \
  "$inside sh -c 'cd /root && $apt_get ./talvo_*_*.deb ./talvo-tools_*_*.deb'"
step "talvo --version" "$as_user talvo --version"
step "talvo-trace --time 12:34:56.78" \
  "$as_user sh -c 'test \"\$(talvo-trace --time 12:34:56.78 --points 0 | head -1)\" = \"reading 45296.78125 0x4730F0C8\"'"
step "talvo-render ${render_figure[*]}" \
  "$as_user sh -c 'talvo-render ${render_figure[*]} --output /tmp/figure.png && cmp /tmp/figure.png /root/figure.png'"
step "hardening-check on every installed program" \
  "$inside sh -c '$apt_get devscripts >/dev/null && dpkg -L talvo talvo-tools | while read -r f; do [ -f \"\$f\" ] && [ \"\$(head -c 4 \"\$f\" | tail -c 3)\" = ELF ] && echo \"\$f\"; done | xargs hardening-check --nocfprotection'"
step "dpkg -L talvo talvo-tools" "$inside dpkg -L talvo talvo-tools"

mmdebstrap --variant=buildd --quiet bookworm /dev/null "${hooks[@]}"
echo "fresh-deb: built, checked, installed and run on a fresh Debian 12 in $((SECONDS - started)) s"
