#!/usr/bin/env bash
# vdthumbnailer on drawings far too big to draw in its time: the wall time
# (goal: the time limit, 3 s by default, and a little for the picture) and the
# largest resident memory (goal: under 256 MB), at the file manager's size and
# at the largest.
#   bash bench/thumbnailer.sh      COMMANDS="20000000 200000000" LIMIT=3
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD:-$root/build-release}")
commands=${COMMANDS:-20000000 200000000}
limit=${LIMIT:-3}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vdthumbnailer gen_drawing >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
thumbnailer=$build/thumbnailer/vdthumbnailer

printf "%-12s %8s %6s %8s %9s %s\n" commands MB size "wall s" "max MB" status
for n in $commands; do
  "$build/bench/gen_drawing" d.vd "$n" >/dev/null
  mb=$(( $(stat -c %s d.vd) / 1000000 ))
  for size in 128 4096; do
    /usr/bin/time -f "%e %M" -o time.txt "$thumbnailer" -s "$size" -t "$limit" d.vd out.png 2>err.txt && status=0 || status=$?
    read -r wall kb < <(tail -1 time.txt)
    printf "%-12s %8s %6s %8s %9s %s\n" "$n" "$mb" "$size" "$wall" "$(( kb / 1000 ))" "$status"
  done
done
