#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 30),
# side by side, on a copy of the samples (and fuzz/seeds/TARGET) as their corpus:
#   bash fuzz/run-all.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
mkdir -p "$build" && build=$(cd "$build" && pwd)
seconds=${2:-30}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pids=()
targets=()
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name"
  cp "$root"/samples/*.vd "$work/$name/"
  cp "$root"/fuzz/seeds/"$name"/* "$work/$name/" 2>/dev/null || true
  # The drawing readers and operations take inputs up to a megabyte.
  case $name in fuzz_vdplot_hpgl | fuzz_vdplot_svg | fuzz_vdplot_sheet) max_len=1048576 ;; *) max_len=0 ;; esac
  (cd "$work" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len="$max_len" "$work/$name" \
     >"$work/$name.log" 2>&1) &
  pids+=($!)
  targets+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    log="$work/${targets[$i]}.log"
    runs=$(grep -Eo 'Done [0-9]+ runs in [0-9]+ second' "$log" | grep -Eo '[0-9]+ runs')
    cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -1)
    echo "${targets[$i]}: ${runs:-? runs}, ${cov:-cov: ?}"
  else
    echo "${targets[$i]} found a fault:"
    tail -40 "$work/${targets[$i]}.log"
    failed=1
  fi
done
exit $failed
