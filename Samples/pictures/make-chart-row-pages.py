#!/usr/bin/python3
"""Draws pages with a row of two or three framed charts (bars, lines, points)
over two columns of text, as a report sets its figures: each plot in a frame,
the figures of its scales outside the frame, a title on each axis, a framed
key of its series inside the plot, and its caption set apart under it. The
pages are scanned in grey and in black and white at 150, 200 and 300 dpi,
slightly skewed, grainy and JPEG compressed.

For each page NAME.pdf, NAME.png, NAME.words and the truth.tsv lines are as
those of make-picture-pages-2.py (whose page drawing this uses), so
LAPicturesBench FOLDER reads them; a chart's box is its ink with its labels,
the caption outside it. Each page is also written straightened, as the
conversion hands it to the layout once it has made the lines level: the page
turned back by its skew, in grey, as NAME-straightened.png (its pictures' boxes in
NAME-straightened.truth, a line left top right bottom each). The layout
sample two-framed-charts-with-keys-over-two-columns-turned-and-straightened-
200-dpi-black-and-white-scan.png is chart-row-two-bw-200-straightened.png; the
sample three-framed-charts-with-keys-over-two-columns-head-of-a-page-turned-and-
straightened-300-dpi-scan.png is the head (the top 1700 rows) of
chart-row-three-grey-300-straightened.png.

Usage: make-chart-row-pages.py OUTPUT_FOLDER
"""

import importlib.machinery
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
pages2 = importlib.machinery.SourceFileLoader("pages2", os.path.join(HERE, "make-picture-pages-2.py")).load_module()
kinds = importlib.machinery.SourceFileLoader("kinds", os.path.join(HERE, "make-chart-kinds-pages.py")).load_module()

SANS = pages2.SANS
# The plot's frame within the chart, as shares of its width and height: room at the
# left for the scale's figures and title, under the foot for the categories and title.
FRAME = (0.22, 0.04, 0.97, 0.72)
SERIES = ("north", "south")


def framed_plot(w, h, dpi, y_title, x_title, y_figures):
    """A white chart image with the plot's frame, the scale's figures beside its left side and its title up the
    left edge, the foot's title centred under the figures of the foot. Returns the image, its drawing, the
    frame and the font."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    left, top, right, bottom = w * FRAME[0], h * FRAME[1], w * FRAME[2], h * FRAME[3]
    line = max(1, dpi // 110)
    draw.rectangle([left, top, right, bottom], outline="black", width=line)
    for i, figure in enumerate(y_figures):
        y = bottom - (bottom - top) * (i + 0.5) / len(y_figures)
        draw.line([left - dpi * 0.04, y, left, y], fill="black", width=line)
        draw.text((left - dpi * 0.07 - draw.textlength(figure, font=font), y - font.size * 0.6), figure, font=font,
                  fill="black")
    title = kinds.turned_label(y_title, font, 90)
    kinds.paste_label(img, title, (w * 0.005, (top + bottom) / 2 - title.height / 2))
    draw.text(((left + right) / 2 - draw.textlength(x_title, font=font) / 2, bottom + dpi * 0.09 + font.size * 1.2),
              x_title, font=font, fill="black")
    return img, draw, (left, top, right, bottom), font


def foot_figures(draw, font, frame, dpi, figures):
    """A tick and a figure under the frame's foot for each of figures, spread evenly."""
    left, top, right, bottom = frame
    for i, figure in enumerate(figures):
        x = left + (right - left) * (i + 0.5) / len(figures)
        draw.line([x, bottom, x, bottom + dpi * 0.04], fill="black", width=max(1, dpi // 110))
        draw.text((x - draw.textlength(figure, font=font) / 2, bottom + dpi * 0.05), figure, font=font, fill="black")


def key(draw, font, frame, dpi, marks):
    """A framed key at the plot's top right: for each series its mark (drawn by marks[i](x, y)) and its name."""
    left, top, right, bottom = frame
    width = dpi * 0.18 + max(draw.textlength(name, font=font) for name in SERIES) + dpi * 0.06
    kx, ky = right - width - dpi * 0.06, top + dpi * 0.06
    pitch = font.size * 1.3
    draw.rectangle([kx, ky, kx + width, ky + pitch * len(SERIES) + dpi * 0.04], outline="black",
                   width=max(1, dpi // 150), fill="white")
    for i, name in enumerate(SERIES):
        y = ky + dpi * 0.02 + pitch * i
        marks[i](kx + dpi * 0.09, y + pitch / 2)
        draw.text((kx + dpi * 0.17, y), name, font=font, fill="black")


def bar_chart(rng, w, h, dpi):
    """Two series of bars by month, the scale in tonnes."""
    img, draw, frame, font = framed_plot(w, h, dpi, "Tonnes", "Month", ("0", "20", "40", "60"))
    left, top, right, bottom = frame
    months = ("Jan", "Feb", "Mar", "Apr")
    foot_figures(draw, font, frame, dpi, months)
    fills = ((70, 70, 70), (170, 170, 170))
    step = (right - left) / len(months)
    # Each bar's edge is drawn, so that the pale series stays on a black-and-white scan.
    edge = max(1, dpi // 150)
    for i in range(len(months)):
        for k, fill in enumerate(fills):
            x = left + step * i + step * (0.15 + 0.35 * k)
            value = rng.uniform(0.2, 0.55)
            draw.rectangle([x, bottom - (bottom - top) * value, x + step * 0.32, bottom], fill=fill, outline="black",
                           width=edge)
    side = dpi * 0.07
    key(draw, font, frame, dpi, [lambda x, y, f=fill: draw.rectangle([x - side, y - side / 2, x + side, y + side / 2],
                                                                     fill=f, outline="black", width=edge)
                                 for fill in fills])
    return img


def line_chart(rng, w, h, dpi):
    """Two series of points joined by lines, one solid, one of dots, by year."""
    img, draw, frame, font = framed_plot(w, h, dpi, "Fares", "Year", ("10", "20", "30"))
    left, top, right, bottom = frame
    years = ("1990", "2000", "2010")
    foot_figures(draw, font, frame, dpi, years)
    width = max(2, dpi // 75)
    r = dpi * 0.025
    for k in range(2):
        points = []
        for i in range(7):
            x = left + (right - left) * (0.06 + 0.88 * i / 6)
            y = bottom - (bottom - top) * (rng.uniform(0.1, 0.5) if k == 0 else rng.uniform(0.05, 0.35))
            points.append((x, y))
        if k == 0:
            draw.line(points, fill="black", width=width)
        for x, y in points:
            if k == 0:
                draw.ellipse([x - r, y - r, x + r, y + r], fill="black")
            else:
                draw.rectangle([x - r, y - r, x + r, y + r], outline="black", width=max(1, dpi // 150))
    key(draw, font, frame, dpi, [
        lambda x, y: (draw.line([x - dpi * 0.07, y, x + dpi * 0.07, y], fill="black", width=width),
                      draw.ellipse([x - r, y - r, x + r, y + r], fill="black")),
        lambda x, y: draw.rectangle([x - r, y - r, x + r, y + r], outline="black", width=max(1, dpi // 150))])
    return img


def scatter(rng, w, h, dpi):
    """Two sets of points, discs and rings, of delay against wind."""
    img, draw, frame, font = framed_plot(w, h, dpi, "Delay (min)", "Wind (knots)", ("0", "5", "10"))
    left, top, right, bottom = frame
    foot_figures(draw, font, frame, dpi, ("0", "25", "50"))
    r = dpi * 0.022
    for k in range(2):
        for _ in range(22):
            u = rng.uniform(0.05, 0.6)
            v = min(0.6, max(0.05, u * (0.9 - 0.4 * k) + rng.uniform(-0.1, 0.1)))
            x, y = left + (right - left) * u, bottom - (bottom - top) * v
            if k == 0:
                draw.ellipse([x - r, y - r, x + r, y + r], fill="black")
            else:
                draw.ellipse([x - r, y - r, x + r, y + r], outline="black", width=max(1, dpi // 150))
    key(draw, font, frame, dpi, [
        lambda x, y: draw.ellipse([x - r, y - r, x + r, y + r], fill="black"),
        lambda x, y: draw.ellipse([x - r, y - r, x + r, y + r], outline="black", width=max(1, dpi // 150))])
    return img


CHARTS = {"bars": (bar_chart, "Tonnes landed each month."), "lines": (line_chart, "Fares over the years."),
          "points": (scatter, "Delays against the wind.")}
# Below this a pixel is ink on a black-and-white scan.
INK = 150


def page(name, dpi, seed, charts, black_and_white, skew):
    p = pages2.Page(name, dpi, seed)
    p.title(0.9, 0.7, "The ferry in figures")
    count = len(charts)
    span = 6.5
    gutter = 0.35
    width = (span - gutter * (count - 1)) / count
    height = min(2.0, width * 0.85)
    for i, kind in enumerate(charts):
        draw, caption = CHARTS[kind]
        left = 0.9 + i * (width + gutter)
        p.picture(draw(p.rng, p.px(width), p.px(height), dpi), left, 1.3)
        p.caption(left, 1.3 + height + 0.28, width, "Figure %d. %s" % (i + 1, caption))
    top = 1.3 + height + 0.85
    p.column(0.9, top, 3.1, 10.8)
    p.column(4.3, top, 3.1, 10.8)
    p.img = p.img.convert("L").convert("RGB")
    p.level_pictures = list(p.pictures)
    p.scanned(blur=0.6, specks=25, skew=skew, grain=5)
    if black_and_white:
        p.img = p.img.convert("L").point(lambda v: 255 if v >= INK else 0).convert("RGB")
    p.skew = skew
    return p


def build_pages():
    return [
        page("chart-row-three-grey-300", 300, 401, ("bars", "lines", "points"), False, 0.6),
        page("chart-row-three-bw-300", 300, 402, ("lines", "points", "bars"), True, -0.5),
        page("chart-row-three-grey-200", 200, 403, ("points", "bars", "lines"), False, -0.7),
        page("chart-row-two-bw-200", 200, 404, ("bars", "lines"), True, 0.5),
        page("chart-row-two-grey-150", 150, 405, ("lines", "points"), False, 0.8),
        page("chart-row-three-bw-150", 150, 406, ("bars", "points", "lines"), True, 0.4),
    ]


def straightened(p, out):
    """The page turned back by its skew (the scanner's white at the corners), with its pictures' boxes as drawn."""
    img = p.img.rotate(-p.skew, resample=Image.BICUBIC, fillcolor="white").convert("L")
    img.save(os.path.join(out, p.name + "-straightened.png"), dpi=(p.dpi, p.dpi))
    with open(os.path.join(out, p.name + "-straightened.truth"), "w") as truth:
        for box in p.level_pictures:
            truth.write(" ".join(str(v) for v in box) + "\n")


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    made = build_pages()
    pages2.build_pages = lambda: made
    pages2.main()
    for p in made:
        straightened(p, sys.argv[1])


if __name__ == "__main__":
    main()
