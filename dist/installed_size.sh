#!/usr/bin/env bash
# Sets a .deb's Installed-Size as dpkg-gencontrol counts it: every file and
# link its size in KiB rounded up, every other entry 1 KiB. cpack counts the
# file behind each link once more (bin/vdpen, lib/vdtools/vdplot).
# installed_size.sh PACKAGE.deb
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -R "$deb" "$work/root"
size=$(cd "$work/root" && find . -mindepth 1 -path ./DEBIAN -prune -o -printf '%y %s\n' |
  awk '$1 == "f" || $1 == "l" { k += int(($2 + 1023) / 1024); next } { k += 1 } END { print k }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$work/root/DEBIAN/control"
dpkg-deb --root-owner-group -Zgzip -b "$work/root" "$work/package.deb" >/dev/null
mv "$work/package.deb" "$deb"
