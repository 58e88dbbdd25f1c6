#!/usr/bin/env bash
# Pen-up travel and whole-process time of `vdplot optimise` on a generated
# drawing of a million commands (N=... for another size) and on the world map,
# beside vdpen /O, a plain greedy nearest-neighbour order (vdplot optimise
# --no-join --time 0) and, when PEER names the folder of the optimize-paths
# module (npm install --prefix DIR optimize-paths; for this benchmark only),
# that peer run by bench/peer_optimise.mjs on the same strokes. Beside the
# travels stands bench/travel_bound's lower bound of any order's travel, and
# each travel's ratio to it, and its tighter bound (TB_DEGREE) with the
# default optimise's ratio to that.
#   bash bench/optimise.sh            RUNS=5 WORLD=path/to/world-10m.vd PEER=DIR/node_modules/optimize-paths
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
world=${WORLD:-${VD_DATA:-/work/shared/data}/world-10m.vd}
runs=${RUNS:-5}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen vdplot gen_drawing pairs travel_bound >/dev/null
vdpen=$build/converter/vdpen
vdplot=$build/vdplot/vdplot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/gen_drawing" random.vd "${N:-1000000}" >/dev/null
drawings=(random)
if [ -f "$world" ]; then
  cp "$world" world.vd
  drawings+=(world)
fi

travel() { "$vdplot" stats --json "$1" | sed -n 's/.*"pen_up_mm": \([0-9.]*\).*/\1/p'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

for d in "${drawings[@]}"; do
  export XDG_CONFIG_HOME=$work  # the default plotter settings
  "$vdpen" "$d.vd" "$d.plt" /B >/dev/null
  "$vdpen" "$d.vd" "$d-o.plt" /O >/dev/null
  "$vdplot" optimise "$d.plt" "$d-greedy.plt" --no-join --time 0
  "$vdplot" optimise "$d.plt" "$d-t0.plt" --time 0
  "$vdplot" optimise "$d.plt" "$d-opt.plt"
  "$vdplot" optimise "$d.plt" "$d-t5.plt" --time 5
  peer=()
  if [ -n "${PEER:-}" ]; then
    node --max-old-space-size=8000 "$root/bench/peer_optimise.mjs" optimise "$PEER" "$d.plt" "$d-peer.plt"
    peer=(-- peer node --max-old-space-size=8000 "$root/bench/peer_optimise.mjs" optimise "$PEER" "$d.plt" "$d-peer2.plt")
  fi
  echo "== $d: $(wc -l <"$d.plt") plot lines, $("$vdplot" stats "$d.plt" | sed -n 's/^strokes *//p') strokes"
  base=$(travel "$d-opt.plt")
  ref=$base
  [ -n "${PEER:-}" ] && ref=$(travel "$d-peer.plt")
  TB_DEGREE=1 "$build/bench/travel_bound" "$d.plt" >bound.txt
  bound=$(awk '$2 != "degree-bounded" { print $2 }' bound.txt)
  degree_bound=$(awk '$2 == "degree-bounded" { print $3 }' bound.txt)
  printf "%-36s %14s %10s %10s\n" "pen-up travel" "mm" "ratio" "/bound"
  for f in "$d.plt:vdpen /B (as drawn)" "$d-o.plt:vdpen /O" "$d-greedy.plt:greedy nearest-neighbour" \
           "$d-t0.plt:vdplot optimise --time 0" "$d-opt.plt:vdplot optimise" "$d-t5.plt:vdplot optimise --time 5" \
           ${PEER:+"$d-peer.plt:optimize-paths (peer)"}; do
    t=$(travel "${f%%:*}")
    printf "%-36s %14s %10s %10s\n" "${f#*:}" "$t" "$(ratio "$t" "$ref")" "$(ratio "$t" "$bound")"
  done
  printf "%-36s %14s\n" "lower bound (component spanning tree)" "$bound"
  printf "%-36s %14s %10s %10s\n" "tighter bound (ends per component)" "$degree_bound" "" \
    "$(ratio "$(travel "$d-opt.plt")" "$degree_bound") (optimise over it)"
  echo "whole-process seconds, $runs interleaved runs:"
  "$build/bench/pairs" -n "$runs" -- "vdpen /B" "$vdpen" "$d.vd" "$d-b2.plt" /B \
    -- "vdpen /O" "$vdpen" "$d.vd" "$d-o2.plt" /O \
    -- "vdplot optimise" "$vdplot" optimise "$d.plt" "$d-opt2.plt" \
    -- "vdplot optimise --time 0" "$vdplot" optimise "$d.plt" "$d-t02.plt" --time 0 \
    "${peer[@]}"
done
