#!/usr/bin/env bash
# The layers stand on each other: no cycle among the project's libraries, the
# DOS layers and vdshower's code reach the host only through pc/ and winsys/,
# and no program loads SDL2 at start.
# check_layers.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

cmake -S "$source_dir" -B "$work/b" -G Ninja --graphviz="$work/g.dot" >/dev/null
# Static libraries of the project: their edges, as "from to" pairs for tsort.
awk '
  /\[ label = .*shape = octagon/ { split($0, w, "\""); lib["\"" w[2] "\""] = w[4] }
  /->/ { split($0, w, " "); if (w[1] in lib && w[3] in lib) print lib[w[1]], lib[w[3]] }
' "$work/g.dot" >"$work/edges"
if ! tsort "$work/edges" >/dev/null 2>"$work/loops"; then
  echo "a cycle among the libraries:"; cat "$work/loops"; failed=1
fi

host_headers='#include <(SDL|FL/|termios|unistd|fcntl|dlfcn|spawn|signal|sys/)'
for dir in drawing plot dosgraphics converter vdshow vdquick winviewer; do
  if grep -rEn "$host_headers" "$source_dir/$dir" --include='*.cpp' --include='*.h'; then
    echo "$dir includes a host header"; failed=1
  fi
done

for program in converter/vdpen vdshow/vdshow vdquick/vdquick winviewer/vdshower; do
  if readelf -d "$build_dir/$program" | grep NEEDED | grep -q SDL2; then
    echo "$program loads SDL2 at start"; failed=1
  fi
done
exit $failed
