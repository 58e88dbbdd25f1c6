#!/usr/bin/env bash
# vdplot --hatch and --occult on random overlapping filled shapes (N of them,
# 6 to 12 edges each, a third with a hole) and on world-10m's SVG export with
# every closed stroke filled: time and peak memory of the whole run beside the
# same run without the operation, and the fitted exponent of time on edges.
#   bash bench/vdplot_art.sh          BUILD=build SIZES="1000 3000 10000 30000"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build}")
sizes=${SIZES:-1000 3000 10000 30000}
vdplot=$build/vdplot/vdplot
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

shapes() {  # N OUT.svg
  python3 - "$1" "$2" <<'PY'
import math, random, sys
n, out = int(sys.argv[1]), sys.argv[2]
rng = random.Random(n)
side = 10 * math.sqrt(n)  # about the same overlap at every size
parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%gmm" height="%gmm" viewBox="0 0 %g %g">' % (side, side, side, side)]
def star(cx, cy, lo, hi, k):
    points = []
    for j in range(k):
        a, r = (j + rng.uniform(0.3, 0.7)) * 2 * math.pi / k, rng.uniform(lo, hi)
        points.append("%.3f %.3f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " L".join(points)
for i in range(n):
    cx, cy = rng.uniform(0, side), rng.uniform(0, side)
    d = "M" + star(cx, cy, 4, 9, rng.randint(6, 12)) + " Z"
    if i % 3 == 0:
        d += " M" + star(cx, cy, 1, 2.5, 5) + " Z"
    parts.append('<path d="%s" fill="#%06x" fill-rule="evenodd"/>' % (d, rng.randrange(1 << 24)))
parts.append("</svg>")
open(out, "w").write("\n".join(parts))
PY
}

run() {  # LABEL EDGES ARGS...: seconds and peak kB
  local label=$1 edges=$2
  shift 2
  /usr/bin/time -f "%e %M" -o t.txt "$vdplot" stats "$@" >/dev/null
  read -r s kb <t.txt
  printf "%-34s %9s %9s %10s\n" "$label" "$edges" "$s" "$kb"
  echo "$label $edges $s" >>curve.txt
}

printf "%-34s %9s %9s %10s\n" task edges "s" "peak kB"
: >curve.txt
for n in $sizes; do
  shapes "$n" s.svg
  edges=$(grep -o ' L' s.svg | wc -l)
  edges=$((edges + n + n / 3))
  run "read, $n shapes" "$edges" s.svg
  run "hatch 0.5, $n shapes" "$edges" --hatch 0.5 s.svg
  run "occult, $n shapes" "$edges" --occult s.svg
  run "hatch 0.5 + occult, $n shapes" "$edges" --hatch 0.5 --occult s.svg
done
for step in hatch occult; do
  awk -v step="$step" 'index($0, step) == 1 && index($0, "+") == 0 && index($0, "world") == 0 { x = log($(NF - 1)); y = log($NF > 0 ? $NF : 0.001); n++; sx += x; sy += y; sxx += x * x; sxy += x * y }
    END { if (n > 1) printf "%s: time ~ edges^%.2f\n", step, (n * sxy - sx * sy) / (n * sxx - sx * sx) }' curve.txt
done

world=${VD_DATA:-/work/shared/data}/world-10m.vd
if [ -f "$world" ]; then
  "$vdplot" svg "$world" w.svg
  # Every closed path filled.
  python3 - w.svg <<'PY'
import re, sys
text = open(sys.argv[1]).read()
def fill(m):
    nums = re.findall(r"-?[0-9.]+", m.group(1))
    closed = len(nums) >= 6 and nums[:2] == nums[-2:]
    return '<path d="%s"%s/>' % (m.group(1), ' fill="#88aa88"' if closed else "")
open(sys.argv[1], "w").write(re.sub(r'<path d="([^"]*)"/>', fill, text))
PY
  edges=$(grep -o '[0-9] -\?[0-9]' w.svg | wc -l)
  run "read, world-10m filled" "$edges" w.svg
  run "hatch 0.5, world-10m filled" "$edges" --hatch 0.5 w.svg
  run "occult, world-10m filled" "$edges" --occult w.svg
  run "read, world-10m filled, A0" "$edges" --sheet A0 --landscape --fit w.svg
  run "hatch 0.5, world-10m filled, A0" "$edges" --sheet A0 --landscape --fit --hatch 0.5 w.svg
  run "occult, world-10m filled, A0" "$edges" --sheet A0 --landscape --fit --occult w.svg
fi
