#!/usr/bin/python3
"""Draws pages of scatter charts and heat maps, beside or over text columns,
each with its caption under it: scatters of dots without a frame, sparse
points, with axis lines and without, with an unframed key; heat maps of a
grid of shaded cells with a colour bar (the scale strip beside or under the
map) and the bar's figures. They are scanned at 150, 200 and 300 dpi, in grey
and in colour, slightly skewed, grainy, specked and JPEG compressed.

The chart's own words are the chart's; the page words (NAME.words) are those
outside the charts, the caption among them. The files are as those of
make-picture-pages-2.py (whose page drawing this uses), so LAPicturesBench
FOLDER reads them.

Usage: make-scatter-heat-pages.py OUTPUT_FOLDER
"""

import importlib.machinery
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
pages2 = importlib.machinery.SourceFileLoader("pages2", os.path.join(HERE, "make-picture-pages-2.py")).load_module()

SANS = pages2.SANS


def scatter(rng, w, h, dpi, points, axes, key, colours=((200, 60, 50), (40, 90, 190))):
    """Dots of two sets spread over the image; axis lines with a few figures when axes, and an unframed key of
    the two sets at the top right when key."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    left, top, right, bottom = w * 0.10, h * 0.04, w * 0.96, h * 0.86
    line = max(1, dpi // 120)
    if axes:
        draw.line([left, bottom, right, bottom], fill="black", width=line)
        draw.line([left, top, left, bottom], fill="black", width=line)
        for i in range(5):
            x = left + (right - left) * i / 4
            label = str(25 * i)
            draw.text((x - draw.textlength(label, font=font) / 2, bottom + dpi * 0.04), label, font=font,
                      fill="black")
            y = bottom - (bottom - top) * i / 4
            label = str(5 * i)
            draw.text((left - dpi * 0.06 - draw.textlength(label, font=font), y - dpi * 0.05), label, font=font,
                      fill="black")
    r = dpi * 0.022
    for k, colour in enumerate(colours):
        for _ in range(points):
            u = rng.uniform(0.06, 0.94)
            v = min(0.94, max(0.06, 0.2 + u * (0.6 - 0.4 * k) + rng.uniform(-0.15, 0.15)))
            x, y = left + (right - left) * u, bottom - (bottom - top) * v
            draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
    if key:
        for k, (name, colour) in enumerate(zip(("north", "south"), colours)):
            x, y = right - dpi * 0.75, top + dpi * 0.05 + k * dpi * 0.14
            draw.ellipse([x, y, x + 2 * r, y + 2 * r], fill=colour)
            draw.text((x + dpi * 0.1, y - dpi * 0.03), name, font=font, fill="black")
    return img


def shade(value, grey):
    """A cell's colour for a value from 0 to 1: dark to light grey, or blue through yellow to red."""
    if grey:
        g = int(235 - 200 * value)
        return (g, g, g)
    stops = ((40, 60, 170), (90, 180, 200), (240, 220, 90), (200, 50, 40))
    t = value * (len(stops) - 1)
    i = min(int(t), len(stops) - 2)
    f = t - i
    return tuple(int(a + (b - a) * f) for a, b in zip(stops[i], stops[i + 1]))


def heat_map(rng, w, h, dpi, grey, bar_under):
    """A grid of shaded cells, names of its rows at the left, and a colour bar with its figures at the right of
    the map (or under it when bar_under)."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    rows, cols = 6, 9
    gap = dpi * 0.12
    bar = dpi * 0.14
    figures = max(draw.textlength(str(v), font=font) for v in (0, 50, 100))
    left = w * 0.14
    if bar_under:
        right, bottom = w * 0.98, h - gap - bar - dpi * 0.16
    else:
        right, bottom = w - gap - bar - dpi * 0.06 - figures - 2, h * 0.98
    top = h * 0.02
    cw, ch = (right - left) / cols, (bottom - top) / rows
    for r in range(rows):
        for c in range(cols):
            value = min(1.0, max(0.0, 0.5 + 0.4 * math.sin(r * 0.9 + c * 0.5) + rng.uniform(-0.15, 0.15)))
            draw.rectangle([left + c * cw, top + r * ch, left + (c + 1) * cw, top + (r + 1) * ch],
                           fill=shade(value, grey))
        label = "row %d" % (r + 1)
        draw.text((left - dpi * 0.05 - draw.textlength(label, font=font), top + r * ch + ch / 2 - dpi * 0.05), label,
                  font=font, fill="black")
    # The colour bar: a strip shaded from 0 to 1, its figures at its ends and middle.
    steps = 40
    if bar_under:
        x0, y0, x1 = left, bottom + gap, right
        for s in range(steps):
            draw.rectangle([x0 + (x1 - x0) * s / steps, y0, x0 + (x1 - x0) * (s + 1) / steps, y0 + bar],
                           fill=shade(s / (steps - 1), grey))
        for v in (0, 50, 100):
            x = x0 + (x1 - x0) * v / 100
            label = str(v)
            draw.text((min(x1 - draw.textlength(label, font=font), max(x0, x - draw.textlength(label, font=font) / 2)),
                       y0 + bar + dpi * 0.02), label, font=font, fill="black")
    else:
        x0, y0, y1 = right + gap, top, bottom
        for s in range(steps):
            draw.rectangle([x0, y1 - (y1 - y0) * (s + 1) / steps, x0 + bar, y1 - (y1 - y0) * s / steps],
                           fill=shade(s / (steps - 1), grey))
        for v in (0, 50, 100):
            y = y1 - (y1 - y0) * v / 100
            y = min(y1 - dpi * 0.1, max(y0, y - dpi * 0.05))
            draw.text((x0 + bar + dpi * 0.06, y), str(v), font=font, fill="black")
    return img


def greyed(page):
    page.img = page.img.convert("L").convert("RGB")


def beside(name, dpi, seed, heading, chart, caption, grey, skew):
    """A chart at the top of the right column, its caption under it, text in the left column and under it."""
    p = pages2.Page(name, dpi, seed)
    p.title(0.9, 0.7, heading)
    p.column(0.9, 1.3, 3.1, 10.8)
    img = chart(p, p.px(3.2), p.px(2.5))
    p.picture(img, 4.2, 1.4)
    p.caption(4.2, 1.4 + img.height / dpi + 0.2, 3.1, caption)
    p.column(4.2, 1.4 + img.height / dpi + 0.8, 3.1, 10.8)
    if grey:
        greyed(p)
    p.scanned(blur=0.5, specks=25, jpeg=72, skew=skew, grain=5)
    return p


def across(name, dpi, seed, heading, chart, caption, grey, skew):
    """Two text columns above, a chart across both, its caption under it, two text columns below."""
    p = pages2.Page(name, dpi, seed)
    p.title(0.9, 0.7, heading)
    p.column(0.9, 1.3, 3.1, 3.6)
    p.column(4.3, 1.3, 3.1, 3.6)
    img = chart(p, p.px(5.0), p.px(3.0))
    p.picture(img, 1.6, 3.8)
    p.caption(1.6, 3.8 + img.height / dpi + 0.2, 5.0, caption)
    p.column(0.9, 3.8 + img.height / dpi + 0.7, 3.1, 10.8)
    p.column(4.3, 3.8 + img.height / dpi + 0.7, 3.1, 10.8)
    if grey:
        greyed(p)
    p.scanned(blur=0.6, specks=30, jpeg=68, skew=skew, grain=6)
    return p


def build_pages():
    return [
        beside("scatter-bare-colour-150", 150, 401, "Rain against the height of the farms",
               lambda p, w, h: scatter(p.rng, w, h, p.dpi, 30, axes=False, key=True),
               "Figure 1. Each farm of the two dales, by its height.", False, -0.7),
        beside("scatter-axes-grey-200", 200, 402, "Milk against the age of the herd",
               lambda p, w, h: scatter(p.rng, w, h, p.dpi, 10, axes=True, key=False),
               "Figure 2. Few herds were counted in the wet year.", True, 0.6),
        across("scatter-sparse-colour-300", 300, 403, "Where the wells were dug",
               lambda p, w, h: scatter(p.rng, w, h, p.dpi, 7, axes=False, key=True),
               "Figure 3. The wells of both banks, as the survey found them.", False, 0.4),
        beside("heat-side-colour-200", 200, 404, "Frost in the hollows by the month",
               lambda p, w, h: heat_map(p.rng, w, h, p.dpi, grey=False, bar_under=False),
               "Figure 4. Nights of frost in each hollow, month by month.", False, -0.5),
        across("heat-under-grey-300", 300, 405, "Sheep on the commons by the week",
               lambda p, w, h: heat_map(p.rng, w, h, p.dpi, grey=True, bar_under=True),
               "Figure 5. Sheep grazed on each common, week by week.", True, 0.5),
        beside("heat-side-grey-150", 150, 406, "Hay cut in each meadow",
               lambda p, w, h: heat_map(p.rng, w, h, p.dpi, grey=True, bar_under=False),
               "Figure 6. Loads of hay cut in each meadow by the week.", True, 0.8),
    ]


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    pages2.build_pages = build_pages
    pages2.main()
