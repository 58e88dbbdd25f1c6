#!/usr/bin/env bash
# vdpen /B and /O across drawing sizes, the curve of each with its fitted
# exponent (time ~ size^k); vdplot optimise at 1M, 3M and 10M commands, its
# time over the 1M time and its fitted exponent; vdquick beside vdshow /P /S;
# vdplot stats of the world map beside vdpen /B of it; a small drawing beside
# the floor of its plot. Interleaved pairs, medians of whole-process times.
#   bash bench/sizes.sh            RUNS=5 SIZES="10000 ... 10000000" KIND=stretches
#                                  OPT_SIZES="1000000 3000000 10000000" (none: "")
# KIND=stretches takes drawings that change colour every few commands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build-release}")
runs=${RUNS:-5}
sizes=${SIZES:-10000 100000 1000000 2000000 3000000 10000000}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen vdshow vdquick vdplot gen_drawing plot_floor pairs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export VD_SCREEN=none
vdpen=$build/converter/vdpen
pairs=$build/bench/pairs

printf "%-30s %10s %12s %7s %6s\n" task "ours ms" "floor/peer" ratio goal
: >curve.txt
for n in $sizes; do
  "$build/bench/gen_drawing" d.vd "$n" 1 ${KIND:-} >/dev/null
  "$pairs" -n "$runs" -- B "$vdpen" d.vd b.plt /B -- O "$vdpen" d.vd o.plt /O >pairs.txt
  awk -v n="$n" '$1 == "B" { b = $2 } $1 == "O" { o = $2; r = $6 }
    END { printf "%-30s %10.1f %12.1f %7.2f %6s\n", "/O (peer /B), " n, o, b, r, 2.5
          print n, b, o >> "curve.txt" }' pairs.txt
done
# Least squares of log time on log size.
awk '{ x = log($1); for (i = 0; i < 2; ++i) { y = log($(i + 2)); sx[i] += x; sy[i] += y; sxx[i] += x * x; sxy[i] += x * y } m++ }
  END { if (m < 2) exit; for (i = 0; i < 2; ++i) printf "fitted exponent of %s: %.3f\n", (i ? "/O" : "/B"),
        (m * sxy[i] - sx[i] * sy[i]) / (m * sxx[i] - sx[i] * sx[i]) }' curve.txt
awk '{ printf "  %9d commands: /B %8.1f ms, /O %8.1f ms\n", $1, $2, $3 }' curve.txt

# vdplot optimise of the same generator's drawings (their vdpen /B plots).
opt_sizes=${OPT_SIZES-1000000 3000000 10000000}
: >opt-curve.txt
for n in $opt_sizes; do
  "$build/bench/gen_drawing" d.vd "$n" >/dev/null
  "$vdpen" d.vd d.plt /B >/dev/null
  "$pairs" -n "$(( runs < 3 ? runs : 3 ))" -- optimise "$build/vdplot/vdplot" optimise d.plt opt.plt >pairs.txt
  awk -v n="$n" '$1 == "optimise" { print n, $2 >> "opt-curve.txt" }' pairs.txt
done
if [ -s opt-curve.txt ]; then
  awk 'NR == 1 { n1 = $1; t1 = $2 }
    { printf "%-30s %10.1f %12.1f %7.2f %6s\n", "optimise (over " n1 "), " $1, $2, t1, $2 / t1, ($1 / n1 == 10 ? 12 : "") }
    { x = log($1); y = log($2); sx += x; sy += y; sxx += x * x; sxy += x * y; m++ }
    END { if (m >= 2) printf "fitted exponent of vdplot optimise: %.3f\n", (m * sxy - sx * sy) / (m * sxx - sx * sx) }' opt-curve.txt
fi

# vdquick beside vdshow with thin lines, on the world map and a million commands.
cp "${VD_DATA:-/work/shared/data}/world-10m.vd" world.vd 2>/dev/null || true
"$build/bench/gen_drawing" m.vd 1000000 >/dev/null
for d in world m; do
  [ -f "$d.vd" ] || continue
  "$pairs" -n "$runs" -- show "$build/vdshow/vdshow" "$d.vd" /P /S -- quick "$build/vdquick/vdquick" "$d.vd" |
    awk -v d="$d" '$1 == "show" { s = $2 } $1 == "quick" { q = $2; r = $6 }
      END { printf "%-30s %10.1f %12.1f %7.2f %6s\n", "vdquick (peer vdshow), " d, q, s, r, 1.3 }'
done

# vdplot stats (figures and the time estimate) beside vdpen's plot of the same map.
if [ -f world.vd ]; then
  XDG_CONFIG_HOME=$work "$pairs" -n "$runs" -- B "$vdpen" world.vd b.plt /B -- stats "$build/vdplot/vdplot" stats world.vd |
    awk '$1 == "B" { b = $2 } $1 == "stats" { s = $2; r = $6 }
      END { printf "%-30s %10.1f %12.1f %7.2f %6s\n", "vdplot stats (peer /B), world", s, b, r, 1.5 }'
fi

# A small drawing, start-up and all, beside the floor that writes the same plot.
"$build/bench/gen_drawing" s.vd 10000 >/dev/null
"$pairs" -n "$((runs * 4))" -- floor "$build/bench/plot_floor" s.vd f.plt -- B "$vdpen" s.vd b.plt /B |
  awk '$1 == "floor" { f = $2 } $1 == "B" { b = $2; r = $6 }
    END { printf "%-30s %10.2f %12.2f %7.2f %6s\n", "/B (floor), 10000", b, f, r, 2 }'
