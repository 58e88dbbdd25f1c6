#!/usr/bin/env bash
# The Debian package: built by cpack from the build folder, it holds the
# programs, pages and desktop files, names the libraries it needs, and its
# unpacked programs run and pass their own check.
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
         ./usr/share/icons/hicolor/48x48/apps/vdshower.png; do
  grep -q " $f\( \|$\)" <<<"$files" || fail "the package lacks $f"
done
if [ -d "$source/vdplot" ] && [ -f "$build/vdplot/vdplot" ]; then
  grep -q " ./usr/bin/vdplot$" <<<"$files" || fail "the package lacks vdplot"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libpng16-16 libfltk1.3; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
grep -q libsdl2-2.0-0 <<<"$(dpkg-deb -f "$deb" Depends Recommends)" || fail "SDL2 is neither needed nor recommended"

dpkg-deb -x "$deb" "$work/root"
cp "$source/samples/house.vd" "$work/house.vd"
(cd "$work" && "$work/root/usr/bin/vdpen" house.vd /B >out.txt 2>&1) || fail "unpacked vdpen: $(cat "$work/out.txt")"
head -1 "$work/house.plt" | grep -q "^SC .03937,.03937" || fail "no plot file"
(cd "$work" && VD_SCREEN=none "$work/root/usr/bin/vdshow" house.vd /P >out.txt 2>&1) ||
  fail "unpacked vdshow: $(cat "$work/out.txt")"
(cd "$work" && VD_SCREEN=none VD_SNAPSHOT=shower.png "$work/root/usr/bin/vdshower" house.vd) || fail "unpacked vdshower"
echo "package $(basename "$deb") ok"
