#!/usr/bin/env bash
# The layers stand on each other: every folder is one layer that includes and
# links only the layers below it, no program folder is included or linked by
# another program, no cycle among the project's libraries, the DOS layers and
# vdshower's code reach the host only through pc/ and winsys/, and no program
# loads SDL2 at start (nor vdplot cairo); vdplot's modules include no module
# that includes them back, and its files and functions stay small.
# check_layers.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

cmake -S "$source_dir" -B "$work/b" -G Ninja --graphviz="$work/g.dot" >/dev/null
# Static libraries of the project: their edges, as "from to" pairs for tsort.
awk '
  /\[ label = .*shape = octagon/ { split($0, w, "\""); lib["\"" w[2] "\""] = w[4] }
  /->/ { split($0, w, " "); if (w[1] in lib && w[3] in lib) print lib[w[1]], lib[w[3]] }
' "$work/g.dot" >"$work/edges"
if ! tsort "$work/edges" >/dev/null 2>"$work/loops"; then
  echo "a cycle among the libraries:"; cat "$work/loops"; failed=1
fi

# The layers from the bottom up; layers of one rank may not reach each other.
# Above the PC, the message texts and BIOS calls (kitbase); the VD core
# (drawing, the stroke font, plot), which knows no text shell; the screen
# graphics and vdpen's text shell beside them; the programs on top, side by side.
layer_rank() {
  case $1 in
    pc/base) echo 0 ;;
    pc/machine) echo 1 ;;
    pc/host) echo 2 ;;
    kitbase | winsys) echo 3 ;;
    drawing | fonts) echo 4 ;;
    plot) echo 5 ;;
    dosgraphics | kit) echo 6 ;;
    converter | vdshow | vdquick | thumbnailer | winviewer) echo 7 ;;
    # vdplot's own house, its layers from the model up to the program
    vdplot/model) echo 10 ;;
    vdplot/read) echo 11 ;;
    vdplot/operate) echo 12 ;;
    vdplot/write) echo 13 ;;
    vdplot/optimise) echo 14 ;;
    vdplot/plotter) echo 15 ;;
    vdplot/cli) echo 16 ;;
    vdplot) echo 17 ;;
    *) echo "" ;;
  esac
}
layer_dirs="pc/base pc/machine pc/host kit winsys drawing fonts dosgraphics plot converter vdshow vdquick thumbnailer
  vdplot/model vdplot/read vdplot/operate vdplot/write vdplot/optimise vdplot/plotter vdplot/cli vdplot winviewer"

# kitbase lives in kit/ beside the shell: its files and its library.
file_layer() {
  case $1 in
    kit/bios.* | kit/texts.*) echo kitbase ;;
  esac
}
target_layer() {
  case $1 in
    kitbase) echo kitbase ;;
    *) echo "$2" ;;
  esac
}

# The folder a path inside the source tree belongs to, or nothing.
folder_of() {
  local dir
  for dir in $layer_dirs; do
    case $1 in "$dir"/*) echo "$dir"; return ;; esac
  done
}

# The layer of a path: its own where it has one, else its folder's.
layer_of() {
  local layer
  layer=$(file_layer "$1")
  if [ -n "$layer" ]; then echo "$layer"; else folder_of "$1"; fi
}

# May `from` reach `to`? Its own folder, or one of a lower rank; a program
# (rank 7 and up) only within its own house.
may_reach() {
  [ "$1" = "$2" ] && return 0
  local a b
  a=$(layer_rank "$1")
  b=$(layer_rank "$2")
  if [ "$b" -ge 7 ]; then
    case $1/$2 in vdplot*/vdplot*) ;; *) return 1 ;; esac
  fi
  [ "$b" -lt "$a" ]
}

for dir in $layer_dirs; do
  [ -d "$source_dir/$dir" ] || continue
  while IFS=: read -r file line text; do
    included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    to=$(layer_of "$included")
    [ -n "$to" ] || continue
    [ "$(folder_of "${file#"$source_dir"/}")" = "$dir" ] || continue  # a deeper folder's own file, checked as that folder
    from=$(layer_of "${file#"$source_dir"/}")
    if ! may_reach "$from" "$to"; then
      echo "${file#"$source_dir"/}:$line: $from includes $included of $to"; failed=1
    fi
  done < <(grep -rEn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$source_dir/$dir" --include='*.cpp' --include='*.h' || true)
done

# Every target of a folder's CMakeLists.txt, by its name, and the links between them.
for dir in $layer_dirs; do
  [ -d "$source_dir/$dir" ] || continue
  find "$source_dir/$dir" -name CMakeLists.txt | while read -r cmakelists; do
    folder=$(folder_of "${cmakelists#"$source_dir"/}")
    grep -oE '^[[:space:]]*add_(library|executable)\([A-Za-z0-9_]+' "$cmakelists" |
      sed -E 's/.*\(//' | while read -r target; do echo "$target $(target_layer "$target" "$folder")"; done
  done
done >"$work/targets"
awk '
  FILENAME == ARGV[1] { folder[$1] = $2; next }
  /\[ label = / { split($0, w, "\""); name["\"" w[2] "\""] = w[4] }
  /->/ { split($0, w, " "); a = name[w[1]]; b = name[w[3]]; if ((a in folder) && (b in folder)) print a, folder[a], b, folder[b] }
' "$work/targets" "$work/g.dot" >"$work/links"
while read -r a from b to; do
  if ! may_reach "$from" "$to"; then
    echo "$a ($from) links $b ($to)"; failed=1
  fi
done <"$work/links"
[ -s "$work/links" ] || { echo "no links between the folders' targets were found"; failed=1; }

# vdplot's modules (a source and its header) never include each other, even
# through others, and every #include stands at the top of its file, before any code.
vdplot_dirs="vdplot/model vdplot/read vdplot/operate vdplot/write vdplot/optimise vdplot/plotter vdplot/cli vdplot"
for dir in $vdplot_dirs; do
  [ -d "$source_dir/$dir" ] || continue
  grep -rEn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$source_dir/$dir" --include='*.cpp' --include='*.h' || true
done | sed -E "s|^$source_dir/||; s/^([^:]*)\.(cpp|h):[0-9]+:[^\"]*\"([^\"]*)\.h\".*/\1 \3/" |
  awk '$1 != $2' | sort -u >"$work/modules"
if ! tsort "$work/modules" >/dev/null 2>"$work/module_loops"; then
  echo "modules that include each other:"; cat "$work/module_loops"; failed=1
fi
for dir in $layer_dirs; do
  [ -d "$source_dir/$dir" ] || continue
  find "$source_dir/$dir" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 -r awk '
      FNR == 1 { code = 0 }
      /^[[:space:]]*#[[:space:]]*include/ { if (code) { print FILENAME ":" FNR ": an #include below the code"; bad = 1 } next }
      /^(namespace|[A-Za-z_].*[;{(]$|[A-Za-z_].*\) *\{$)/ && !/^#/ { code = 1 }
      END { exit bad }' || failed=1
done

# vdplot's files stay under 500 lines and its functions under 80 (tables,
# which end in "};", are not functions).
for dir in $vdplot_dirs; do
  [ -d "$source_dir/$dir" ] || continue
  for file in "$source_dir/$dir"/*.cpp "$source_dir/$dir"/*.h; do
    [ -f "$file" ] || continue
    lines=$(wc -l <"$file")
    if [ "$lines" -ge 500 ]; then echo "${file#"$source_dir"/}: $lines lines"; failed=1; fi
  done
  find "$source_dir/$dir" -maxdepth 1 -name '*.cpp' -print0 | xargs -0 -r awk '
    FNR == 1 { start = 0 }
    /^[A-Za-z_]/ && !/^(namespace|using|extern|#)/ { if (!start) start = FNR; first = $0 }
    /^}$/ {
      if (start && first ~ /\(/ && FNR - start + 1 > 80) { print FILENAME ":" start ": a function of " FNR - start + 1 " lines"; bad = 1 }
      start = 0; next
    }
    /;$/ && start && FNR == start { start = 0 }
    /^}/ { start = 0 }
    END { exit bad }' || failed=1
done

host_headers='#include <(SDL|FL/|termios|unistd|fcntl|dlfcn|spawn|signal|sys/)'
for dir in kit drawing fonts plot dosgraphics converter vdshow vdquick winviewer; do
  if grep -rEn "$host_headers" "$source_dir/$dir" --include='*.cpp' --include='*.h'; then
    echo "$dir includes a host header"; failed=1
  fi
done

for program in converter/vdpen vdshow/vdshow vdquick/vdquick winviewer/vdshower vdplot/vdplot; do
  if readelf -d "$build_dir/$program" | grep NEEDED | grep -q SDL2; then
    echo "$program loads SDL2 at start"; failed=1
  fi
done
if readelf -d "$build_dir/vdplot/vdplot" | grep NEEDED | grep -q cairo; then
  echo "vdplot loads cairo at start"; failed=1
fi
exit $failed
