#!/usr/bin/env bash
# The Debian package: built by cpack from the build folder, it holds the
# programs, pages, desktop files, thumbnailer and completion, names the
# libraries it needs, is clean to lintian with its programs stripped and its
# size right, installs and removes cleanly with dpkg, and its unpacked
# programs run and pass their own check.
# test_package.sh BUILD SOURCE
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.txt" 2>&1) || fail "cpack: $(cat "$work/cpack.txt")"
deb=$(ls "$work"/out/*.deb)
files=$(dpkg-deb -c "$deb")
for f in ./usr/bin/vdpen ./usr/lib/vdtools/vdpen ./usr/bin/vdshow ./usr/bin/vdquick ./usr/bin/vdshower \
         ./usr/share/man/man1/vdpen.1.gz ./usr/share/man/man1/vdshower.1.gz \
         ./usr/share/applications/vdshower.desktop ./usr/share/mime/packages/vdshower.xml \
         ./usr/share/icons/hicolor/48x48/apps/vdshower.png ./usr/bin/vdthumbnailer \
         ./usr/share/thumbnailers/vdtools.thumbnailer ./usr/share/man/man1/vdthumbnailer.1.gz \
         ./usr/share/bash-completion/completions/vdpen ./usr/share/bash-completion/completions/vdplot \
         ./usr/share/doc/vdtools/copyright ./usr/share/doc/vdtools/changelog.gz \
         ./usr/lib/vdtools/modules/vdshower-fltk.so; do
  grep -q " $f\( \|$\)" <<<"$files" || fail "the package lacks $f"
done
if [ -d "$source/vdplot" ] && [ -f "$build/vdplot/vdplot" ]; then
  grep -q " ./usr/bin/vdplot$" <<<"$files" || fail "the package lacks vdplot"
  grep -q " ./usr/share/man/man1/vdplot.1.gz$" <<<"$files" || fail "the package lacks vdplot's page"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libpng16-16 libfltk1.3; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -q libsdl2-2.0-0 <<<"$(dpkg-deb -f "$deb" Depends Recommends)" || fail "SDL2 is neither needed nor recommended"

# lintian: no error, no warning.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 || fail "lintian: $(cat "$work/lintian.txt")"
  grep -E "^[EW]: " "$work/lintian.txt" && fail "lintian warns"
else
  echo "lintian is not installed (bash setup.sh installs it)"
  exit 1
fi

# Installed-Size as dpkg counts it: a KiB or part of one for every file and
# link, one for every folder.
counted=$(dpkg-deb -c "$deb" | awk '$6 == "./" { next } $1 ~ /^-/ { k += int(($3 + 1023) / 1024); next } { k += 1 } END { print k }')
[ "$(dpkg-deb -f "$deb" Installed-Size)" = "$counted" ] ||
  fail "Installed-Size $(dpkg-deb -f "$deb" Installed-Size), the files take $counted KiB"

dpkg-deb -x "$deb" "$work/root"
# Stripped, and the sealed programs sealed again: the unpacked ones run below.
for program in usr/bin/vdshow usr/bin/vdquick usr/bin/vdshower usr/bin/vdplot usr/bin/vdthumbnailer usr/lib/vdtools/vdpen; do
  readelf -S "$work/root/$program" | grep -qE '\.(symtab|debug_info)' && fail "$program is not stripped"
done
[ "$(gzip -dc "$work/root/usr/share/doc/vdtools/changelog.gz" | head -1)" = \
  "vdtools ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ] || fail "the changelog is not for this version"
cp "$source/samples/house.vd" "$work/house.vd"
(cd "$work" && "$work/root/usr/bin/vdpen" house.vd /B >out.txt 2>&1) || fail "unpacked vdpen: $(cat "$work/out.txt")"
head -1 "$work/house.plt" | grep -q "^SC .03937,.03937" || fail "no plot file"
(cd "$work" && VD_SCREEN=none "$work/root/usr/bin/vdshow" house.vd /P >out.txt 2>&1) ||
  fail "unpacked vdshow: $(cat "$work/out.txt")"
(cd "$work" && VD_SCREEN=none VD_SNAPSHOT=shower.png "$work/root/usr/bin/vdshower" house.vd) || fail "unpacked vdshower"
# Its FLTK screen loads and resolves against it: only the display is missing.
(cd "$work" && DISPLAY=:93517 "$work/root/usr/bin/vdshower" house.vd >out.txt 2>&1) || true
grep -q "cannot be loaded" "$work/out.txt" && fail "unpacked vdshower: $(cat "$work/out.txt")"

# dpkg installs it and removes it again, leaving nothing behind: into a root
# of its own, so that this machine's programs stay as they are.
dpkgroot=$work/dpkg
mkdir -p "$dpkgroot/var/lib/dpkg/info" "$dpkgroot/var/lib/dpkg/updates"
touch "$dpkgroot/var/lib/dpkg/status"
dpkg_in_root() { dpkg --root="$dpkgroot" --log=/dev/null --force-not-root --force-depends "$@" >"$work/dpkg.txt" 2>&1; }
dpkg_in_root -i "$deb" || fail "dpkg -i: $(cat "$work/dpkg.txt")"
[ -x "$dpkgroot/usr/bin/vdthumbnailer" ] && [ -L "$dpkgroot/usr/bin/vdpen" ] || fail "dpkg -i installed no programs"
dpkg_in_root -r vdtools || fail "dpkg -r: $(cat "$work/dpkg.txt")"
left=$(cd "$dpkgroot" && find . -mindepth 1 -not -path "./var*")
[ -z "$left" ] || fail "dpkg -r left $left"

echo "package $(basename "$deb") ok"
