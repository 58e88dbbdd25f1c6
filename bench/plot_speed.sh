#!/usr/bin/env bash
# vdpen's plot conversions beside their floors, in interleaved pairs of
# whole-process runs (medians; the ratio is the median of the pairs' ratios):
# /B beside plot_floor, which writes the same bytes by a small loop, and /O
# beside /B, on the 1:10m world map and a generated drawing of a million
# commands. A Release build in build-release (BUILD=... for another); the map
# from /work/shared/data (VD_DATA=... for another folder).
#   bash bench/plot_speed.sh          RUNS=11 pairs by default
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build-release}")
runs=${RUNS:-11}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen gen_drawing plot_floor pairs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "${VD_DATA:-/work/shared/data}/world-10m.vd" .
"$build/bench/gen_drawing" big.vd 1000000 >/dev/null
export VD_SCREEN=none
vdpen=$build/converter/vdpen

# The floor must write what /B writes.
for d in world-10m big; do
  "$vdpen" "$d.vd" "$d-b.plt" /B >/dev/null
  "$build/bench/plot_floor" "$d.vd" "$d-f.plt"
  cmp -s "$d-b.plt" "$d-f.plt" || { echo "plot_floor and /B differ on $d" >&2; exit 1; }
done

# row TASK GOAL -- floor FLOOR_CMD... -- ours OURS_CMD...: one line of the table.
row() {
  local task=$1 goal=$2
  shift 2
  "$build/bench/pairs" -n "$runs" "$@" | awk -v task="$task" -v goal="$goal" '
    $1 == "floor" { floor = $2 }
    $1 == "ours" { ours = $2; ratio = $6; cpu = $7 }
    END { printf "%-26s %9.1f %9.1f %7.2f %9.2f %6s\n", task, ours, floor, ratio, cpu, goal }'
}

printf "%-26s %9s %9s %7s %9s %6s\n" task "ours ms" "floor ms" ratio "cpu ratio" goal

row "world-10m /B" 1.3 -- floor "$build/bench/plot_floor" world-10m.vd f.plt -- ours "$vdpen" world-10m.vd b.plt /B
row "1M commands /B" 1.3 -- floor "$build/bench/plot_floor" big.vd f.plt -- ours "$vdpen" big.vd b.plt /B
row "world-10m /O (floor /B)" 2 -- floor "$vdpen" world-10m.vd b.plt /B -- ours "$vdpen" world-10m.vd o.plt /O
row "1M commands /O (floor /B)" 4 -- floor "$vdpen" big.vd b.plt /B -- ours "$vdpen" big.vd o.plt /O
