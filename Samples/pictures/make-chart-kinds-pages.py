#!/usr/bin/python3
"""Draws chart pages of three more kinds, each beside or over text with its
caption under it: a bar chart whose scale has a title set up the axis (turned
90 degrees) and whose bars' names are set slanting at 45 degrees; a pie with
the shares written inside its slices and the slices' names outside; and a
scatter of points with a framed key. They are scanned at 150, 200 and 300 dpi,
in grey and in colour, skewed, grainy and JPEG compressed.

The chart's own words are the chart's; the page words (NAME.words) are those
outside the charts, the caption among them. The files are as those of
make-picture-pages-2.py (whose page drawing this uses), so LAPicturesBench
FOLDER reads them.

Usage: make-chart-kinds-pages.py OUTPUT_FOLDER
"""

import importlib.machinery
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
pages2 = importlib.machinery.SourceFileLoader("pages2", os.path.join(HERE, "make-picture-pages-2.py")).load_module()
charts = importlib.machinery.SourceFileLoader("charts", os.path.join(HERE, "make-chart-pages.py")).load_module()

SANS = pages2.SANS


def turned_label(text, font, degrees):
    """A mask of the text turned counter-clockwise by degrees."""
    width = int(font.getlength(text)) + 4
    label = Image.new("L", (width, int(font.size * 1.3)), 0)
    ImageDraw.Draw(label).text((2, 0), text, font=font, fill=255)
    return label.rotate(degrees, expand=True, resample=Image.BICUBIC)


def paste_label(img, label, at):
    """Inks the mask into the image, its top left at `at`."""
    img.paste(Image.new("RGB", label.size, "black"), (int(at[0]), int(at[1])), label)


def plot(w, h, dpi, box, ticks, step):
    """A white image with two axes at the left and the foot of box (shares of w and h) and a scale at the left,
    a tick and its figure (tick * step) for each of ticks, four ticks over the axis's height."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    left, top, right, bottom = w * box[0], h * box[1], w * box[2], h * box[3]
    axis = max(1, dpi // 120)
    draw.line([left, bottom, right, bottom], fill="black", width=axis)
    draw.line([left, top, left, bottom], fill="black", width=axis)
    for i in ticks:
        y = bottom - (bottom - top) * i / 4
        draw.line([left - dpi * 0.04, y, left, y], fill="black", width=axis)
        label = str(step * i)
        draw.text((left - dpi * 0.08 - draw.textlength(label, font=font), y - dpi * 0.05), label, font=font,
                  fill="black")
    return img, draw, font, axis


def bar_chart(rng, w, h, dpi):
    """Bars over a scale at the left, the scale's title up the axis, each bar's name slanting under it."""
    img, draw, font, axis = plot(w, h, dpi, (0.17, 0.05, 0.97, 0.70), range(0, 5), 50)
    left, top, right, bottom = w * 0.17, h * 0.05, w * 0.97, h * 0.70
    # The scale's title up the axis, at the chart's left edge.
    title = turned_label("Tonnes", font, 90)
    paste_label(img, title, (w * 0.005, (top + bottom) / 2 - title.height / 2))
    names = ("Harbour", "Quarry", "Mill", "Forest", "Orchard", "Vineyard")
    step = (right - left) / len(names)
    for i, name in enumerate(names):
        x = left + step * i + step * 0.2
        value = rng.uniform(0.25, 0.95)
        draw.rectangle([x, bottom - (bottom - top) * value, x + step * 0.6, bottom], fill=(60 + 25 * i, 90, 160))
        # The name slants down to the left from under its bar.
        label = turned_label(name, font, 45)
        paste_label(img, label, (x + step * 0.45 - label.width, bottom + dpi * 0.05))
    return img


def pie_chart(w, h, dpi):
    """A pie of five slices, each slice's share written inside it and its name outside, by its edge."""
    return charts.pie_chart(w, h, dpi, (("hay", 36), ("turnips", 24), ("clover", 17), ("peas", 13), ("hemp", 10)),
                            ((235, 200, 120), (150, 200, 230), (190, 225, 160), (240, 170, 150), (210, 190, 230)),
                            inside=True, size=7.5)


def scatter(rng, w, h, dpi):
    """Two sets of points over axes with a scale on each, and a framed key of the two marks at the top left."""
    img, draw, font, axis = plot(w, h, dpi, (0.11, 0.05, 0.92, 0.84), range(1, 5), 10)
    left, top, right, bottom = w * 0.11, h * 0.05, w * 0.92, h * 0.84
    for i in range(6):
        x = left + (right - left) * i / 5
        draw.line([x, bottom, x, bottom + dpi * 0.04], fill="black", width=axis)
        label = str(200 * i)
        draw.text((x - draw.textlength(label, font=font) / 2, bottom + dpi * 0.06), label, font=font, fill="black")
    r = dpi * 0.025
    marks = (("ewes", (200, 60, 50)), ("rams", (40, 90, 190)))
    for k, (_, colour) in enumerate(marks):
        for _ in range(28):
            u = rng.uniform(0.1, 0.95)
            v = min(0.95, max(0.05, u * (0.8 - 0.3 * k) + rng.uniform(-0.12, 0.12)))
            x, y = left + (right - left) * u, bottom - (bottom - top) * v
            if k == 0:
                draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
            else:
                draw.rectangle([x - r, y - r, x + r, y + r], fill=colour)
    kx, ky = left + dpi * 0.15, top + dpi * 0.08
    draw.rectangle([kx, ky, kx + dpi * 0.75, ky + dpi * 0.42], outline="black", width=axis, fill="white")
    for k, (name, colour) in enumerate(marks):
        y = ky + dpi * 0.1 + k * dpi * 0.16
        if k == 0:
            draw.ellipse([kx + dpi * 0.08, y - r + dpi * 0.03, kx + dpi * 0.08 + 2 * r, y + r + dpi * 0.03],
                         fill=colour)
        else:
            draw.rectangle([kx + dpi * 0.08, y - r + dpi * 0.03, kx + dpi * 0.08 + 2 * r, y + r + dpi * 0.03],
                           fill=colour)
        draw.text((kx + dpi * 0.22, y - dpi * 0.03), name, font=font, fill="black")
    return img


def greyed(page):
    page.img = page.img.convert("L").convert("RGB")


def build_pages():
    pages = []
    # A bar chart beside a column, in grey at 200 dpi and in colour at 300 dpi, turned each way.
    for dpi, grey, seed, skew in ((200, True, 301, 0.7), (300, False, 302, -0.6)):
        p = pages2.Page("bars-slanted-%s-%d" % ("grey" if grey else "colour", dpi), dpi, seed)
        p.title(0.9, 0.7, "What the valley sent down")
        p.column(0.9, 1.3, 3.1, 10.8)
        p.picture(bar_chart(p.rng, p.px(3.2), p.px(2.6), dpi), 4.2, 1.4)
        p.caption(4.2, 4.2, 3.1, "Figure 3. Loads sent from each place in the year.")
        p.column(4.2, 4.8, 3.1, 10.8)
        if grey:
            greyed(p)
        p.scanned(blur=0.6, specks=30, jpeg=75, skew=skew, grain=5)
        pages.append(p)

    # A pie with shares inside and names outside, across the page in colour at 300 dpi.
    p = pages2.Page("pie-inside-colour-300", 300, 303)
    p.title(0.9, 0.7, "How the meadows were sown")
    p.column(0.9, 1.3, 6.5, 3.4)
    p.picture(pie_chart(p.px(4.6), p.px(3.0), 300), 1.8, 3.6)
    p.caption(1.8, 6.75, 4.6, "Figure 4. Meadows by crop, in the year of the survey.")
    p.column(0.9, 7.3, 6.5, 10.8)
    p.scanned(blur=0.6, specks=30, jpeg=70, skew=0.5, grain=5)
    pages.append(p)

    # A scatter with a key beside a column, in colour at 150 dpi.
    p = pages2.Page("scatter-key-colour-150", 150, 304)
    p.title(0.9, 0.7, "Weight against height of the flock")
    p.column(0.9, 1.3, 3.1, 10.8)
    p.picture(scatter(p.rng, p.px(3.2), p.px(2.5), 150), 4.2, 1.4)
    p.caption(4.2, 4.1, 3.1, "Figure 5. Each animal of the flock weighed in spring.")
    p.column(4.2, 4.7, 3.1, 10.8)
    p.scanned(blur=0.5, specks=20, jpeg=70, skew=-0.8, grain=5)
    pages.append(p)
    return pages


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    pages2.build_pages = build_pages
    pages2.main()
