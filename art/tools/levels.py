#!/usr/bin/env python3
"""Writes the SVG sources of Frostline's levels: art/frostline/trackN/track.svg
(the wire's path, traced by the game) and art/frostline/trackN/bg1.svg (the
parallax backdrop sized for that track). Deterministic: same output every run.
scripts/render-art --regen runs this, then renders the PNGs."""
import math
import os
import random

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "frostline")

# Background parallax factor and window size of the game.
MUL = 0.75
SCREEN_W, SCREEN_H = 800, 600

LEVELS = [
    # width, picture height, base y, waves (amplitude, wavelength, phase), max slope, palette
    dict(n=1, width=2800, height=700, base=470,
         waves=[(70, 1000, 0.0), (20, 450, 1.0)], slope=0.5, theme="dusk", seed=11),
    dict(n=2, width=3200, height=760, base=480,
         waves=[(110, 1200, 0.5), (30, 520, 0.0)], slope=0.7, theme="night", seed=22),
    dict(n=3, width=3600, height=820, base=500,
         waves=[(150, 1400, 2.0), (40, 600, 0.3)], slope=0.85, theme="aurora", seed=33),
]


def track_y(lv, x):
    y = lv["base"]
    for amp, wl, ph in lv["waves"]:
        y += amp * math.sin(2 * math.pi * x / wl + ph)
    return y


def track_points(lv):
    """The wire as (x, y) every 4 px, its waves scaled down so that no slope is
    steeper than the level allows, and eased in over the first 200 px so the car
    starts on level ground."""
    w = lv["width"]
    raw = [(x, track_y(lv, x)) for x in range(0, w, 4)] + [(w - 1, track_y(lv, w - 1))]
    steep = max(abs(b[1] - a[1]) / (b[0] - a[0]) for a, b in zip(raw, raw[1:]))
    k = min(1.0, lv["slope"] / steep)
    base = lv["base"]
    start = base + k * (raw[0][1] - base)
    pts = []
    for x, y in raw:
        y = base + k * (y - base)
        t = min(1.0, x / 200.0)
        ease = t * t * (3 - 2 * t)
        pts.append((x, start + (y - start) * ease if x < 200 else y))
    return pts


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def track_svg(lv, pts):
    """The wire as pixel columns. The tracer samples even columns and rows
    only, so every even column holds exactly one sampled dot (a 2 x 2 block
    at the even row nearest the curve) and the odd column after it fills the
    rise to the next block: one dot per sampled column keeps the traced chain
    a clean run of 2-px steps, and the odd fill draws a continuous stroke."""
    w = lv["width"]
    ys = {}
    for x in range(0, w, 2):
        y = track_at(pts, x)
        ys[x] = int(round(y / 2.0)) * 2
    d = []
    for x in range(0, w, 2):
        d.append(f"M{x} {ys[x]}h1v2h-1z")
        if x + 1 < w:
            nxt = ys.get(x + 2, ys[x])
            top, bot = min(ys[x], nxt), max(ys[x], nxt) + 2
            d.append(f"M{x + 1} {top}h1v{bot - top}h-1z")
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{lv['height']}" viewBox="0 0 {w} {lv['height']}">
  <!-- Level {lv['n']} wire, traced by the game: one left-to-right stroke, at least
       2 px wide, from column 0 to the right edge, hard edges, on a transparent
       background. Each even column holds one 2 x 2 block; the odd column after
       it joins that block to the next. -->
  <path d="{''.join(d)}" fill="#ffffff" shape-rendering="crispEdges"/>
</svg>
"""


def track_at(pts, x):
    """The wire's y at x, between the polyline's points."""
    lo, hi = 0, len(pts) - 1
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if pts[mid][0] <= x:
            lo = mid
        else:
            hi = mid
    (x1, y1), (x2, y2) = pts[lo], pts[hi]
    if x2 == x1:
        return y1
    t = min(1.0, max(0.0, (x - x1) / (x2 - x1)))
    return y1 + (y2 - y1) * t


THEMES = {
    # sky stops (offset, colour) top to horizon; far hills, near hills, tree, glow
    "dusk": dict(sky=[(0, "#141a44"), (0.45, "#3b3478"), (0.75, "#8a5a9a"), (1, "#f0a08a")],
                 far="#6a6aa8", far_snow="#d8d4f0", near="#3d4a86", tree="#1c2a55",
                 ground=["#d6dcf4", "#f4f6ff", "#ffffff"], moon=None, aurora=False, stars=0.6),
    "night": dict(sky=[(0, "#040a22"), (0.5, "#0c2052"), (0.85, "#1f4a82"), (1, "#3b72a8")],
                  far="#2c4c80", far_snow="#c8dcf4", near="#1d3566", tree="#0c1d3c",
                  ground=["#b8cce8", "#e6eefa", "#ffffff"], moon=(0.18, 0.16, 46), aurora=False, stars=1.0),
    "aurora": dict(sky=[(0, "#07061e"), (0.45, "#1a1448"), (0.8, "#2c3a74"), (1, "#4a6a9c")],
                   far="#34406e", far_snow="#d0d8f2", near="#222c58", tree="#0e1636",
                   ground=["#c0c8e8", "#eaeefa", "#ffffff"], moon=(0.78, 0.12, 38), aurora=True, stars=1.0),
}


def pine(x, base, h, colour, snow="#f2f6ff"):
    """A snowy pine tree standing at (x, base), h high."""
    w = h * 0.55
    parts = []
    tiers = 3
    for i in range(tiers):
        top = base - h + i * h * 0.26
        bot = top + h * 0.42
        half = w * (0.32 + 0.22 * i)
        parts.append(f'<path d="M{x:.1f} {top:.1f} L{x + half:.1f} {bot:.1f} L{x - half:.1f} {bot:.1f} Z" fill="{colour}"/>')
        parts.append(f'<path d="M{x - half * 0.55:.1f} {top + (bot - top) * 0.55:.1f} L{x:.1f} {top:.1f} L{x + half * 0.55:.1f} {top + (bot - top) * 0.55:.1f} '
                     f'Q{x:.1f} {top + (bot - top) * 0.4:.1f} {x - half * 0.55:.1f} {top + (bot - top) * 0.55:.1f} Z" fill="{snow}"/>')
    parts.append(f'<rect x="{x - w * 0.06:.1f}" y="{base - h * 0.1:.1f}" width="{w * 0.12:.1f}" height="{h * 0.12:.1f}" fill="#2a1a14"/>')
    return "".join(parts)


def cabin(x, base, s, rng):
    """A small cabin with warm lit windows and a snowy roof."""
    w, h = 46 * s, 30 * s
    wall = rng.choice(["#5a2f3a", "#3e3150", "#4a3428", "#2e3a5a"])
    out = [f'<rect x="{x:.1f}" y="{base - h:.1f}" width="{w:.1f}" height="{h:.1f}" fill="{wall}"/>',
           f'<rect x="{x + w * 0.68:.1f}" y="{base - h - 22 * s:.1f}" width="{7 * s:.1f}" height="{16 * s:.1f}" fill="#3a2a2a"/>',
           f'<path d="M{x - 6 * s:.1f} {base - h + 2 * s:.1f} L{x + w / 2:.1f} {base - h - 20 * s:.1f} L{x + w + 6 * s:.1f} {base - h + 2 * s:.1f} Z" fill="#f4f6ff"/>',
           f'<path d="M{x - 6 * s:.1f} {base - h + 2 * s:.1f} L{x + w + 6 * s:.1f} {base - h + 2 * s:.1f} L{x + w + 4 * s:.1f} {base - h + 5 * s:.1f} L{x - 4 * s:.1f} {base - h + 5 * s:.1f} Z" fill="#c8d2ee"/>']
    for wx in (0.18, 0.58):
        out.append(f'<rect x="{x + w * wx - 2 * s:.1f}" y="{base - h * 0.72 - 2 * s:.1f}" width="{13 * s:.1f}" height="{12 * s:.1f}" fill="#ffb347" opacity="0.35"/>')
        out.append(f'<rect x="{x + w * wx:.1f}" y="{base - h * 0.72:.1f}" width="{9 * s:.1f}" height="{8 * s:.1f}" fill="#ffd27a"/>')
        out.append(f'<path d="M{x + w * wx + 4.5 * s:.1f} {base - h * 0.72:.1f} v{8 * s:.1f} M{x + w * wx:.1f} {base - h * 0.72 + 4 * s:.1f} h{9 * s:.1f}" stroke="{wall}" stroke-width="{1.2 * s:.1f}"/>')
    return "".join(out)


def ridge(rng, width, y0, amp, step, jag):
    """A hill silhouette: points along the width around y0."""
    pts = []
    x = -50
    phase = rng.uniform(0, 10)
    while x <= width + 50:
        y = y0 - amp * (0.5 + 0.5 * math.sin(x / (step * 3.1) + phase)) * (0.6 + 0.4 * math.sin(x / (step * 1.3) + 2 * phase))
        y += rng.uniform(-jag, jag)
        pts.append((x, y))
        x += step * rng.uniform(0.6, 1.4)
    return pts


def bg_svg(lv, pts):
    th = THEMES[lv["theme"]]
    rng = random.Random(lv["seed"])
    max_y = max(y for _, y in pts)
    bw = int(math.ceil(MUL * lv["width"] + SCREEN_W))
    bh = int(math.ceil(MUL * max_y + SCREEN_H)) + 20
    # Rows of the backdrop that sit behind the wire while the camera follows the
    # car: about 75 + 0.75 * track y. The scenery is laid out around that band.
    mid_y = 75 + MUL * lv["base"]
    horizon = mid_y + 150        # foot of the far mountains
    hills = mid_y + 250          # crest line of the near hills
    ground = hills + 90          # where the snow field starts
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{bw}" height="{bh}" viewBox="0 0 {bw} {bh}">',
           f'<!-- Level {lv["n"]} backdrop, drawn at 0.75 parallax; its bottom edge is snow white so the game\'s white ground band continues it. -->',
           '<defs>',
           '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">']
    for off, col in th["sky"]:
        out.append(f'<stop offset="{off}" stop-color="{col}"/>')
    out.append('</linearGradient>')
    out.append('<linearGradient id="ground" x1="0" y1="0" x2="0" y2="1">')
    for i, col in enumerate(th["ground"]):
        out.append(f'<stop offset="{[0, 0.45, 1][i]}" stop-color="{col}"/>')
    out.append('</linearGradient>')
    out.append('<radialGradient id="moonglow" cx="0.5" cy="0.5" r="0.5"><stop offset="0.3" stop-color="#fff8dc" stop-opacity="0.35"/><stop offset="1" stop-color="#fff8dc" stop-opacity="0"/></radialGradient>')
    for i, col in enumerate(["#6dffb4", "#8ad0ff"]):
        out.append(f'<linearGradient id="aur{i}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{col}" stop-opacity="0"/><stop offset="0.8" stop-color="{col}" stop-opacity="0.9"/><stop offset="1" stop-color="{col}" stop-opacity="0"/></linearGradient>')
    out.append('<linearGradient id="haze" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff" stop-opacity="0"/><stop offset="1" stop-color="#dfe6ff" stop-opacity="0.35"/></linearGradient>')
    out.append('</defs>')
    out.append(f'<rect x="0" y="0" width="{bw}" height="{horizon + 40:.0f}" fill="url(#sky)"/>')
    out.append(f'<rect x="0" y="{horizon + 39:.0f}" width="{bw}" height="{bh - horizon:.0f}" fill="{th["sky"][-1][1]}"/>')
    # stars
    n_stars = int(bw * horizon / 2600 * th["stars"])
    for _ in range(n_stars):
        x, y = rng.uniform(0, bw), rng.uniform(0, horizon - 40) ** 1.0
        if rng.random() < 0.55:
            y = rng.uniform(0, horizon * 0.55)
        r = rng.choice([0.7, 0.8, 1.0, 1.0, 1.3, 1.6])
        op = rng.uniform(0.35, 0.95) * (1 - 0.6 * y / horizon)
        out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="#ffffff" opacity="{op:.2f}"/>')
    for _ in range(int(bw / 400)):
        x, y = rng.uniform(0, bw), rng.uniform(20, horizon * 0.45)
        out.append(f'<path d="M{x:.1f} {y - 5:.1f} L{x + 1:.1f} {y - 1:.1f} L{x + 5:.1f} {y:.1f} L{x + 1:.1f} {y + 1:.1f} L{x:.1f} {y + 5:.1f} L{x - 1:.1f} {y + 1:.1f} L{x - 5:.1f} {y:.1f} L{x - 1:.1f} {y - 1:.1f} Z" fill="#fff6d0" opacity="0.9"/>')
    if th["aurora"]:
        # curtains of light: thin vertical strokes whose feet follow a slow wave
        out.append('<filter id="soft" x="-0.1" y="-0.2" width="1.2" height="1.4"><feGaussianBlur stdDeviation="5"/></filter>')
        out.append('<g filter="url(#soft)">')
        for band, (y0, col) in enumerate([(horizon * 0.42, "#6dffb4"), (horizon * 0.3, "#7ad8ff")]):
            for x in range(-20, bw + 20, 7):
                foot = y0 + 45 * math.sin(x / 290 + band * 2) + 20 * math.sin(x / 97 + band)
                tall = 110 + 70 * math.sin(x / 170 + band * 3) + 30 * math.sin(x / 61)
                op = max(0.0, 0.22 + 0.2 * math.sin(x / 230 + band) + 0.08 * math.sin(x / 37))
                out.append(f'<rect x="{x}" y="{foot - tall:.0f}" width="8" height="{tall:.0f}" fill="url(#aur{band})" opacity="{op:.2f}"/>')
        out.append('</g>')
    if th["moon"]:
        fx, fy, r = th["moon"]
        mx, my = bw * fx, horizon * fy + r
        out.append(f'<circle cx="{mx:.0f}" cy="{my:.0f}" r="{r * 3}" fill="url(#moonglow)"/>')
        out.append(f'<circle cx="{mx:.0f}" cy="{my:.0f}" r="{r}" fill="#fff6dc"/>')
        out.append(f'<circle cx="{mx - r * 0.3:.0f}" cy="{my - r * 0.2:.0f}" r="{r * 0.18:.0f}" fill="#e8dcc0"/><circle cx="{mx + r * 0.35:.0f}" cy="{my + r * 0.3:.0f}" r="{r * 0.12:.0f}" fill="#e8dcc0"/>')
    else:
        # evening star over the dusk horizon
        out.append(f'<circle cx="{bw * 0.12:.0f}" cy="{horizon * 0.35:.0f}" r="40" fill="url(#moonglow)"/><circle cx="{bw * 0.12:.0f}" cy="{horizon * 0.35:.0f}" r="3.5" fill="#fffbe8"/>')
    # far mountains with snow caps
    far = ridge(rng, bw, horizon, 230, 110, 18)
    d = f"M-60 {bh} L-60 {far[0][1]:.0f} " + " ".join(f"L{x:.0f} {y:.0f}" for x, y in far) + f" L{bw + 60} {bh} Z"
    out.append(f'<path d="{d}" fill="{th["far"]}"/>')
    caps = []
    for (x1, y1), (x2, y2), (x3, y3) in zip(far, far[1:], far[2:]):
        if y2 < y1 and y2 < y3 and y2 < horizon - 110:
            caps.append(f'M{x2 - (x2 - x1) * 0.4:.0f} {y2 + (y1 - y2) * 0.4:.0f} L{x2:.0f} {y2:.0f} L{x2 + (x3 - x2) * 0.4:.0f} {y2 + (y3 - y2) * 0.4:.0f} '
                        f'L{x2 + (x3 - x2) * 0.2:.0f} {y2 + (y3 - y2) * 0.3:.0f} L{x2:.0f} {y2 + 14:.0f} L{x2 - (x2 - x1) * 0.2:.0f} {y2 + (y1 - y2) * 0.32:.0f} Z')
    out.append(f'<path d="{" ".join(caps)}" fill="{th["far_snow"]}"/>')
    out.append(f'<rect x="0" y="{horizon - 120:.0f}" width="{bw}" height="180" fill="url(#haze)"/>')
    # near hills, softly rounded, with pines and cabins
    ph1, ph2 = rng.uniform(0, 6), rng.uniform(0, 6)
    near = [(x, hills - 45 - 40 * math.sin(x / 310 + ph1) - 22 * math.sin(x / 130 + ph2)) for x in range(-60, bw + 120, 60)]
    d = f"M-60 {bh}" + f" L-60 {near[0][1]:.0f}"
    for (x1, y1), (x2, y2) in zip(near, near[1:]):
        d += f" Q{x1:.0f} {y1:.0f} {(x1 + x2) / 2:.0f} {(y1 + y2) / 2:.0f}"
    d += f" L{bw + 60} {near[-1][1]:.0f} L{bw + 60} {bh} Z"
    out.append(f'<path d="{d}" fill="{th["near"]}"/>')
    out.append(f'<path d="{d}" fill="none" stroke="#e8eeff" stroke-width="5" opacity="0.7"/>')

    def hill_y(x):
        for (x1, y1), (x2, y2) in zip(near, near[1:]):
            if x1 <= x <= x2:
                return y1 + (y2 - y1) * (x - x1) / (x2 - x1)
        return hills
    x = 20
    while x < bw:
        if rng.random() < 0.2:
            s = rng.uniform(0.9, 1.2)
            out.append(cabin(x, hill_y(x + 20) + 14, s, rng))
            x += 80
            continue
        n = rng.randint(1, 4)
        for i in range(n):
            tx = x + i * rng.uniform(14, 26)
            out.append(pine(tx, hill_y(tx) + rng.uniform(6, 22), rng.uniform(36, 70), th["tree"]))
        x += rng.uniform(60, 200)
    # snow field with soft drifts and a row of bigger pines at its edge
    d = f"M0 {bh} L0 {ground:.0f}"
    for x in range(0, bw + 240, 240):
        d += f" Q{x + 120} {ground - 16 + rng.uniform(-10, 10):.0f} {x + 240} {ground + rng.uniform(-6, 6):.0f}"
    d += f" L{bw} {bh} Z"
    out.append(f'<path d="{d}" fill="url(#ground)"/>')
    x = rng.uniform(0, 200)
    while x < bw:
        out.append(pine(x, ground + rng.uniform(30, 60), rng.uniform(80, 130), th["tree"]))
        x += rng.uniform(180, 480)
    for _ in range(int(bw / 60)):
        x, y = rng.uniform(0, bw), rng.uniform(ground + 60, bh - 30)
        out.append(f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rng.uniform(30, 90):.0f}" ry="{rng.uniform(3, 6):.0f}" fill="#a8b8dc" opacity="0.25"/>')
    out.append(f'<rect x="0" y="{bh - 24}" width="{bw}" height="24" fill="#ffffff"/>')
    out.append('</svg>\n')
    return "\n".join(out), bw, bh


def main():
    for lv in LEVELS:
        pts = track_points(lv)
        folder = os.path.join(ART, "track%d" % lv["n"])
        write(os.path.join(folder, "track.svg"), track_svg(lv, pts))
        svg, bw, bh = bg_svg(lv, pts)
        write(os.path.join(folder, "bg1.svg"), svg)
        ys = [y for _, y in pts]
        print("track%d: wire %d px wide, y %.0f..%.0f; backdrop %dx%d" % (lv["n"], lv["width"], min(ys), max(ys), bw, bh))


if __name__ == "__main__":
    main()
