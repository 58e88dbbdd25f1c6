#!/usr/bin/env bash
# The installed tree: every file in its place, the sealed programs still intact
# (also after --strip), vdpen run through its link on a drawing in another
# folder and finding its screen font beside itself, the manual pages, the
# desktop entry, the type and the icons well-formed, the thumbnailer run as a
# file manager runs it, the completion set up for the five programs.
# test_install.sh BUILD SOURCE
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

cmake --install "$build" --prefix "$work/usr" >/dev/null
cmake --install "$build" --prefix "$work/stripped" --strip >/dev/null
usr=$work/usr

for f in bin/vdpen lib/vdtools/vdpen bin/vdshow bin/vdquick bin/vdshower bin/vdplot lib/vdtools/vdplot bin/vdthumbnailer \
         share/thumbnailers/vdtools.thumbnailer share/man/man1/vdthumbnailer.1.gz \
         share/doc/vdtools/copyright share/doc/vdtools/changelog.gz \
         share/man/man1/vdpen.1.gz share/man/man1/vdplot.1.gz share/man/man1/vdshow.1.gz share/man/man1/vdquick.1.gz \
         share/man/man1/vdshower.1.gz share/applications/vdshower.desktop \
         share/mime/packages/vdshower.xml share/icons/hicolor/scalable/apps/vdshower.svg; do
  [ -e "$usr/$f" ] || fail "$f is not installed"
done
[ "$(readlink "$usr/bin/vdpen")" = ../lib/vdtools/vdpen ] || fail "bin/vdpen is not a link to lib/vdtools/vdpen"
[ "$(readlink "$usr/lib/vdtools/vdplot")" = ../../bin/vdplot ] || fail "lib/vdtools/vdplot is not a link to bin/vdplot"

# vdpen from another folder on a drawing in a folder with a blank in its name;
# the plot file is the built program's, byte for byte.
mkdir -p "$work/my plans" "$work/elsewhere" "$work/built"
cp "$source/samples/house.vd" "$work/my plans/house.vd"
cp "$source/samples/house.vd" "$work/built/house.vd"
(cd "$work/elsewhere" && "$usr/bin/vdpen" "../my plans/house.vd" /O >out.txt 2>&1) ||
  fail "installed vdpen: $(cat "$work/elsewhere/out.txt")"
(cd "$work/built" && "$build/converter/vdpen" house.vd /O >/dev/null)
cmp "$work/my plans/house.plt" "$work/built/house.plt" || fail "the installed vdpen writes another plot file"
# vdplot through the link beside vdpen, where vdpen finds it off the search path.
"$usr/lib/vdtools/vdplot" stats "$work/my plans/house.plt" | grep -q "^pen changes" ||
  fail "vdplot beside vdpen does not run"

# The seal holds after installing and after stripping.
for tree in usr stripped; do
  for program in bin/vdpen bin/vdshow; do
    out=$(cd "$work/elsewhere" && VD_SCREEN=none "$work/$tree/$program" "../my plans/house.vd" /P 2>&1) ||
      fail "$tree/$program: $out"
  done
done
cmp -s "$work/stripped/bin/vdshow" "$usr/bin/vdshow" && fail "--strip stripped nothing"

# A screen font beside the installed program changes the text screen.
snapshot() { (cd "$work/elsewhere" && VD_SCREEN=none VD_KEYS= VD_SNAPSHOT="$1" "$usr/bin/vdpen" >/dev/null 2>&1); }
snapshot rom.png
head -c 4096 /dev/zero | tr '\0' '\377' >"$usr/lib/vdtools/16.lfn"
snapshot font.png
[ -s "$work/elsewhere/font.png" ] || fail "no snapshot of the text screen"
cmp -s "$work/elsewhere/rom.png" "$work/elsewhere/font.png" && fail "16.lfn beside the program was not loaded"

# Manual pages: they render without warnings and hold every section.
if command -v groff >/dev/null; then
  for page in vdpen vdshow vdquick vdshower vdplot vdthumbnailer; do
    text=$(gzip -dc "$usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -P-cbou -ww 2>"$work/warnings")
    [ -s "$work/warnings" ] && fail "$page.1: $(cat "$work/warnings")"
    for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" FILES EXAMPLES; do
      grep -q "^$section" <<<"$text" || fail "$page.1 has no $section"
    done
  done
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/vdshower.desktop" || fail "the desktop entry is not valid"
fi
grep -qx "StartupWMClass=vdshower" "$usr/share/applications/vdshower.desktop" || fail "no StartupWMClass"
if command -v xmllint >/dev/null; then
  xmllint --noout "$usr/share/mime/packages/vdshower.xml" "$usr/share/icons/hicolor/scalable/apps/vdshower.svg" ||
    fail "the type or the icon is not well-formed"
fi

# The desktop opens a drawing in a folder with a blank in its name through
# the entry's Exec line and through the type of ".vd" files, as a file
# manager would; vdshower gets the name whole and draws what it draws when
# started on the name directly.
if command -v gio >/dev/null && command -v update-mime-database >/dev/null &&
   command -v update-desktop-database >/dev/null; then
  drawing="$work/my plans/house.vd"
  (cd "$work/elsewhere" && VD_SCREEN=none VD_SNAPSHOT="$work/direct.png" "$usr/bin/vdshower" "$drawing") ||
    fail "vdshower on a name with a blank"
  XDG_DATA_DIRS="$usr/share" update-mime-database "$usr/share/mime"
  update-desktop-database "$usr/share/applications"
  launched() {
    for _ in $(seq 100); do
      [ -s "$1" ] && sleep 0.2 && break
      sleep 0.1
    done
    cmp -s "$1" "$work/direct.png" || fail "$2 did not show the drawing"
  }
  desktop() {
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$usr/bin:$PATH" XDG_DATA_DIRS="$usr/share" \
      XDG_DATA_HOME="$work/home/share" XDG_CONFIG_HOME="$work/home/config" HOME="$work/home" \
      VD_SCREEN=none VD_SNAPSHOT="$1" gio "${@:2}" >/dev/null
  }
  desktop "$work/exec.png" launch "$usr/share/applications/vdshower.desktop" "$drawing"
  launched "$work/exec.png" "the entry's Exec line"
  desktop "$work/open.png" open "$drawing"
  launched "$work/open.png" "opening a .vd file"
fi

# The thumbnailer as a file manager runs it: the Exec line of the entry that
# names VD's type, %s the size, %i the drawing (in a folder with a blank in
# its name), %o the picture; then a bad file gives no picture.
entry=$usr/share/thumbnailers/vdtools.thumbnailer
grep -qx "MimeType=application/x-vd-drawing;" "$entry" || fail "the thumbnailer is not for VD's type"
grep -q 'type="application/x-vd-drawing"' "$usr/share/mime/packages/vdshower.xml" || fail "no type for the thumbnailer"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
thumbnail() {  # DRAWING PICTURE SIZE: status of the Exec line run on them
  local words=() word
  read -ra words <<<"$exec_line"
  local argv=()
  for word in "${words[@]}"; do
    case $word in
      %i) argv+=("$1") ;;
      %u) argv+=("file://$1") ;;
      %o) argv+=("$2") ;;
      %s) argv+=("$3") ;;
      *) argv+=("$word") ;;
    esac
  done
  (cd "$work/elsewhere" && env -u VD_SCREEN PATH="$usr/bin:$PATH" "${argv[@]}" 2>"$work/thumbnailer.err")
}
thumbnail "$work/my plans/house.vd" "$work/thumb.png" 256 || fail "the thumbnailer: $(cat "$work/thumbnailer.err")"
read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$work/thumb.png")
[ "$((w1 << 24 | w2 << 16 | w3 << 8 | w4))x$((h1 << 24 | h2 << 16 | h3 << 8 | h4))" = 256x192 ] ||
  fail "the thumbnail is not 256x192"
# Not blank: a blank picture of that size packs into a few hundred bytes.
[ "$(stat -c %s "$work/thumb.png")" -gt 2000 ] || fail "the thumbnail is blank"
cp "$source/README.md" "$work/my plans/readme.vd"
thumbnail "$work/my plans/readme.vd" "$work/bad.png" 128 && fail "the thumbnailer took a text file"
[ -e "$work/bad.png" ] && fail "the thumbnailer wrote a picture of a text file"
grep -q "readme.vd" "$work/thumbnailer.err" || fail "the thumbnailer's message does not name the file"

# Completion: one file under each program's name, setting up all five.
for program in vdpen vdshow vdquick vdshower vdplot; do
  file=$usr/share/bash-completion/completions/$program
  [ -e "$file" ] || fail "no completion for $program"
  bash --norc -c "source '$file' && complete -p $program" >/dev/null 2>&1 || fail "$file does not complete $program"
done

# Icons: PNGs of their folder's size, with an alpha channel, the corners clear.
for size in 16 22 24 32 48 64 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/vdshower.png"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 depth colour < <(od -An -tu1 -j16 -N10 "$png")
  [ $((w1 << 24 | w2 << 16 | w3 << 8 | w4)) = "$size" ] && [ $((h1 << 24 | h2 << 16 | h3 << 8 | h4)) = "$size" ] ||
    fail "$png is not $size by $size"
  [ "$depth/$colour" = 8/6 ] || fail "$png has no alpha channel"
done
grep -q 'x="0" y="0"' "$usr/share/icons/hicolor/scalable/apps/vdshower.svg" && fail "the SVG icon has a background"
echo "installed tree ok"
