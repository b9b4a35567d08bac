#!/usr/bin/env python3
"""Writes art/sleighdrop/house1..4.svg from one template, so that every house
keeps the same chimney: its opening spans x 195..278 at y 16 from the
picture's top-left, where the game tests for a present."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sleighdrop")
W, H = 340, 400

VARIANTS = [
    dict(n=1, wall=("#c23a36", "#8a1f24"), plank="#7a1820", roof=("#4a4f66", "#2c3044"), door="#2f7a46", trim="#f6efe0", style="planks"),
    dict(n=2, wall=("#4f7cc4", "#2f528e"), plank="#274578", roof=("#b8323a", "#7a1a22"), door="#8a4a22", trim="#ffffff", style="planks"),
    dict(n=3, wall=("#c98a4a", "#96582a"), plank="#7a4418", roof=("#7a4418", "#5a2e0e"), door="#e8283a", trim="#ffffff", style="ginger"),
    dict(n=4, wall=("#e6d2a8", "#b8a078"), plank="#a08a62", roof=("#2f6a4a", "#1c4630"), door="#8a1f24", trim="#f4f6ff", style="stone"),
]


def window(x, y, w, h, frame):
    return (f'<rect x="{x - 6}" y="{y - 6}" width="{w + 12}" height="{h + 12}" rx="6" fill="#ffb040" opacity="0.35"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="3" fill="url(#lit)" stroke="{frame}" stroke-width="4"/>'
            f'<path d="M{x + w / 2} {y} V{y + h} M{x} {y + h / 2} H{x + w}" stroke="{frame}" stroke-width="3"/>'
            f'<path d="M{x - 4} {y + h + 2} H{x + w + 4}" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>')


def snow_cap():
    """Snow along the roof's upper edge, scalloped where it hangs down."""
    import math
    outer = [(-4, 190), (170, 22), (344, 190)]
    d = "M-4 190 L170 22 L344 190"
    # back along the right slope, then the left, 12..30 px below the edge
    pts = []
    for i in range(0, 21):
        t = i / 20.0
        x = 344 - t * 174
        y = 190 - t * 168
        depth = 20 + 10 * math.sin(i * 1.9) + (8 if i % 3 == 0 else 0)
        pts.append((x, y + depth))
    for i in range(1, 21):
        t = i / 20.0
        x = 170 - t * 174
        y = 22 + t * 168
        depth = 20 + 10 * math.sin(i * 2.3 + 1) + (8 if i % 3 == 1 else 0)
        pts.append((x, y + depth))
    for (x1, y1), (x2, y2) in zip(pts, pts[1:]):
        d += f" Q{(x1 + x2) / 2:.0f} {max(y1, y2) + 6:.0f} {x2:.0f} {y2:.0f}"
    d += " Z"
    return f'<path d="{d}" fill="url(#snow)" stroke="#b8c8e4" stroke-width="1.5"/>'


def house(v):
    wl, wd = v["wall"]
    rl, rd = v["roof"]
    trim = v["trim"]
    o = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
         f'<!-- House {v["n"]}: the chimney\'s opening spans x 195..278 at y 16; the bottom runs 400 px down so the house always reaches the window\'s lower edge. -->',
         '<defs>',
         f'<linearGradient id="wall" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{wl}"/><stop offset="1" stop-color="{wd}"/></linearGradient>',
         f'<linearGradient id="roof" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="{rl}"/><stop offset="1" stop-color="{rd}"/></linearGradient>',
         '<linearGradient id="lit" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff2b0"/><stop offset="1" stop-color="#ffb347"/></linearGradient>',
         '<linearGradient id="brick" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#8e3a2a"/><stop offset="0.5" stop-color="#b5523a"/><stop offset="1" stop-color="#7a2e20"/></linearGradient>',
         '<linearGradient id="snow" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#d6e2f6"/></linearGradient>',
         '</defs>']
    # chimney behind the roof: body, brick lines, cap; the opening is the dark slot at y 14..19
    o.append('<rect x="205" y="20" width="63" height="130" fill="url(#brick)" stroke="#3a140c" stroke-width="3"/>')
    for i, y in enumerate(range(34, 140, 12)):
        o.append(f'<path d="M205 {y} H268" stroke="#5a1e14" stroke-width="1.5"/>')
        xs = (226, 247) if i % 2 == 0 else (215, 236, 257)
        o.append("".join(f'<path d="M{x} {y} V{y + 12}" stroke="#5a1e14" stroke-width="1.5"/>' for x in xs))
    o.append('<rect x="195" y="14" width="83" height="14" rx="3" fill="#6a2a1e" stroke="#3a140c" stroke-width="3"/>')
    o.append('<rect x="202" y="12" width="69" height="7" rx="2" fill="#1a0c08"/>')
    o.append('<path d="M193 15 Q196 6 206 9 Q214 4 220 11 L212 15 Z" fill="url(#snow)"/>')
    o.append('<path d="M262 12 Q268 5 276 9 Q282 12 280 17 L268 15 Z" fill="url(#snow)"/>')
    # walls
    o.append('<rect x="24" y="170" width="292" height="240" fill="url(#wall)" stroke="#2a1420" stroke-width="3"/>')
    if v["style"] == "planks":
        for y in range(188, 400, 18):
            o.append(f'<path d="M26 {y} H314" stroke="{v["plank"]}" stroke-width="2" opacity="0.6"/>')
    elif v["style"] == "stone":
        for r, y in enumerate(range(186, 400, 22)):
            off = 0 if r % 2 == 0 else 24
            o.append(f'<path d="M26 {y} H314" stroke="{v["plank"]}" stroke-width="2" opacity="0.7"/>')
            o.append("".join(f'<path d="M{x} {y - 22} V{y}" stroke="{v["plank"]}" stroke-width="2" opacity="0.7"/>' for x in range(50 + off, 314, 48)))
    else:  # gingerbread: icing squiggles and candy buttons
        for y in (230, 330):
            d = f"M26 {y}" + "".join(f" q9 12 18 0" for _ in range(16))
            o.append(f'<path d="{d}" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round"/>')
        for x, y, c in [(60, 300, "#e8283a"), (150, 290, "#2fa84f"), (280, 300, "#ffd23a"), (110, 360, "#6ab8ff"), (240, 365, "#e8283a")]:
            o.append(f'<circle cx="{x}" cy="{y}" r="8" fill="{c}" stroke="#ffffff" stroke-width="3"/>')
    # roof with overhang, snow blanket and icicles
    o.append('<path d="M20 212 L170 70 L320 212 Z" fill="url(#wall)" stroke="#2a1420" stroke-width="2"/>')
    o.append('<path d="M20 212 L170 70 L320 212 Z" fill="#000000" opacity="0.12"/>')
    o.append('<path d="M0 192 L170 28 L340 192 L316 208 L170 76 L24 208 Z" fill="url(#roof)" stroke="#1e1a2a" stroke-width="3" stroke-linejoin="round"/>')
    for k in range(1, 4):  # shingle rows
        o.append(f'<path d="M{8 * k} {192 + 5 * k} L170 {28 + 16 * k} L{340 - 8 * k} {192 + 5 * k}" fill="none" stroke="{rd}" stroke-width="2" opacity="0.8"/>')
    o.append(snow_cap())
    for x in (40, 75, 118, 222, 258, 300):
        o.append(f'<path d="M{x - 5} {205 - 0.09 * abs(170 - x):.0f} l5 {14 + x % 9} l5 -{14 + x % 9} Z" fill="#e4f2ff" stroke="#9ec4e8" stroke-width="1"/>')
    # gable window
    o.append(f'<circle cx="170" cy="136" r="20" fill="url(#lit)" stroke="{trim}" stroke-width="5"/>')
    o.append(f'<path d="M170 116 V156 M150 136 H190" stroke="{trim}" stroke-width="3"/>')
    # string of lights along the eaves
    lights = ["#ff4a4a", "#ffd23a", "#4adf6a", "#5ab4ff"]
    o.append('<path d="M24 200 Q47 214 70 200 Q93 214 116 200 Q139 214 162 200 Q185 214 208 200 Q231 214 254 200 Q277 214 300 200 Q308 206 316 200" fill="none" stroke="#1c2a1c" stroke-width="2"/>')
    for i, x in enumerate(range(36, 316, 23)):
        y = 200 + 7 * abs(((x - 24) % 46) - 23) / 23.0
        y = 207 - y + 200
        o.append(f'<circle cx="{x}" cy="{y:.0f}" r="6" fill="{lights[i % 4]}" opacity="0.35"/><circle cx="{x}" cy="{y:.0f}" r="3.5" fill="{lights[i % 4]}"/>')
    # windows and door
    o.append(window(52, 240, 62, 58, trim))
    o.append(window(226, 240, 62, 58, trim))
    o.append(f'<path d="M140 400 V290 Q170 256 200 290 V400 Z" fill="{v["door"]}" stroke="#2a1420" stroke-width="3"/>')
    o.append(f'<path d="M148 400 V294 Q170 268 192 294 V400" fill="none" stroke="{trim}" stroke-width="2" opacity="0.5"/>')
    o.append('<circle cx="190" cy="345" r="4" fill="#ffd23a"/>')
    # wreath on the door
    o.append('<circle cx="170" cy="306" r="15" fill="none" stroke="#1f6a34" stroke-width="9"/>')
    o.append('<circle cx="170" cy="306" r="15" fill="none" stroke="#3fae5a" stroke-width="3" stroke-dasharray="4 5"/>')
    o.append('<circle cx="160" cy="296" r="2.5" fill="#e8283a"/><circle cx="181" cy="301" r="2.5" fill="#e8283a"/><circle cx="166" cy="319" r="2.5" fill="#e8283a"/>')
    o.append('<path d="M164 322 L170 316 L176 322 L172 330 M168 330 L164 322" fill="#e8283a" stroke="#b01a28" stroke-width="1.5"/>')
    # lit door step and snow bank at the foot
    o.append('<path d="M0 372 Q40 356 80 366 Q120 358 140 372 L140 400 L0 400 Z" fill="url(#snow)"/>')
    o.append('<path d="M200 372 Q240 358 280 368 Q316 356 340 370 L340 400 L200 400 Z" fill="url(#snow)"/>')
    o.append('<path d="M130 400 Q170 384 210 400 Z" fill="#ffe6a8" opacity="0.8"/>')
    o.append('</svg>\n')
    return "\n".join(o)


if __name__ == "__main__":
    for v in VARIANTS:
        with open(os.path.join(OUT, "house%d.svg" % v["n"]), "w") as f:
            f.write(house(v))
