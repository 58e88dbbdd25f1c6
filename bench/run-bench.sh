#!/usr/bin/env bash
# Whole-process figures of vdpen's batch conversions on a generated drawing of a
# million commands (N=... for another size), beside the floors: cat of the
# drawing to /dev/null and writing a file of the plot's size. Median of 5 runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen gen_drawing bresenham_floor >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gen_drawing" "$work/big.vd" "${N:-1000000}"
cd "$work"

# best LABEL COMMAND...: the median of five runs in seconds (nanosecond clock),
# and the peak memory of one more run.
best() {
  local label=$1 times=() kb
  shift
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  /usr/bin/time -f "%M" -o t.txt "$@" >/dev/null
  read -r kb < t.txt
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  echo "$label $(awk -v n="$median" 'BEGIN{printf "%.4f", n / 1e9}') $kb"
}

size() { stat -c %s "$1"; }
in_mb=$(awk "BEGIN{print $(size big.vd)/1048576}")
report() {  # label secs kb output-file
  awk -v l="$1" -v s="$2" -v k="$3" -v in_mb="$in_mb" -v out="${4:-0}" 'BEGIN{
    s = (s < 0.005 ? 0.005 : s)
    printf "%-26s %7.3f s  %8.1f MB/s in  %8.1f MB/s out  %7.1f MB peak\n", l, s, in_mb/s, out/1048576/s, k/1024 }'
}

printf "drawing: %s commands, %.1f MB\n" "${N:-1000000}" "$in_mb"
read -r l s k < <(best cat cat big.vd); report "cat > /dev/null" "$s" "$k"
read -r l s k < <(best b "$build/converter/vdpen" big /B); plot_b=$(size big.plt); report "vdpen /B (check+convert)" "$s" "$k" "$plot_b"
b_secs=$s
read -r l s k < <(best w dd if=/dev/zero of=zero.plt bs=32768 count=$((plot_b / 32768 + 1)) status=none)
report "write $((plot_b / 1048576)) MB (floor of /B)" "$s" "$k" "$plot_b"
w_secs=$s
read -r l s k < <(best o "$build/converter/vdpen" big /O opt); report "vdpen /O (check+convert)" "$s" "$k" "$(size opt.plt)"
awk -v b="$b_secs" -v w="$w_secs" 'BEGIN{ if (w < 0.005) w = 0.005; printf "/B takes %.1f times the time of writing its plot file (goal: 5)\n", b/w }'

# The preview, headless, beside the same lines drawn by a plain loop.
read -r l s k < <(best floor "$build/bench/bresenham_floor" big.vd); report "Bresenham floor (lines)" "$s" "$k"
f_secs=$s
read -r l s k < <(best d env VD_SCREEN=none "$build/converter/vdpen" big /D /P); report "vdpen /D /P (none)" "$s" "$k"
awk -v d="$s" -v f="$f_secs" 'BEGIN{ if (f < 0.005) f = 0.005; printf "/D takes %.2f times the floor (goal: 1.5)\n", d/f }'
