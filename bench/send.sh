#!/usr/bin/env bash
# vdplot's time estimate (stats) against stand-in plotters that keep their own
# clock (send_bench), for each language on world-10m ($VD_DATA, by default
# /work/shared/data) and a generated drawing of N commands (default 1000000);
# then G-code streaming against a line-by-line sender on the first LINES
# (default 40000) lines of world-10m's plot, GRBL answering after REPLY_MS
# (default 2); the estimates' GRBL runs answer at once, its clock does not
# count the replies. Goal: estimates within 10 %.
# The plots are drawn with one pen: pen changes by hand are a fixed pause
# in both. The HP-GL stand-in reads the export at BAUD (default 9600).
# bash bench/send.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
n=${N:-1000000}
baud=${BAUD:-9600}
reply=${REPLY_MS:-2}
lines=${LINES:-40000}
world=${VD_DATA:-/work/shared/data}/world-10m.vd
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdpen vdplot gen_drawing send_bench >/dev/null
vdplot=$build/vdplot/vdplot
bench=$build/bench/send_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME=$work XDG_STATE_HOME=$work  # no settings or journal of the user's

"$build/bench/gen_drawing" random.vd "$n"
names=(random)
[ -f "$world" ] && cp "$world" world-10m.vd && names=(world-10m random)
for name in "${names[@]}"; do
  "$build/converter/vdpen" "$name" /B >/dev/null
  sed 's/^SP [0-9]*/SP 1/' "$name.plt" > "$name-1.plt" && mv "$name-1.plt" "$name.plt"
done

estimate() {  # PLOT LANGUAGE
  "$vdplot" stats "$1" --language "$2" --baud "$baud" --json | sed -n 's/.*"time_s": \([0-9.]*\).*/\1/p'
}
# stand_in KIND PLOT: the stand-in's seconds, each run in a folder of its own.
stand_in() {
  mkdir -p "$1-$2" && (cd "$1-$2" && case $1 in
    hpgl) "$bench" hpgl "$vdplot" "../$2" --line-baud "$baud" ;;
    ebb) "$bench" ebb "$vdplot" "../$2" --baud 115200 ;;
    grbl) "$bench" grbl "$vdplot" "../$2" --baud 115200 --reply-ms 0 ;;
    stream) "$bench" grbl "$vdplot" "../$2" --baud 115200 --reply-ms "$reply" ;;
    lines) "$bench" lines "$vdplot" "../$2" --reply-ms "$reply" ;;
  esac)
}

# Every run at once: the stand-ins count their own time, not the wall's.
for name in "${names[@]}"; do
  for kind in hpgl grbl ebb; do stand_in "$kind" "$name.plt" > "$kind-$name.out" & done
done
if [ -f world-10m.plt ]; then
  head -n "$lines" world-10m.plt > part.plt
  stand_in stream part.plt > stream.out &
  stand_in lines part.plt > lines.out &
fi
wait

row() { awk -v t="$1" -v s="$2" -v a="$3" -v b="$4" -v g="$5" 'BEGIN{
  printf "%-26s %-12s %10.1f s %10.1f s %7.3f  %s\n", t, s, a, b, a / b, g }'; }
printf "%-26s %-12s %12s %12s %7s  %s\n" task size ours "stand-in" ratio goal
for name in "${names[@]}"; do
  size=$(stat -c %s "$name.plt" | awk '{printf "%.1f MB", $1 / 1048576}')
  for kind in hpgl grbl ebb; do
    language=$kind; [ "$kind" = grbl ] && language=gcode
    row "$name $kind estimate" "$size" "$(estimate "$name.plt" "$language")" "$(cut -d' ' -f1 "$kind-$name.out")" "0.9 to 1.1"
  done
done
if [ -f lines.out ]; then
  size="$(wc -l < part.plt) lines"
  row "world-10m gcode streaming" "$size" "$(cut -d' ' -f2 stream.out)" "$(cut -d' ' -f2 lines.out)" "below 1"
fi
