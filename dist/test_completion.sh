#!/usr/bin/env bash
# bash completion of the five programs, run in bash itself: the file is
# sourced, COMP_WORDS and COMP_CWORD set as bash sets them, the program's
# function called and COMPREPLY compared.
# test_completion.sh COMPLETION_FILE VDPLOT [VDPLOT_DOCS]
set -euo pipefail
completion=$(realpath "$1")
vdplot=$(realpath "$2")
docs=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

mkdir -p "$work/files/my plans" "$work/files/plots" "$work/bin"
touch "$work/files/"{house.vd,OLD.VD,house.plt,roof.hpgl,roof.svg,notes.txt} "$work/files/my plans/garden.vd"
ln -s "$vdplot" "$work/bin/vdplot"
# A vdplot of another version, with an option of its own.
mkdir "$work/other"
cat >"$work/other/vdplot" <<'STANDIN'
#!/bin/sh
case "$1 $2" in
  "--help ") printf 'Usage: vdplot COMMAND\n\nCommands:\n  view FILE    show\n  frame FILE   frame it\n\nmore\n' ;;
  "frame --help") printf 'Usage: vdplot frame FILE [--margin MM] [--style thin|bold] [--centre]\n' ;;
esac
STANDIN
chmod +x "$work/other/vdplot"

cd "$work/files"
bin=$work/bin
# WORD...: the replies, sorted, for the last word (COMP_WORDS as bash splits
# them, ":" a word of its own).
replies() {
  PATH="$bin:$PATH" bash --norc --noprofile -c '
    source "$1"
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    function=$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd "|"' bash "$completion" "$@"
}
check() {
  local want=$1
  shift
  local got
  got=$(replies "$@")
  if [ "$got" != "$want" ]; then
    echo "FAILED: $* -> \"$got\", not \"$want\""
    failed=1
  fi
}
# WANT WORD...: every reply of WANT ("a|b") is among the replies.
check_has() {
  local want=$1 got w
  shift
  got="|$(replies "$@")|"
  for w in ${want//|/ }; do
    if [[ $got != *"|$w|"* ]]; then
      echo "FAILED: $* -> \"$got\" lacks $w"
      failed=1
    fi
  done
}

# Drawings by type (either case), folders to go into; one name each for the
# viewers, the drawing then the plot file for vdpen.
check "OLD.VD|house.vd|my plans|plots" vdshow ""
check "house.vd" vdquick "h"
check "my plans/garden.vd" vdshower "my plans/"
check "" vdquick house.vd ""
check "" vdshower house.vd ""
check "house.plt|my plans|plots" vdpen house.vd ""
check "house.vd" vdpen /B h
check "" vdpen house.vd house.plt ""
# Options after "/"; a path that starts with "/" is still a name.
check "/B|/bin|/boot" vdpen /b
check "/D" vdpen house.vd /D
check "/?|/B|/D|/L:|/O|/P" vdpen house.vd house.plt /
check "/P" vdpen house.vd /P
check "/?|/C:|/I|/P|/R:|/S" vdshow house.vd /
check "" vdquick /B
check "/tmp" vdpen /tm
check "$work/files/house.vd" vdpen "$work/files/hou"
check "house.plt|my plans|plots" vdpen /L : 160 house.vd ""
check "" vdshow /C : 1

# vdplot: its commands, each command's options and their choices, drawings of
# every type it reads first, any file after.
# (vdplot grows: what it has today must be among the replies.)
check_has "--help|gcode|hpgl|optimise|send|setup|stats|svg|view" vdplot ""
check_has "send|setup|stats|svg" vdplot s
check_has "--baud|--flow|--help|--language|--pens|--timeout" vdplot send house.plt --
check "--json" vdplot stats house.plt --j
check "ebb|gcode|hpgl" vdplot send house.plt --language ""
check "none|rtscts|xonxoff" vdplot send --flow ""
check "" vdplot send --baud ""
check "OLD.VD|house.plt|house.vd|my plans|plots|roof.hpgl|roof.svg" vdplot svg ""
check "OLD.VD|house.plt|house.vd|my plans|notes.txt|plots|roof.hpgl|roof.svg" vdplot svg house.plt ""
check "OLD.VD|house.plt|house.vd|my plans|plots|roof.hpgl|roof.svg" vdplot send --baud 9600 ""
check "" vdplot setup ""
check "" vdplot hpgl house.plt --pens 0 : ""
# Every command's declared options, as vdplot_docs lists them: the options
# offered after "--" are those; a choice offers its names, another value
# nothing; after a flag comes the drawing.
if [ -n "$docs" ]; then
  table=$("$docs" completion)
  while read -r command; do
    want=$(printf '%s\n' "$table" | awk -v c="$command" '$1 == c && NF > 2 { print $2 }' |
      { cat; echo --help; } | LC_ALL=C sort | paste -sd "|")
    check "$want" vdplot "$command" --
    while read -r _ option kind choices; do
      case $kind in
        choice) check "$(printf '%s\n' $choices | LC_ALL=C sort | paste -sd "|")" vdplot "$command" "$option" "" ;;
        flag) [ "$command" = setup ] || check_has "house.plt" vdplot "$command" "$option" "" ;;
        *) check "" vdplot "$command" "$option" "" ;;
      esac
    done < <(printf '%s\n' "$table" | awk -v c="$command" '$1 == c && NF > 2')
  done < <(printf '%s\n' "$table" | awk 'NF == 1')
  check "$(printf '%s\n' "$table" | awk 'NF == 1' | { cat; echo --help; } | LC_ALL=C sort | paste -sd "|")" vdplot ""
fi

# What another vdplot tells of itself.
bin=$work/other
check "--help|frame|view" vdplot ""
check "--centre|--help|--margin|--style" vdplot frame --
check "bold|thin" vdplot frame --style ""
check "" vdplot frame --margin ""

[ "$failed" = 0 ] && echo "completion ok"
exit $failed
