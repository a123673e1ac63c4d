#!/usr/bin/env bash
# Builds the two Debian packages (scripts/test.sh package, validators included), installs them with
# apt on a throwaway Debian 12 root made by debootstrap, and runs `morlix-contest-server --help` and
# `morlix-client --version` there; then starts the client under Xvfb as the menu entry does and the
# server on a data folder (there is no systemd in a chroot to start it as a service). Needs root (debootstrap, chroot, a mount of /proc) and a Debian
# mirror on the network; not part of CI. The root is removed at the end.
#   MORLIX_DEBIAN_MIRROR  the mirror (default http://deb.debian.org/debian)
#   MORLIX_KEEP_ROOT=1    keep the root and print where it is, to look around in it
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ "$(id -u)" -eq 0 ] || { echo "try-packages.sh makes a chroot: run it as root." >&2; exit 1; }
mirror=${MORLIX_DEBIAN_MIRROR:-http://deb.debian.org/debian}

bash scripts/test.sh package
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
fi

target=$(mktemp -d /var/tmp/morlix-try.XXXXXX)
cleanup() {
  mountpoint -q "$target/proc" && umount "$target/proc"
  if [ "${MORLIX_KEEP_ROOT:-0}" = 1 ]; then
    echo "The Debian 12 root stays in $target."
  else
    rm -rf "$target"
  fi
}
trap cleanup EXIT

echo "== a fresh Debian 12 root in $target"
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.debootstrap.log" 2>&1 ||
  { tail -n 20 "$target.debootstrap.log"; exit 1; }
rm -f "$target.debootstrap.log"
mount -t proc proc "$target/proc"
cp build-package/morlix-client_*.deb build-package/morlix-contest-server_*.deb "$target/tmp/"

in_root() { chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

echo "== apt installs both packages and what they need"
in_root apt-get update -qq
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/morlix-client_*.deb /tmp/morlix-contest-server_*.deb' \
  >"$target/tmp/apt.log" 2>&1 || { tail -n 30 "$target/tmp/apt.log"; exit 1; }

echo "== the installed programs answer"
in_root morlix-contest-server --help | head -n 1
in_root morlix-client --version
for file in /usr/share/applications/org.morlix.Client.desktop /usr/share/icons/hicolor/scalable/apps/morlix-client.svg \
  /usr/share/morlix-client/login.jpg /etc/morlix-client/config.ini /lib/systemd/system/morlix-contest-server.service; do
  [ -f "$target$file" ] || { echo "Missing after installation: $file" >&2; exit 1; }
done
echo "== the client starts as the menu entry starts it, with no file beside it"
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xvfb xauth' >"$target/tmp/apt-x.log" 2>&1 ||
  { tail -n 30 "$target/tmp/apt-x.log"; exit 1; }
# Still running after a few seconds is a start: it waits at its login window.
status=0
in_root sh -c 'cd / && HOME=/root timeout 10 xvfb-run -a morlix-client' || status=$?
[ "$status" -eq 124 ] || { echo "morlix-client ended with status $status at its start" >&2; exit 1; }
[ "$(stat -c %a "$target/root/.config/morlix-client/config.ini")" = 600 ] ||
  { echo "The first start did not copy /etc/morlix-client/config.ini privately" >&2; exit 1; }

echo "== the server starts on a data folder of its own"
status=0
in_root timeout 5 morlix-contest-server --data /var/lib/morlix-contest-server --http-port 0 --track-port 0 || status=$?
[ "$status" -eq 124 ] || { echo "morlix-contest-server ended with status $status at its start" >&2; exit 1; }
echo "Both packages install on Debian 12 and their programs run."
