#!/usr/bin/env bash
# Writes vdplot's outputs into OUTDIR: every export, stats, optimise, view's
# snapshot, the errors of wrong command lines and what setup keeps, for the
# sample drawings, an SVG and an HP-GL file, placed in several ways. Run it on
# two builds and compare the folders byte for byte:
#   bash bench/vdplot_outputs.sh OLD_BUILD before && bash bench/vdplot_outputs.sh build after
#   diff -r before after
# A PDF's creation date, optimise's own time and the scratch folder's name
# are blanked, so that only what the drawing makes is compared.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
vdplot=$(cd "${1:?usage: vdplot_outputs.sh BUILD OUTDIR}" && pwd)/vdplot/vdplot
out=${2:?usage: vdplot_outputs.sh BUILD OUTDIR}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root"/samples/*.vd .
cp "${VD_DATA:-/work/shared/data}"/world-110m.vd . 2>/dev/null || true
export XDG_CONFIG_HOME=$work/cfg XDG_STATE_HOME=$work/state VD_SCREEN=none
cat > small.svg <<'S'
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="80mm" viewBox="0 0 100 80"><g id="pen 2"><path d="M10 10 C 20 40 50 40 60 10 Z" stroke="red" fill="none"/><circle cx="50" cy="50" r="20" stroke="blue"/></g><rect x="5" y="5" width="30" height="20" stroke="#00f"/></svg>
S
printf 'IN;SP1;PU100,100;PD2000,100,2000,2000;SP3;PU500,500;CI300;PA4000,4000;PD4000,100;PU;SP0;\n' > small.hpgl
run() { local name=$1; shift; "$vdplot" "$@" >"$out/$name.out" 2>"$out/$name.err"; echo $? >"$out/$name.status"; }
i=0
for d in *.vd small.svg small.hpgl; do
  for opts in "" "--sheet A4 --fit --centre" "--sheet A3 --landscape --rotate 90 --margin 10 --clip" "--simplify 0.2 --only-pens 1,2,3" "--width 200 --scale 0.5 --offset 10,-5 --center"; do
    i=$((i+1))
    for c in svg hpgl gcode pdf png vd; do
      run "$i.$d.$c" $c "$d" "-" $opts
    done
    run "$i.$d.stats" stats "$d" $opts
    run "$i.$d.json" stats "$d" --json $opts
    run "$i.$d.opt" optimise "$d" - --report $opts
    VD_SNAPSHOT=$out/$i.$d.view.png run "$i.$d.view" view "$d" $opts
  done
  run "$d.gcode2" gcode "$d" - --pens "1:2 2:3" --pen-up "M3 S0" --pen-down "M3 S90" --feed 2000
  run "$d.hpgl2" hpgl "$d" - --pens "1:2 0:4"
  run "$d.svg2" svg "$d" - --pen-width 0.5 --palette screen --pen-colours 1:123456 --pen-widths 2:0.9
  run "$d.png2" png "$d" - --dpi 60 --palette screen
  run "$d.vd2" vd "$d" - --system abc --picture xyz
  run "$d.opt2" optimise "$d" - --no-reverse --no-join --tolerance 0.5 --time 0
  run "$d.statsg" stats "$d" --language gcode --draw-speed 40 --acceleration 500
  run "$d.statse" stats "$d" --language ebb --steps-per-mm 40 --travel 1000x1000
done
# help, errors and usage
run help --help
for c in view stats svg hpgl gcode pdf png vd optimise send setup; do run "help.$c" "$c" --help; done
run e1 stats
run e2 svg house.vd --sheet big
run e3 gcode house.vd --feed 0
run e4 gcode house.vd --bogus
run e5 svg house.vd house.vd
run e6 frobnicate
run e7 stats missing.plt
run e8 png house.vd - --dpi 5
run e9 optimise house.vd
run e10 optimise house.vd - --tolerance x
run e11 send house.vd
run e12 send house.vd /dev/null --from 0
run e13 send house.vd /dev/null --resume --from 3
run e14 view
run e15 setup x
run e16 stats house.vd --fit --scale 2
run e17 stats house.vd --rotate 45
run e18 stats house.vd --width
run e19 stats house.vd --fit=1
run e20 optimize house.vd - --report
run e21 send - /dev/null
run e22 stats house.vd --only-pens x
run e23 svg house.vd - --offset 1
run e24 stats house.vd --margin 2000
run e25 stats house.vd --curve-tolerance 0
run e26 stats house.vd --scale 0
run e27 stats house.vd --center --centre
run e28 --version
run e29 stats -- house.vd
run e30 stats house.vd --pen-width 1
printf '/dev/ttyUSB7\ngcode\n1234\n115200\nfast\nrtscts\n0:1 3:2\n\n40\nM3 S0\n\n2000\n\n\n\n\n\n' | "$vdplot" setup > "$out/setup.out" 2>"$out/setup.err"; echo $? > "$out/setup.status"
cp cfg/vd-tools/plot.conf "$out/setup.conf"
rm -rf cfg
printf '\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n' | "$vdplot" setup > "$out/setup2.out" 2>"$out/setup2.err"; echo $? > "$out/setup2.status"
cp cfg/vd-tools/plot.conf "$out/setup2.conf"
sed -i 's|/CreationDate (D:[0-9Z]*)|/CreationDate ()|' "$out"/*.pdf.out
sed -i 's/optimised in [0-9.]* s/optimised in - s/' "$out"/*.err "$out"/*.out
sed -i "s|$work|WORK|g" "$out"/setup*.out
echo "outputs in $out: $(ls "$out" | wc -l) files"
