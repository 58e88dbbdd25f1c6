#!/usr/bin/env bash
# vdshower's open dialog on an 800x600 desktop (Xvfb): it lies wholly on the
# screen, and a name typed without its extension opens the drawing
# (colours -> colours.vd).
# vdshower_open_in_xvfb.sh VDSHOWER HOUSE.vd COLOURS.vd
set -euo pipefail
vdshower=$(realpath "$1")
work=$(mktemp -d)
xvfb=""
viewer=""
trap '[ -n "$viewer" ] && kill "$viewer" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
cp "$2" "$work/house.vd"
cp "$3" "$work/colours.vd"
mkdir "$work/home"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home" VD_LANGUAGE=en

fail() {
  echo "FAILED: $*"
  exit 1
}
window_named() {  # window_named NAME: the id of a shown window of that name, waiting 10 s at most
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

(cd "$work" && exec "$vdshower" house.vd) &
viewer=$!
main=$(window_named "VdShower - house.vd") || fail "no main window"
xdotool windowfocus --sync "$main"
xdotool key ctrl+o
chooser=""
for _ in $(seq 100); do
  for id in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
    [ "$id" != "$main" ] && chooser=$id
  done
  [ -n "$chooser" ] && break
  sleep 0.1
done
[ -n "$chooser" ] || fail "no open dialog"
eval "$(xdotool getwindowgeometry --shell "$chooser")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 800 ] && [ $((Y + HEIGHT)) -le 600 ] ||
  fail "the open dialog at ${X},${Y} ${WIDTH}x${HEIGHT} does not fit 800x600"

echo "open dialog: ${X},${Y} ${WIDTH}x${HEIGHT}"
xdotool windowfocus --sync "$chooser"
xdotool key ctrl+a BackSpace
xdotool type colours
xdotool key Return
window_named "VdShower - colours.vd" >/dev/null || fail "typing colours did not open colours.vd"
echo "open dialog passed"
