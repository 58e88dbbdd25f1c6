#!/usr/bin/env bash
# Sets up and builds, then converts the sample house drawing into a plot file
# (in the order of the drawing and optimised), shows the start of each, and
# measures the optimised plot and exports it as SVG with vdplot, and
# shows the drawing: in a window or the terminal (a key ends it), or, with
# neither, as a picture file.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vdpen vdplot
vdpen=$(pwd)/build/converter/vdpen
vdplot=$(pwd)/build/vdplot/vdplot
out=$(mktemp -d)
cp samples/house.vd "$out/"
(cd "$out" && "$vdpen" house /B && "$vdpen" house /O house-opt)
echo "== house.plt (in the order of the drawing): $(wc -l < "$out/house.plt") lines"
head -n 12 "$out/house.plt"
echo "== house-opt.plt (optimised): $(wc -l < "$out/house-opt.plt") lines"
head -n 12 "$out/house-opt.plt"
echo "== the optimised plot measured by vdplot, and as SVG for today's plotters"
"$vdplot" stats "$out/house-opt.plt"
"$vdplot" svg "$out/house-opt.plt" "$out/house-opt.svg"
echo "(plot files and house-opt.svg in $out)"
if [ -t 0 ] && { [ -t 1 ] || [ -n "${DISPLAY:-}" ]; }; then
  echo "== the drawing on the screen: press a key to end"
  "$vdpen" "$out/house.vd" /D
else
  VD_SCREEN=none VD_SNAPSHOT="$out/house.png" "$vdpen" "$out/house.vd" /D /P
  echo "== the drawing as a picture: $out/house.png"
fi
