#!/usr/bin/env bash
# Draws the samples, the world maps and generated drawings with the DOS viewers of
# two builds, thin and with many brushes on every adapter, and compares the
# snapshots pixel by pixel (ImageMagick's compare):
#   bash bench/compare-pictures.sh BUILD_A BUILD_B
# Prints each picture that differs and ends with status 1 if any does.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
a=$(cd "${1:?usage: compare-pictures.sh BUILD_A BUILD_B}" && pwd)
b=$(cd "${2:?usage: compare-pictures.sh BUILD_A BUILD_B}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root"/samples/*.vd .
cp "${VD_DATA:-/work/shared/data}"/*.vd . 2>/dev/null || true
"$b/bench/gen_drawing" gen5k.vd 5000 >/dev/null
"$b/bench/gen_drawing" gen100k.vd 100000 >/dev/null
export VD_SCREEN=none
sizes=(1 2 3 4 5 7 8 15 16 31 63 64 200 255)
pen=("" "+" "++" "+++" "++++++++" "R" "+R" "++R" "+++R")
differ=0 pictures=0

# shot NAME PROGRAM ARGS...: the same command on both builds, then the pixels compared.
shot() {
  local name=$1 program=$2
  shift 2
  VD_SNAPSHOT="$work/a.png" "$a/$program" "$@" >/dev/null 2>&1
  VD_SNAPSHOT="$work/b.png" "$b/$program" "$@" >/dev/null 2>&1
  pictures=$((pictures + 1))
  if ! cmp -s a.png b.png; then
    local changed
    changed=$(compare -metric AE a.png b.png null: 2>&1)
    if [ "$changed" != 0 ]; then
      echo "differs: $name ($changed pixels)"
      differ=1
    fi
  fi
  rm -f a.png b.png
}

for d in *.vd; do
  for adapter in vga ega cga; do
    export VD_ADAPTER=$adapter
    for p in "${pen[@]}"; do shot "$d $adapter vdpen /D$p" converter/vdpen "$d" "/D$p" /P; done
    shot "$d $adapter vdshow" vdshow/vdshow "$d" /P /S
    shot "$d $adapter vdquick" vdquick/vdquick "$d"
    case $d in gen100k.vd | world-10m.vd) continue ;; esac
    for n in "${sizes[@]}"; do
      shot "$d $adapter vdshow /C:$n" vdshow/vdshow "$d" "/C:$n" /P /S
      shot "$d $adapter vdshow /R:$n" vdshow/vdshow "$d" "/R:$n" /P /S
    done
  done
done
unset VD_ADAPTER
for n in 8 63; do
  for d in gen100k.vd world-10m.vd; do
    shot "$d vdshow /C:$n" vdshow/vdshow "$d" "/C:$n" /P /S
    shot "$d vdshow /R:$n" vdshow/vdshow "$d" "/R:$n" /P /S
  done
done
echo "$pictures pictures compared"
exit $differ
