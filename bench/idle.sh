#!/usr/bin/env bash
# What waiting for a key costs: each program is left idle in a terminal
# (tmux) and, where Xvfb is installed, in a window, and the processor time
# it took over the span is read from /proc/PID/schedstat (nanoseconds; the
# clock ticks of /proc/PID/stat are too coarse for it). Goal: under 0.1 % of
# a processor.
# bench/idle.sh [BUILD] [SECONDS]   (default: build, 60)
set -euo pipefail
build=$(realpath "${1:-build}")
span=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
socket="vdidle$$"
xvfb_pid=""
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$root/samples/"*.vd "$work/" 2>/dev/null || true
sample=$(ls "$work"/*.vd | head -1)
(cd "$work" && "$build/converter/vdpen" "$(basename "$sample")" idle.plt /B >/dev/null)

# cpu_ns PID: the time PID's threads have run on a processor, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d\n", ns}'; }

# measure WHAT PID: the share of a processor PID took over the span.
measure() {
  local what=$1 pid=$2
  sleep 2  # let it settle into its wait
  local before after
  [ -e "/proc/$pid" ] || { echo "$what: ended before it was measured"; return; }
  before=$(cpu_ns "$pid")
  sleep "$span"
  after=$(cpu_ns "$pid")
  awk -v w="$what" -v t=$((after - before)) -v s="$span" \
    'BEGIN { printf "%-34s %6.3f %% of a CPU (%.1f ms in %d s)\n", w, 100 * t / 1e9 / s, t / 1e6, s }'
}

# in_tmux WHAT COMMAND...: the program idle in an 80x25 terminal.
in_tmux() {
  local what=$1
  shift
  tmux -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 -c "$work" "$@"
  sleep 1
  local pid
  pid=$(tmux -L "$socket" display -p -t idle '#{pane_pid}')  # env execs the program
  measure "$what" "$pid"
  tmux -L "$socket" kill-session -t idle
}

[ "${IDLE_WINDOWS_ONLY:-}" ] || {
in_tmux "vdpen menus (terminal)" env -u DISPLAY -u WAYLAND_DISPLAY TERM=xterm-256color "$build/converter/vdpen" "$sample"
in_tmux "vdshow (terminal, blocks)" env -u DISPLAY -u WAYLAND_DISPLAY VD_TERMINAL_IMAGES=blocks "$build/vdshow/vdshow" "$sample"
in_tmux "vdplot view (terminal, blocks)" env -u DISPLAY -u WAYLAND_DISPLAY VD_TERMINAL_IMAGES=blocks XDG_CONFIG_HOME="$work" "$build/vdplot/vdplot" view "$work/idle.plt"
}

if command -v Xvfb >/dev/null; then
  Xvfb :87 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  for p in "converter/vdpen $sample" "vdshow/vdshow $sample" "winviewer/vdshower $sample"; do
    set -- $p
    (cd "$work" && DISPLAY=:87 VD_SCREEN=window SDL_AUDIODRIVER=dummy HOME="$work" exec "$build/$1" "$2" </dev/null >/dev/null 2>&1) &
    pid=$!
    measure "$(basename "$1") (window)" "$pid"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
fi
