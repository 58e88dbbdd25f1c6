#!/usr/bin/env bash
# Sets up and builds, then converts the sample house drawing into a plot file
# (in the order of the drawing and optimised) and shows the start of each.
set -euo pipefail
cd "$(dirname "$0")"
bash ./setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vdpen
vdpen=$(pwd)/build/converter/vdpen
out=$(mktemp -d)
cp samples/house.vd "$out/"
(cd "$out" && "$vdpen" house /B && "$vdpen" house /O house-opt)
echo "== house.plt (in the order of the drawing): $(wc -l < "$out/house.plt") lines"
head -n 12 "$out/house.plt"
echo "== house-opt.plt (optimised): $(wc -l < "$out/house-opt.plt") lines"
head -n 12 "$out/house-opt.plt"
echo "(plot files in $out)"
