#!/usr/bin/env bash
# Writes every program's outputs for a fixed set of drawings into OUTDIR: plot
# files (/B and /O), snapshots of the displays, printed texts and exit statuses.
# Run it on two builds and compare the folders byte for byte:
#   bash bench/outputs.sh build before && ... && bash bench/outputs.sh build after
#   diff -r before after
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: outputs.sh BUILD OUTDIR}" && pwd)
mkdir -p "${2:?usage: outputs.sh BUILD OUTDIR}"
out=$(cd "$2" && pwd)
vdpen=$build/converter/vdpen
vdshow=$build/vdshow/vdshow
vdquick=$build/vdquick/vdquick
vdshower=$build/winviewer/vdshower
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cp "$root"/samples/*.vd .
cp "${VD_DATA:-/work/shared/data}"/*.vd . 2>/dev/null || true
"$build/bench/gen_drawing" gen20k.vd 20000 >/dev/null
"$build/bench/gen_drawing" gen300k.vd 300000 >/dev/null
touch -d "2020-01-02 03:04:05" ./*.vd
drawings=(*.vd)

export VD_SCREEN=none
# run NAME COMMAND...: keeps standard output, standard error and the status.
run() {
  local name=$1
  shift
  "$@" >"$out/$name.out" 2>"$out/$name.err"
  echo $? >"$out/$name.status"
}

for d in "${drawings[@]}"; do
  n=${d%.vd}
  run "$n.B" "$vdpen" "$d" "$n-b.plt" /B
  run "$n.O" "$vdpen" "$d" "$n-o.plt" /O
  run "$n.OL" "$vdpen" "$d" "$n-ol.plt" /O /L:297.5
  mv "$n-b.plt" "$n-o.plt" "$n-ol.plt" "$out/" 2>/dev/null
  for a in vga ega cga; do
    VD_ADAPTER=$a VD_SNAPSHOT="$out/$n.D.$a.png" run "$n.D.$a" "$vdpen" "$d" /D /P
  done
  VD_SNAPSHOT="$out/$n.D++R.png" run "$n.D++R" "$vdpen" "$d" /D++R /P
  VD_SNAPSHOT="$out/$n.D+++.png" run "$n.D+++" "$vdpen" "$d" /D+++ /P
  VD_SNAPSHOT="$out/$n.show.png" run "$n.show" "$vdshow" "$d" /P /S
  VD_SNAPSHOT="$out/$n.showC8.png" run "$n.showC8" "$vdshow" "$d" /C:8 /P /S
  VD_SNAPSHOT="$out/$n.showR5.png" run "$n.showR5" "$vdshow" "$d" /R:5 /P /S
  VD_ADAPTER=ega VD_SNAPSHOT="$out/$n.showI.txt" run "$n.showI" "$vdshow" "$d" /I /P /S
  VD_SNAPSHOT="$out/$n.quick.png" run "$n.quick" "$vdquick" "$d"
  VD_SNAPSHOT="$out/$n.shower.png" run "$n.shower" "$vdshower" "$d"
  VD_SNAPSHOT="$out/$n.showerx.png" run "$n.showerx" "$vdshower" "$d" x
  VD_KEYS="F2" VD_SNAPSHOT="$out/$n.info.txt" run "$n.info" "$vdpen" "$d"
done
for d in colours house; do
  VD_SNAPSHOT="$out/$d.showC200.png" run "$d.showC200" "$vdshow" "$d.vd" /C:200 /P /S
done
run usage.pen "$vdpen" /?
run usage.show "$vdshow" /?
run missing.pen "$vdpen" nosuch /B
run missing.show "$vdshow" nosuch
run missing.quick "$vdquick" nosuch
head -c 100 house.vd >broken.vd
run broken.pen "$vdpen" broken /B
run broken.show "$vdshow" broken /P
VD_SNAPSHOT="$out/menu.txt" VD_KEYS="Alt+F" run menu.pen "$vdpen"
VD_SNAPSHOT="$out/menu.png" VD_KEYS="Alt+F" run menupng.pen "$vdpen"
# Names of this temporary folder vary: keep them out of the texts.
sed -i "s|$work|WORK|g" "$out"/*.out "$out"/*.err "$out"/*.txt 2>/dev/null
echo "outputs in $out: $(ls "$out" | wc -l) files"
