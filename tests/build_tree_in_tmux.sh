#!/usr/bin/env bash
# vdpen run from a build tree's layout in a real terminal (tmux, 80x24, in
# English): with no VIEW or PLOT on the search path, F8 runs the vdplot built
# beside it (build/vdplot/vdplot) on the plot file; without that vdplot, F8
# is one message naming what is missing and where it was looked for, and one
# key takes it away. Then vdshow's picture in half blocks keeps the drawing's
# 4:3 shape in the pane, centred, at 80x24 and at 120x40.
# build_tree_in_tmux.sh VDPEN VDPLOT VDSHOW HOUSE.vd COLOURS.vd
set -euo pipefail
vdpen=$(realpath "$1")
vdplot=$(realpath "$2")
vdshow=$(realpath "$3")
house=$4
colours=$5
work=$(mktemp -d)
socket="vdtree$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/build/converter" "$work/build/vdplot" "$work/bin"
cp "$vdpen" "$work/build/converter/vdpen"
cp "$vdplot" "$work/build/vdplot/vdplot"
cp "$house" "$work/house.vd"
cp "$colours" "$work/colours.vd"
# The search path holds the shell's tools only: no VIEW, PLOT or vdplot.
for tool in bash env sh stty cat sleep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done

t() { tmux -L "$socket" "$@"; }
screen() { t capture-pane -p -t s; }
fail() {
  echo "FAILED: $*"
  screen
  exit 1
}
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
wait_gone() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the screen still shows: $1"
}
keys() {
  for k in "$@"; do
    t send-keys -t s "$k"
    sleep 0.15
  done
}

# Each start has a server of its own: a new one on the socket of a server
# still ending would end with it.
runs=0
start() {  # start COLUMNS ROWS COMMAND
  t kill-server 2>/dev/null || true
  runs=$((runs + 1))
  socket="vdtree$$-$runs"
  t -f /dev/null new-session -d -s s -x "$1" -y "$2" -c "$work" \
    "env -i PATH=$work/bin HOME=$work TERM=xterm VD_LANGUAGE=en VD_TERMINAL_IMAGES=blocks $3; sleep 30"
  t set -s escape-time 0
}

# vdplot beside vdpen's folder, as in the build tree.
start 80 24 "build/converter/vdpen house.vd"
wait_for "Check file"
keys F5
for _ in $(seq 100); do [ -s "$work/house.plt" ] && break; sleep 0.1; done
[ -s "$work/house.plt" ] || fail "F5 wrote no plot file"
keys F8
wait_for "Space: show pen-up"
keys q
wait_for "F10 Exit"

# Without it: one message, one key.
rm "$work/build/vdplot/vdplot"
keys F8
wait_for "Neither VIEW nor vdplot found"
wait_for "Looked on PATH and in:"
wait_for "$work/build/converter"
wait_for "$work/build/vdplot"
keys Escape
wait_gone "Neither VIEW nor vdplot found"
wait_for "F10 Exit"
screen | grep -qF "command not found" && fail "a second report"
keys F10

# The picture's frame, as the pane shows it: rows and columns of the cells
# it covers, each cell two pixels high and half as wide as high.
shape() {  # shape COLUMNS ROWS
  start "$1" "$2" "$vdshow colours.vd /S"
  wait_for "▀"
  # Drawn once the pane stays the same (the closing signal waits for a key).
  previous=""
  for _ in $(seq 100); do
    now=$(screen)
    [ "$now" = "$previous" ] && break
    previous=$now
    sleep 0.2
  done
  screen | sed 's/▀/#/g' | awk -v columns="$1" -v rows="$2" '
    { for (i = 1; i <= length($0); i++) if (substr($0, i, 1) != " ") {
        if (top == "") top = NR; bottom = NR
        if (left == "" || i < left) left = i; if (i > right) right = i } }
    END {
      width = right - left + 1; height = (bottom - top + 1) * 2
      # The frame of colours.vd spans the canvas but for a border of 150 units.
      ratio = width / height
      if (ratio < 1.25 || ratio > 1.42) { print "shape " width "x" height " is not 4:3"; exit 1 }
      gap_left = left - 1; gap_right = columns - right
      if (gap_left - gap_right > 2 || gap_right - gap_left > 2) { print "not centred: " gap_left " and " gap_right; exit 1 }
    }' || fail "the picture at $1x$2"
}
shape 80 24
shape 120 40
echo "build tree passed"
