#!/usr/bin/python3
"""vdplot's hidden lines and hatching against shapely (GEOS) on random shapes.

vdplot_against_shapely.py VDPLOT [SEED]: overlapping random shapes (some with
holes, some stroked, some open lines) are written as SVG; vdplot --occult must
keep exactly what shapely keeps of each shape's lines outside every filled
shape painted after it, and vdplot --hatch must keep its lines inside each
region, as long as shapely's chords of the region along the same lines;
both within 0.01 mm.
"""
import math
import random
import re
import subprocess
import sys
import tempfile

from shapely.geometry import LineString, MultiLineString, Polygon
from shapely.ops import unary_union

TOLERANCE = 0.01  # mm


def star(rng, cx, cy, r_low, r_high, n):
    # Spread round the centre, so that a hole inside the smallest radius stays inside.
    angles = [(k + rng.uniform(0.3, 0.7)) * 2 * math.pi / n for k in range(n)]
    radii = [rng.uniform(r_low, r_high) for _ in angles]
    return [(round(cx + r * math.cos(a), 3), round(cy + r * math.sin(a), 3)) for a, r in zip(angles, radii)]


def shapes(rng, count):
    out = []
    for k in range(count):
        cx, cy = rng.uniform(30, 170), rng.uniform(30, 170)
        kind = rng.choice(["fill", "fill", "stroked", "line"])
        # Every tenth shape large with many edges; some lines across the sheet.
        outer = star(rng, cx, cy, 12, 28, rng.randint(6, 12)) if k % 10 else star(rng, 100 + (cx - 100) / 3, 100 + (cy - 100) / 3, 30, 60, rng.randint(80, 150))
        if kind == "line" and k % 3 == 0:
            outer = [(round(rng.uniform(0, 200), 3), 0.0), (round(rng.uniform(0, 200), 3), 200.0)]
        if k % 10 == 0:
            cx, cy = 100 + (cx - 100) / 3, 100 + (cy - 100) / 3
        holes = [star(rng, cx, cy, 2, 6, rng.randint(3, 7))] if kind != "line" and rng.random() < 0.4 else []
        out.append({"kind": kind, "outer": outer, "holes": holes, "colour": "#%02x%02x%02x" % (k + 1, 40, 200)})
    return out


def svg(items):
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="200mm" viewBox="0 0 200 200">']
    for s in items:
        ring = lambda r: "M" + " L".join("%g %g" % p for p in r) + " Z"
        if s["kind"] == "line":
            d = "M" + " L".join("%g %g" % p for p in s["outer"])
            parts.append('<path d="%s" fill="none" stroke="%s"/>' % (d, s["colour"]))
            continue
        d = " ".join(ring(r) for r in [s["outer"]] + s["holes"])
        stroke = ' stroke="%s"' % s["colour"] if s["kind"] == "stroked" else ""
        parts.append('<path d="%s" fill="%s" fill-rule="evenodd"%s/>' % (d, s["colour"], stroke))
    parts.append("</svg>")
    return "\n".join(parts)


def lines_of(s):
    if s["kind"] == "line":
        return [LineString(s["outer"])]
    return [LineString(r + [r[0]]) for r in [s["outer"]] + s["holes"]]


def polygon_of(s):
    return Polygon(s["outer"], s["holes"])


def drawn(vdplot, path, options):
    """The output's lines by layer, in mm on the 200 mm sheet, y down as the input."""
    out = subprocess.run([vdplot, "svg", path, "-", "--sheet", "200x200"] + options,
                         check=True, capture_output=True, text=True).stdout
    layers = {}
    layer = None
    for line in out.splitlines():
        m = re.search(r'<g [^>]*id="pen(\d+)"', line)
        if m:
            layer = int(m.group(1))
        m = re.search(r'<path d="([^"]*)"', line)
        if not m:
            continue
        tokens = re.findall(r"[ML]|-?[0-9.]+(?:e-?\d+)?", m.group(1))
        numbers = [float(t) for t in tokens if t not in ("M", "L")]
        points = list(zip(numbers[0::2], numbers[1::2]))
        if len(points) >= 2:
            layers.setdefault(layer, []).append(LineString(points))
    return layers


def residual(a, b):
    """How much of a lies farther than the tolerance from b, in mm."""
    if a.is_empty:
        return 0.0
    return a.difference(b.buffer(TOLERANCE, cap_style=2) if not b.is_empty else b).length


def check_occult(vdplot, rng, work):
    items = shapes(rng, 40)
    path = work + "/occult.svg"
    open(path, "w").write(svg(items))
    got = unary_union([l for ls in drawn(vdplot, path, ["--occult"]).values() for l in ls])
    kept = []
    for i, s in enumerate(items):
        later = unary_union([polygon_of(t) for t in items[i + 1:] if t["kind"] != "line"])
        for l in lines_of(s):
            kept.append(l.difference(later) if not later.is_empty else l)
    want = unary_union(kept)
    missing, extra = residual(want, got), residual(got, want)
    print("occult: kept %.3f mm, shapely %.3f mm, missing %.4f, extra %.4f" % (got.length, want.length, missing, extra))
    return missing <= TOLERANCE and extra <= TOLERANCE and abs(got.length - want.length) <= 0.05


def check_hatch(vdplot, rng, work):
    items = [dict(s, kind="fill") for s in shapes(rng, 20) if len(s["outer"]) >= 3]
    path = work + "/hatch.svg"
    open(path, "w").write(svg(items))
    spacing, angle = 1.5, rng.uniform(0, 180)
    layers = drawn(vdplot, path, ["--hatch", "%g,%g" % (spacing, angle)])
    # The output is y down: the angle turns the other way there.
    dx, dy = math.cos(math.radians(angle)), -math.sin(math.radians(angle))
    ok = True
    worst_out = worst_length = 0.0
    pens = sorted(layers)
    if len(pens) != len(items):
        print("hatch: %d layers for %d shapes" % (len(pens), len(items)))
        return False
    for s, pen in zip(items, pens):
        region = polygon_of(s)
        got = MultiLineString(layers[pen])
        worst_out = max(worst_out, got.difference(region.buffer(TOLERANCE)).length)
        # The lines along the angle, by their offset across it.
        offsets, length = [], 0.0
        for l in layers[pen]:
            c = list(l.coords)
            for (x0, y0), (x1, y1) in zip(c, c[1:]):
                sx, sy = x1 - x0, y1 - y0
                # Across the lines a hatch piece spans no more than its rounding;
                # a connector spans the spacing.
                if abs(sx * dy - sy * dx) <= 0.002:
                    length += math.hypot(sx, sy)
                    offsets.append(-x0 * dy + y0 * dx)
        # One offset a line: the pieces of a line lie within rounding of each other.
        offsets.sort()
        offsets = [v for k, v in enumerate(offsets) if k == 0 or v - offsets[k - 1] > spacing / 2]
        chords = 0.0
        for v in offsets:
            far = 1000
            cx, cy = -v * dy, v * dx
            chords += region.intersection(LineString([(cx - far * dx, cy - far * dy), (cx + far * dx, cy + far * dy)])).length
        worst_length = max(worst_length, abs(chords - length) / max(1, len(offsets)))
        ok = ok and abs(chords - length) <= TOLERANCE * max(1, len(offsets))
    print("hatch at %.1f degrees: outside the regions %.4f mm, length off by %.5f mm a line at worst" % (angle, worst_out, worst_length))
    return ok and worst_out <= TOLERANCE


def main():
    vdplot = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 27
    ok = True
    with tempfile.TemporaryDirectory() as work:
        for k in range(3):
            rng = random.Random(seed + k)
            ok = check_occult(vdplot, rng, work) and ok
            ok = check_hatch(vdplot, rng, work) and ok
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
