#!/usr/bin/env bash
# vdpen /D /P and vdshow /P /S beside the Bresenham floor, and vdshow's brushes
# (/C:W round, /R:W square) beside the floor of the same brush, on a generated
# drawing of N commands (default 1000000), on a drawing of as many short lines
# (each end within 2000 units of the last) and, for the thin lines, on
# world-10m. Interleaved pairs, medians of whole-process processor times.
#   bash bench/brushes.sh            RUNS=3 WIDTHS="8 30 100" N=...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build-release}")
runs=${RUNS:-3}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen vdshow gen_drawing bresenham_floor pairs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export VD_SCREEN=none
n=${N:-1000000}
"$build/bench/gen_drawing" d.vd "$n" >/dev/null
"$build/bench/gen_drawing" short.vd "$n" 1 short >/dev/null
drawings=("d.vd $n" "short.vd short $n")
world=${VD_DATA:-/work/shared/data}/world-10m.vd
thin=("${drawings[@]}")
[ -f "$world" ] && cp "$world" world.vd && thin+=("world.vd world-10m")
floor=$build/bench/bresenham_floor
vdshow=$build/vdshow/vdshow
pairs=$build/bench/pairs

printf "%-34s %10s %12s %7s %6s\n" task "ours ms" "floor ms" ratio goal
# row TASK GOAL: the second command's processor time over the first's.
row() {
  awk -v t="$1" -v g="$2" 'NR == 2 { f = $4 } NR == 3 { printf "%-34s %10.1f %12.1f %7.2f %6s\n", t, $4, f, $7, g }'
}
for d in "${thin[@]}"; do
  file=${d%% *} label=${d#* }
  "$pairs" -n "$runs" -- floor "$floor" "$file" -- D "$build/converter/vdpen" "$file" /D /P | row "vdpen /D /P, $label" 1.2
  "$pairs" -n "$runs" -- floor "$floor" "$file" -- show "$vdshow" "$file" /P /S | row "vdshow /P /S, $label" 1.2
done
for d in "${drawings[@]}"; do
  file=${d%% *} label=${d#* }
  for w in ${WIDTHS:-8 30 100}; do
    "$pairs" -n "$runs" -- floor "$floor" "$file" round "$w" -- C "$vdshow" "$file" "/C:$w" /P /S | row "vdshow /C:$w, $label" 1.0
    "$pairs" -n "$runs" -- floor "$floor" "$file" square "$w" -- R "$vdshow" "$file" "/R:$w" /P /S | row "vdshow /R:$w, $label" 1.0
  done
done
