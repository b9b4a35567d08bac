#!/usr/bin/env python3
"""Writes art/sleighdrop/background.svg: the 1000 x 650 night sky with moon,
distant snowy hills and a lit village. The top-left corner stays dark and
starless for the white score and clock text. Deterministic."""
import math
import os
import random

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sleighdrop", "background.svg")
W, H = 1000, 650
rng = random.Random(7)


def pine(x, base, h, col):
    w = h * 0.5
    s = ""
    for i in range(3):
        top = base - h + i * h * 0.27
        bot = top + h * 0.42
        half = w * (0.3 + 0.2 * i)
        s += f'<path d="M{x:.1f} {top:.1f} L{x + half:.1f} {bot:.1f} L{x - half:.1f} {bot:.1f} Z" fill="{col}"/>'
        s += f'<path d="M{x - half * 0.5:.1f} {top + (bot - top) * 0.5:.1f} L{x:.1f} {top:.1f} L{x + half * 0.5:.1f} {top + (bot - top) * 0.5:.1f} Q{x:.1f} {top + (bot - top) * 0.35:.1f} {x - half * 0.5:.1f} {top + (bot - top) * 0.5:.1f} Z" fill="#eef3ff"/>'
    return s


o = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
     '<!-- Sleighdrop backdrop, shown stretched to the 1000 x 650 window. -->',
     '<defs>',
     '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#040824"/><stop offset="0.45" stop-color="#0d1d50"/><stop offset="0.75" stop-color="#234a84"/><stop offset="1" stop-color="#3a6aa2"/></linearGradient>',
     '<radialGradient id="glow" cx="0.5" cy="0.5" r="0.5"><stop offset="0.25" stop-color="#fff6d8" stop-opacity="0.45"/><stop offset="1" stop-color="#fff6d8" stop-opacity="0"/></radialGradient>',
     '<radialGradient id="moon" cx="0.4" cy="0.4" r="0.6"><stop offset="0" stop-color="#fffdf0"/><stop offset="1" stop-color="#f2e2b8"/></radialGradient>',
     '<linearGradient id="far" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#5a78b0"/><stop offset="1" stop-color="#3a5690"/></linearGradient>',
     '<linearGradient id="mid" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#d6e2f8"/><stop offset="1" stop-color="#9fb4dc"/></linearGradient>',
     '<linearGradient id="near" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#f4f8ff"/><stop offset="1" stop-color="#c4d2ee"/></linearGradient>',
     '<linearGradient id="haze" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#9ab8e8" stop-opacity="0"/><stop offset="1" stop-color="#9ab8e8" stop-opacity="0.35"/></linearGradient>',
     '</defs>',
     f'<rect width="{W}" height="{H}" fill="url(#sky)"/>']
# stars, none behind the score and clock text
for _ in range(260):
    x, y = rng.uniform(0, W), rng.uniform(0, 360) * rng.uniform(0.4, 1.0)
    if x < 270 and y < 62:
        continue
    r = rng.choice([0.6, 0.8, 1.0, 1.0, 1.3, 1.7])
    o.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r}" fill="#ffffff" opacity="{rng.uniform(0.35, 0.95) * (1 - y / 500):.2f}"/>')
for x, y in [(660, 60), (940, 220), (330, 170), (120, 150), (760, 250)]:
    o.append(f'<path d="M{x} {y - 7} L{x + 1.5} {y - 1.5} L{x + 7} {y} L{x + 1.5} {y + 1.5} L{x} {y + 7} L{x - 1.5} {y + 1.5} L{x - 7} {y} L{x - 1.5} {y - 1.5} Z" fill="#fff6d0"/>')
# moon
o.append('<circle cx="860" cy="100" r="130" fill="url(#glow)"/>')
o.append('<circle cx="860" cy="100" r="42" fill="url(#moon)"/>')
o.append('<circle cx="846" cy="90" r="8" fill="#eadcb4"/><circle cx="872" cy="114" r="6" fill="#eadcb4"/><circle cx="878" cy="86" r="4" fill="#eadcb4"/>')
# far mountains
pts = [(-20, 430)]
x = -20
while x < W + 40:
    x += rng.uniform(50, 110)
    pts.append((x, 430 - 90 * (0.5 + 0.5 * math.sin(x / 160 + 1)) - rng.uniform(0, 40)))
d = f"M-20 {H} " + " ".join(f"L{x:.0f} {y:.0f}" for x, y in pts) + f" L{W + 40} {H} Z"
o.append(f'<path d="{d}" fill="url(#far)"/>')
caps = ""
for (x1, y1), (x2, y2), (x3, y3) in zip(pts, pts[1:], pts[2:]):
    if y2 < y1 and y2 < y3 and y2 < 380:
        caps += f'M{x2 - (x2 - x1) * 0.35:.0f} {y2 + (y1 - y2) * 0.35:.0f} L{x2:.0f} {y2:.0f} L{x2 + (x3 - x2) * 0.35:.0f} {y2 + (y3 - y2) * 0.35:.0f} L{x2:.0f} {y2 + 10:.0f} Z '
o.append(f'<path d="{caps}" fill="#e4ecfa"/>')
o.append(f'<rect x="0" y="330" width="{W}" height="140" fill="url(#haze)"/>')
# middle snowy hills with a lit village and pines
mid = lambda x: 468 - 28 * math.sin(x / 140 + 0.6) - 14 * math.sin(x / 57)
d = f"M-10 {H} L-10 {mid(-10):.0f} " + " ".join(f"L{x} {mid(x):.0f}" for x in range(0, W + 20, 10)) + f" L{W + 10} {H} Z"
o.append(f'<path d="{d}" fill="url(#mid)"/>')
for x in range(30, W, 13):
    if rng.random() < 0.45:
        o.append(pine(x + rng.uniform(-4, 4), mid(x) + rng.uniform(4, 14), rng.uniform(18, 30), "#2a4070"))
for hx in (150, 420, 610, 880):
    for k in range(rng.randint(2, 3)):
        x = hx + k * 26
        base = mid(x) + 10
        o.append(f'<rect x="{x}" y="{base - 14}" width="20" height="14" fill="#3a3f66"/>')
        o.append(f'<path d="M{x - 3} {base - 13} L{x + 10} {base - 24} L{x + 23} {base - 13} Z" fill="#f4f8ff"/>')
        o.append(f'<rect x="{x + 4}" y="{base - 10}" width="5" height="5" fill="#ffd27a"/><rect x="{x + 12}" y="{base - 10}" width="5" height="5" fill="#ffd27a"/>')
# a little church on the hill
cx = 520
base = mid(cx) + 8
o.append(f'<rect x="{cx}" y="{base - 30}" width="34" height="30" fill="#3a3f66"/><rect x="{cx + 34}" y="{base - 52}" width="14" height="52" fill="#343a5e"/>')
o.append(f'<path d="M{cx - 3} {base - 29} L{cx + 17} {base - 44} L{cx + 37} {base - 29} Z" fill="#f4f8ff"/><path d="M{cx + 32} {base - 51} L{cx + 41} {base - 72} L{cx + 50} {base - 51} Z" fill="#f4f8ff"/>')
o.append(f'<rect x="{cx + 10}" y="{base - 22}" width="6" height="10" rx="3" fill="#ffd27a"/><rect x="{cx + 20}" y="{base - 22}" width="6" height="10" rx="3" fill="#ffd27a"/><circle cx="{cx + 41}" cy="{base - 40}" r="3.5" fill="#ffe8a8"/>')
# near snow field with drifts
near = lambda x: 560 - 18 * math.sin(x / 210 + 2) - 8 * math.sin(x / 77)
d = f"M-10 {H} L-10 {near(-10):.0f} " + " ".join(f"L{x} {near(x):.0f}" for x in range(0, W + 20, 10)) + f" L{W + 10} {H} Z"
o.append(f'<path d="{d}" fill="url(#near)"/>')
for x in range(0, W, 90):
    o.append(pine(x + rng.uniform(0, 60), near(x) + rng.uniform(20, 40), rng.uniform(44, 70), "#1a2c58"))
for _ in range(18):
    x, y = rng.uniform(0, W), rng.uniform(590, 640)
    o.append(f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rng.uniform(30, 70):.0f}" ry="3" fill="#a4b6dc" opacity="0.35"/>')
o.append('</svg>\n')
with open(OUT, "w") as f:
    f.write("\n".join(o))
