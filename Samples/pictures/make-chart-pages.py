#!/usr/bin/python3
"""Draws a set of chart pages: a line chart with a scale, years, axis titles
and a legend of swatches, and a pie chart with its labels around it, each
beside a text column with its caption under it; each chart once in grey at
150 dpi and once in colour at 300 dpi, skewed, grainy and JPEG compressed.

The chart's own words (scale, years, legend, labels) are the chart's; the page
words (NAME.words) are those outside the charts, the caption among them. The
files are as those of make-picture-pages-2.py (whose page drawing this uses),
so LAPicturesBench FOLDER reads them.

Usage: make-chart-pages.py OUTPUT_FOLDER
"""

import importlib.machinery
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
pages2 = importlib.machinery.SourceFileLoader("pages2", os.path.join(HERE, "make-picture-pages-2.py")).load_module()

SANS = pages2.SANS
SERIES = (("wool", (40, 40, 40)), ("grain", (40, 110, 200)), ("salt", (200, 90, 30)))


def line_chart(rng, w, h, dpi):
    """Three series over axes with a scale at the left, a year under each tick, a title on each axis and a
    legend of swatches at the top right."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    left, top, right, bottom = w * 0.14, h * 0.06, w * 0.74, h * 0.78
    axis = pages2.axes(draw, font, (left, top, right, bottom), dpi, range(1900, 2001, 20))
    for i in range(5):
        y = bottom - (bottom - top) * i / 4
        draw.line([left - dpi * 0.04, y, left, y], fill="black", width=axis)
        label = str(25 * i)
        draw.text((left - dpi * 0.08 - draw.textlength(label, font=font), y - dpi * 0.05), label, font=font,
                  fill="black")
    draw.text(((left + right) / 2 - dpi * 0.2, bottom + dpi * 0.24), "year", font=font, fill="black")
    title = Image.new("RGB", (int(dpi * 0.6), int(dpi * 0.14)), "white")
    ImageDraw.Draw(title).text((0, 0), "tonnes", font=font, fill="black")
    img.paste(title.rotate(90, expand=True), (int(w * 0.005), int((top + bottom) / 2 - dpi * 0.3)))
    for series, (name, colour) in enumerate(SERIES):
        level = rng.uniform(0.3, 0.7)
        points = []
        for i in range(21):
            level = min(0.95, max(0.05, level + rng.uniform(-0.1, 0.1)))
            points.append((left + (right - left) * i / 20, top + (bottom - top) * level))
        draw.line(points, fill=colour, width=max(2, dpi // 90))
        y = top + dpi * 0.05 + series * dpi * 0.2
        draw.line([w * 0.78, y + dpi * 0.05, w * 0.78 + dpi * 0.22, y + dpi * 0.05], fill=colour,
                  width=max(2, dpi // 60))
        draw.text((w * 0.78 + dpi * 0.3, y - dpi * 0.01), name, font=font, fill="black")
    return img


def pie_chart(w, h, dpi, shares=(("barley", 31), ("rye", 24), ("oats", 19), ("beans", 15), ("flax", 11)),
              colours=((205, 70, 60), (70, 120, 200), (240, 180, 50), (90, 170, 90), (150, 90, 170)),
              inside=False, size=7):
    """A pie of slices, each slice's name and share written outside it, by its edge; inside, the share is
    written inside the slice and the name alone outside."""
    import math
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(size * dpi / 72))
    radius = min(w * 0.26, h * (0.38 if inside else 0.36))
    cx, cy = w / 2, h / 2
    start = -90.0
    for (name, share), colour in zip(shares, colours):
        end = start + 360 * share / 100
        draw.pieslice([cx - radius, cy - radius, cx + radius, cy + radius], start, end, fill=colour,
                      outline="white", width=max(1, dpi // 100))
        middle = math.radians((start + end) / 2)
        label = name if inside else "%s %d%%" % (name, share)
        if inside:
            figure = "%d%%" % share
            fw = draw.textlength(figure, font=font)
            draw.text((cx + radius * 0.62 * math.cos(middle) - fw / 2,
                       cy + radius * 0.62 * math.sin(middle) - dpi * 0.06), figure, font=font, fill="black")
        width = draw.textlength(label, font=font)
        reach = dpi * (0.1 if inside else 0.12)
        x = cx + (radius + reach) * math.cos(middle)
        y = cy + (radius + reach) * math.sin(middle) - dpi * 0.05
        draw.text((x - width if math.cos(middle) < 0 else x, y), label, font=font, fill="black")
        start = end
    return img


def greyed(page):
    page.img = page.img.convert("L").convert("RGB")


def build_pages():
    pages = []
    for dpi, grey, seed in ((150, True, 201), (300, False, 202)):
        kind = "grey-150" if grey else "colour-300"
        p = pages2.Page("line-legend-" + kind, dpi, seed)
        p.title(0.9, 0.7, "Loads carried over the pass")
        p.column(0.9, 1.3, 3.1, 10.8)
        p.picture(line_chart(p.rng, p.px(3.2), p.px(2.4), dpi), 4.2, 1.4)
        p.caption(4.2, 4.0, 3.1, "Figure 1. Tonnes of wool, grain and salt by year.")
        p.column(4.2, 4.6, 3.1, 10.8)
        if grey:
            greyed(p)
        p.scanned(blur=0.6, specks=30, jpeg=75, skew=0.8 if grey else -0.7, grain=5)
        pages.append(p)

        p = pages2.Page("pie-labels-" + kind, dpi, seed + 10)
        p.title(0.9, 0.7, "What the fields grew")
        p.column(0.9, 1.3, 6.5, 3.4)
        p.picture(pie_chart(p.px(4.6), p.px(3.0), dpi), 1.8, 3.6)
        p.caption(1.8, 6.75, 4.6, "Figure 2. Fields by crop, in the year of the survey.")
        p.column(0.9, 7.3, 6.5, 10.8)
        if grey:
            greyed(p)
        p.scanned(blur=0.6, specks=30, jpeg=75, skew=-0.9 if grey else 0.6, grain=5)
        pages.append(p)
    return pages


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    pages2.build_pages = build_pages
    pages2.main()
