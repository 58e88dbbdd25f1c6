#!/usr/bin/env bash
# A whole interactive session of vdpen in a real terminal (tmux): the drawing's
# information, a new screen size, the plot file written and rewritten, VIEW
# started on it (it leaves the terminal without echo), the preview, F10; then
# the terminal must be as it was at the start.
# session_in_tmux.sh VDPEN SAMPLE.vd
set -euo pipefail
vdpen=$1
sample=$2
work=$(mktemp -d)
socket="vdtest$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$sample" "$work/house.vd"
mkdir "$work/bin"
# VIEW leaves the terminal without echo, as a careless program may.
cat > "$work/bin/VIEW" <<'VIEW'
#!/bin/sh
printf '%s\n' "$@" > viewed.txt
stty -echo
VIEW
chmod +x "$work/bin/VIEW"
(cd "$work" && "$vdpen" house.vd house200.plt /L:200 /B)

t() { tmux -L "$socket" "$@"; }
screen() { t capture-pane -p -t s; }
fail() {
  echo "FAILED: $*"
  screen
  exit 1
}
# wait_for TEXT: until the pane shows it (10 s at most).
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

t -f /dev/null new-session -d -s s -x 80 -y 25 -c "$work" "env PATH=$work/bin:\$PATH bash --norc --noprofile"
t set -s escape-time 0
stty_before=$(t send-keys -t s "stty -g > stty.before" Enter; sleep 0.5; cat "$work/stty.before")
keys "$vdpen house.vd; echo STATUS=\$? > status.txt; stty -g > stty.after" Enter
wait_for "Проверить файл"

keys F2
wait_for "Имя файла: house.vd"
keys Space
wait_gone "Имя файла: house.vd"

# The screen size, then the plot file written from the plot-file submenu.
keys Enter Up Up Up Enter 2 0 0 Enter
wait_for "200 мм * 150 мм"
keys Down Down Down Enter
for _ in $(seq 100); do [ -s "$work/house.plt" ] && break; sleep 0.1; done
cmp -s "$work/house.plt" "$work/house200.plt" || fail "the plot file is not the 200 mm one"
keys Escape

# F5 again: the question, answered "Да".
echo old > "$work/house.plt"
keys F5
wait_for "П Е Р Е П И С А Т Ь ?"
keys Left Enter
wait_gone "П Е Р Е П И С А Т Ь ?"
for _ in $(seq 100); do cmp -s "$work/house.plt" "$work/house200.plt" && break; sleep 0.1; done
cmp -s "$work/house.plt" "$work/house200.plt" || fail "F5 did not rewrite the plot file"

# VIEW on the plot file, then back in the menu.
keys F8
for _ in $(seq 100); do [ -s "$work/viewed.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/viewed.txt")" = "house.plt" ] || fail "VIEW got: $(cat "$work/viewed.txt" 2>/dev/null)"
wait_for "F10 Exit"

# The preview in block characters, a key, the menu again.
keys F3
wait_for "▀"
keys Space
wait_for "F10 Exit"

keys F10
for _ in $(seq 100); do [ -s "$work/status.txt" ] && break; sleep 0.1; done
[ "$(cat "$work/status.txt" 2>/dev/null)" = "STATUS=0" ] || fail "vdpen ended with $(cat "$work/status.txt" 2>/dev/null)"
for _ in $(seq 50); do [ -s "$work/stty.after" ] && break; sleep 0.1; done
[ "$(cat "$work/stty.after")" = "$stty_before" ] || fail "the terminal's modes were not put back"
# The shell's prompt is back at the bottom of what the pane shows.
for _ in $(seq 50); do
  [[ "$(screen | grep -v '^$' | tail -n 1)" == bash-* ]] && break
  sleep 0.1
done
[[ "$(screen | grep -v '^$' | tail -n 1)" == bash-* ]] || fail "the shell's prompt did not come back"
echo "session passed"
