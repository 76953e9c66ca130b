#!/usr/bin/python3
"""Draws line drawings on white paper: a dimensioned technical drawing, an
organisation chart, a flow diagram and a receipt with a small logo at its head,
beside or between paragraphs of text with a caption, at 150-300 dpi, on white,
black-and-white and grey scans with a slight skew and specks.

Every page is written as NAME.png, NAME.pdf and NAME.words and every picture's
box (where its ink is) goes into truth.tsv, in the same forms as
make-picture-pages.py writes (its docstring tells them). The words inside a
drawing (names, figures) belong to the picture and are not in NAME.words.

Usage: make-line-drawing-pages.py OUTPUT_FOLDER
"""

import importlib.util
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

_spec = importlib.util.spec_from_file_location(
    "picture_pages", os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-picture-pages.py"))
pages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pages)

SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NAMES = ("Director", "Finance", "Sales", "Works", "Stores", "Accounts", "Buying", "Market", "Transport")


def arrow(draw, a, b, width, size):
    """A line from a to b with a filled head at b."""
    draw.line([a, b], fill="black", width=width)
    angle = math.atan2(b[1] - a[1], b[0] - a[0])
    left = (b[0] - size * math.cos(angle - 0.4), b[1] - size * math.sin(angle - 0.4))
    right = (b[0] - size * math.cos(angle + 0.4), b[1] - size * math.sin(angle + 0.4))
    draw.polygon([b, left, right], fill="black")


def technical(rng, w, h, dpi):
    """A part drawn in thin outlines: a flange with a bore, a hatched section,
    dimension lines with arrows at both ends and their figures."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    thin, line = max(1, dpi // 300), max(1, dpi // 150)
    x0, y0, x1, y1 = w * 0.15, h * 0.12, w * 0.62, h * 0.72
    draw.rectangle([x0, y0, x1, y1], outline="black", width=line)
    cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) * 0.22
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], outline="black", width=line)
    draw.line([cx - r * 1.4, cy, cx + r * 1.4, cy], fill="black", width=thin)
    draw.line([cx, cy - r * 1.4, cx, cy + r * 1.4], fill="black", width=thin)
    # The section beside it, hatched at 45 degrees.
    sx0, sx1 = w * 0.72, w * 0.84
    draw.rectangle([sx0, y0, sx1, y1], outline="black", width=line)
    step = max(4, dpi // 25)
    for t in range(int(y0) - int(sx1 - sx0), int(y1), step):
        a = (sx0, t + (sx1 - sx0))
        b = (sx1, t)
        if a[1] > y1:
            a = (sx0 + (a[1] - y1), y1)
        if b[1] < y0:
            b = (sx1 - (y0 - b[1]), y0)
        if a[0] < b[0]:
            draw.line([a, b], fill="black", width=thin)
    head = max(5, dpi // 20)
    # Width under the part, height at its left, the section's width under it.
    for (a, b, ext, text) in (((x0, h * 0.84), (x1, h * 0.84), "h", "%d" % rng.randrange(80, 160)),
                              ((w * 0.06, y0), (w * 0.06, y1), "v", "%d" % rng.randrange(60, 120)),
                              ((sx0, h * 0.84), (sx1, h * 0.84), "h", "%d" % rng.randrange(12, 30))):
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        arrow(draw, mid, a, thin, head)
        arrow(draw, mid, b, thin, head)
        if ext == "h":
            for x in (a[0], b[0]):
                draw.line([x, y1 + head, x, a[1] + head], fill="black", width=thin)
            draw.text((mid[0] - dpi * 0.08, a[1] - dpi * 0.13), text, font=font, fill="black")
        else:
            for y in (a[1], b[1]):
                draw.line([a[0] - head, y, x0 - head, y], fill="black", width=thin)
            draw.text((a[0] + dpi * 0.03, mid[1] - dpi * 0.05), text, font=font, fill="black")
    draw.text((cx + r * 0.8, cy - r * 1.5), "%c%d" % (0x2300, rng.randrange(20, 40)), font=font, fill="black")
    return img


def boxes_and_lines(w, h, dpi, levels):
    """Boxes holding a word each, joined by lines: levels lists each row's words."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(8 * dpi / 72))
    stroke = max(1, dpi // 150)
    rows = len(levels)
    centres = []
    for r, names in enumerate(levels):
        bh = h / (rows * 2 - 1)
        top = r * 2 * bh
        bw = min(w / len(names) * 0.8, w * 0.3)
        row = []
        for i, name in enumerate(names):
            cx = w * (i + 0.5) / len(names)
            draw.rectangle([cx - bw / 2, top, cx + bw / 2, top + bh - 1], outline="black", width=stroke)
            tw = draw.textlength(name, font=font)
            draw.text((cx - tw / 2, top + bh / 2 - dpi * 0.07), name, font=font, fill="black")
            row.append((cx, top, top + bh))
        centres.append(row)
    for r in range(1, rows):
        parent = centres[r - 1][0] if len(centres[r - 1]) == 1 else None
        mid = centres[r][0][1] - (centres[r][0][1] - centres[r - 1][0][2]) / 2
        for i, (cx, top, _) in enumerate(centres[r]):
            above = parent or centres[r - 1][min(i * len(centres[r - 1]) // len(centres[r]), len(centres[r - 1]) - 1)]
            draw.line([above[0], above[2], above[0], mid], fill="black", width=stroke)
            draw.line([above[0], mid, cx, mid], fill="black", width=stroke)
            draw.line([cx, mid, cx, top], fill="black", width=stroke)
    return img


def flow(w, h, dpi):
    """A flow diagram: steps in boxes, a decision in a diamond, arrows between them."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(8 * dpi / 72))
    stroke, head = max(1, dpi // 150), max(5, dpi // 20)
    steps = ("Order", "Check stock", "In store?", "Send goods")
    bh = (h - 1) / 7
    bw = w * 0.36
    cx = w * 0.35
    tops = [i * bh * 2 for i in range(4)]
    for i, (name, top) in enumerate(zip(steps, tops)):
        if i == 2:
            draw.polygon([(cx, top), (cx + bw / 2, top + bh / 2), (cx, top + bh), (cx - bw / 2, top + bh / 2)],
                         outline="black", width=stroke)
        else:
            draw.rectangle([cx - bw / 2, top, cx + bw / 2, top + bh], outline="black", width=stroke)
        tw = draw.textlength(name, font=font)
        draw.text((cx - tw / 2, top + bh / 2 - dpi * 0.07), name, font=font, fill="black")
        if i:
            arrow(draw, (cx, tops[i - 1] + bh), (cx, top), stroke, head)
    side = w * 0.8
    draw.rectangle([side - bw / 2, tops[2], side + bw / 2, tops[2] + bh], outline="black", width=stroke)
    tw = draw.textlength("Buying", font=font)
    draw.text((side - tw / 2, tops[2] + bh / 2 - dpi * 0.07), "Buying", font=font, fill="black")
    arrow(draw, (cx + bw / 2, tops[2] + bh / 2), (side - bw / 2, tops[2] + bh / 2), stroke, head)
    draw.line([side, tops[2], side, tops[1] + bh / 2], fill="black", width=stroke)
    arrow(draw, (side, tops[1] + bh / 2), (cx + bw / 2, tops[1] + bh / 2), stroke, head)
    return img


class Page(pages.Page):
    def drawing(self, img, left, top):
        self.img.paste(img, (self.px(left), self.px(top)))
        ink = Image.eval(img.convert("L"), lambda v: 255 if v < 235 else 0).getbbox()
        self.pictures.append((self.px(left) + ink[0], self.px(top) + ink[1], self.px(left) + ink[2],
                              self.px(top) + ink[3]))

    def black_and_white(self):
        """The scan as a bilevel image, as a fax or a document scanner's default gives."""
        self.img = self.img.convert("L").point(lambda v: 255 if v > 150 else 0).convert("RGB")


def build_pages():
    out = []

    # A technical drawing beside a text column, its caption under it.
    p = Page("technical-drawing", 300, 31)
    p.title(1.0, 0.8, "The pump housing")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.drawing(technical(p.rng, p.px(3.2), p.px(2.6), p.dpi), 4.4, 1.5)
    p.caption(4.4, 4.25, "Figure 1. Flange and section.")
    p.column(4.4, 4.8, 3.2, 10.0)
    p.scanned(blur=0.6, specks=40, jpeg=85, skew=0.6, grain=4)
    out.append(p)

    # The same kind on a black-and-white scan at 200 dpi, between paragraphs.
    p = Page("technical-bw", 200, 32)
    p.column(1.0, 1.0, 6.5, 2.8)
    p.drawing(technical(p.rng, p.px(4.5), p.px(3.2), p.dpi), 2.0, 3.1)
    p.caption(2.0, 6.45, "Figure 2. The bearing cap, drawn to scale.")
    p.column(1.0, 7.0, 6.5, 10.0)
    p.scanned(blur=0.5, specks=60, skew=-0.8)
    p.black_and_white()
    out.append(p)

    # An organisation chart across the page between two paragraphs.
    p = Page("org-chart", 200, 33)
    p.title(1.0, 0.8, "How the market is run")
    p.column(1.0, 1.4, 6.5, 3.0)
    p.drawing(boxes_and_lines(p.px(6.0), p.px(3.0), p.dpi, [NAMES[:1], NAMES[1:4], NAMES[4:9]]), 1.25, 3.3)
    p.caption(1.0, 6.5, "Figure 3. The market's offices.")
    p.column(1.0, 7.0, 6.5, 10.0)
    p.scanned(blur=0.6, specks=30, jpeg=80, skew=0.5, grain=5)
    out.append(p)

    # A flow diagram beside a column on a grey, grainy 150 dpi scan.
    p = Page("flow-diagram", 150, 34)
    p.title(1.0, 0.8, "From order to cart")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.drawing(flow(p.px(3.0), p.px(3.4), p.dpi), 4.5, 1.5)
    p.caption(4.5, 5.1, "Figure 4. How an order is met.")
    p.column(4.5, 5.6, 3.0, 10.0)
    p.scanned(blur=0.7, specks=50, jpeg=75, skew=-0.7, grain=9)
    p.img = Image.eval(p.img, lambda v: int(v * 0.85))
    out.append(p)

    # A receipt: a small logo at its head, then the shop's name, its lines of items
    # and a small drawing at its foot.
    p = Page("receipt-logo", 200, 35)
    p.drawing(pages.logo(p.px(0.8), p.px(0.8)), 3.85, 0.6)
    p.title(2.9, 1.55, "Valley Stores")
    for i in range(14):
        item = p.rng.choice(pages.WORDS).title() + " " + p.rng.choice(pages.WORDS)
        p.caption(2.3, 2.3 + i * 0.25, item)
        p.caption(5.4, 2.3 + i * 0.25, "%d.%02d" % (p.rng.randrange(1, 40), p.rng.randrange(100)))
    p.caption(2.3, 6.0, "Total")
    p.caption(5.4, 6.0, "%d.%02d" % (p.rng.randrange(100, 300), p.rng.randrange(100)))
    p.drawing(technical(p.rng, p.px(1.6), p.px(1.2), p.dpi), 3.45, 6.6)
    p.scanned(blur=0.5, specks=20, jpeg=80, skew=0.4, grain=4)
    out.append(p)
    return out


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    pages.write_set(sys.argv[1], build_pages())


if __name__ == "__main__":
    main()
