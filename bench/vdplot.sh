#!/usr/bin/env bash
# vdplot's stats and exports on plot files beside cat of the same file: MB/s of
# plot input (goal: 100 for every export) and peak memory, which must stay the
# same whatever the file's size. The plots are vdpen's of a generated drawing
# of N commands (default 1000000), of one of 2N, and of each DRAWING.vd given
# (by default world-10m.vd from $VD_DATA, /work/shared/data unless set, when present). Median of 5 runs.
# bash bench/vdplot.sh [DRAWING.vd...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
n=${N:-1000000}
drawings=("$@")
world=${VD_DATA:-/work/shared/data}/world-10m.vd
if ((${#drawings[@]} == 0)) && [ -f "$world" ]; then
  drawings=("$world")
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen vdplot gen_drawing >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME=$work  # no settings of the user's

plots=()
"$build/bench/gen_drawing" big.vd "$n" && "$build/converter/vdpen" big /B >/dev/null && plots+=(big.plt)
"$build/bench/gen_drawing" big2.vd $((2 * n)) && "$build/converter/vdpen" big2 /B >/dev/null && plots+=(big2.plt)
for d in "${drawings[@]}"; do
  name=$(basename "$d" .vd)
  cp "$d" "$name.vd"
  "$build/converter/vdpen" "$name" /B >/dev/null && plots+=("$name.plt")
done

# run LABEL COMMAND...: the median of five runs in seconds and the peak memory
# in KB of one more.
run() {
  local times=()
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  /usr/bin/time -f "%M" -o mem.txt "$@" >/dev/null
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  echo "$(awk -v n="$median" 'BEGIN{printf "%.4f", n / 1e9}') $(cat mem.txt)"
}

printf "%-22s %-7s %9s %10s %10s\n" plot command seconds "MB/s in" "peak MB"
for plot in "${plots[@]}"; do
  mb=$(awk -v b="$(stat -c %s "$plot")" 'BEGIN{print b / 1048576}')
  label=$(printf "%s (%.0f MB)" "$plot" "$mb")
  for command in cat stats svg hpgl gcode; do
    if [ $command = cat ]; then
      read -r s k < <(run cat "$plot")
    else
      out=()
      [ $command = stats ] || out=(out.$command)
      read -r s k < <(run "$build/vdplot/vdplot" $command "$plot" "${out[@]}")
    fi
    awk -v l="$label" -v c="$command" -v s="$s" -v k="$k" -v mb="$mb" 'BEGIN{
      if (s < 0.0005) s = 0.0005
      printf "%-22s %-7s %9.3f %10.1f %10.1f\n", l, c, s, mb / s, k / 1024 }'
  done
done
