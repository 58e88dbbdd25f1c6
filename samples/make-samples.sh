#!/bin/sh
# Regenerates every sample drawing (NAME.vd) from its description (NAME.vdt).
# Usage: samples/make-samples.sh PATH/TO/vdwrite
set -eu
if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 PATH/TO/vdwrite" >&2
  exit 1
fi
vdwrite=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$(dirname "$0")"
for description in *.vdt; do
  "$vdwrite" "$description" "${description%.vdt}.vd"
  echo "${description%.vdt}.vd"
done
