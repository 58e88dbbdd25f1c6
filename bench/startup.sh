#!/usr/bin/env bash
# Start-up: every program's --version beside /bin/true (the goal: at most
# twice its time), a program that does nothing, `vdpen /?`, and a small batch
# conversion, an older build beside this one:
#   bash bench/startup.sh [OLD_BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
old=${1:-}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "${VD_DATA:-/work/shared/data}/world-10m.vd" "$work/small.vd" 2>/dev/null || cp "$root/samples/house.vd" "$work/small.vd"
set -- -n "${RUNS:-31}" -C "$work" -- "/bin/true" /bin/true -- "nothing" "$build/bench/nothing"
for program in converter/vdpen vdshow/vdshow vdquick/vdquick winviewer/vdshower thumbnailer/vdthumbnailer vdplot/vdplot; do
  [ -x "$build/$program" ] && set -- "$@" -- "${program#*/} --version" "$build/$program" --version
done
set -- "$@" -- "vdpen /?" "$build/converter/vdpen" "/?"
[ -n "$old" ] && set -- "$@" -- "old vdpen /?" "$old/converter/vdpen" "/?"
set -- "$@" -- "vdpen small /B" "$build/converter/vdpen" small new.plt /B
[ -n "$old" ] && set -- "$@" -- "old vdpen small /B" "$old/converter/vdpen" small old.plt /B
"$build/bench/pairs" "$@"
