#!/usr/bin/python3
"""Draws the picture page set: scanned-looking pages with photographs, line
drawings, captions, text columns and tables, and pages without any picture.

Every picture is generated here (gradients, noise textures, halftone dots,
hatching), so the set carries no outside image. Each page is written as a PNG
(the page image, for la-host) and as a one-page PDF holding that image at its
resolution (for the silent run); truth.tsv lists every picture's box (where its
ink is) in the page image's pixels: page, dpi, left, top, right, bottom (right and bottom
exclusive). A page without pictures has one line with its name and dpi alone.
Each page's NAME.words lists, one a line in lower case, the words the page
shows outside its pictures: a word read from a page that is not in its list
comes from inside a picture (or is misread).

Usage: make-picture-pages.py OUTPUT_FOLDER
"""

import io
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
WORDS = ("the of a page holds text in columns and every column reads from top to bottom before next one "
         "starts on its right side with lines picture shows river valley under morning light where farmers "
         "bring their goods market town old bridge stone walls near church tower").split()

# Page size in inches (US letter).
PAGE_W, PAGE_H = 8.5, 11.0


def prose(rng, length):
    line = []
    while sum(len(w) + 1 for w in line) < length:
        line.append(rng.choice(WORDS))
    return " ".join(line)


def photo(rng, w, h, colour):
    """A photograph-like image: smooth shaded shapes, sky gradient and grain."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    base = 90 + 110 * (y / h)
    for _ in range(6):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(0.15, 0.45) * min(w, h)
        d = np.hypot(x - cx, y - cy)
        base += rng.uniform(-70, 70) * np.exp(-(d / r) ** 2)
    base += 25 * np.sin(x / rng.uniform(9, 25)) * np.cos(y / rng.uniform(9, 25))
    base += np.random.default_rng(rng.randrange(1 << 30)).normal(0, 14, (h, w))
    grey = np.clip(base, 10, 235)
    if not colour:
        return Image.fromarray(grey.astype(np.uint8), "L").convert("RGB")
    rgb = np.stack([grey * 0.8 + 30 * (x / w), grey * 0.95, grey * 0.7 + 60 * (1 - y / h)], axis=2)
    return Image.fromarray(np.clip(rgb, 0, 255).astype(np.uint8), "RGB")


def halftone(img, cell):
    """The image printed as black dots on white, as a newspaper does."""
    grey = np.asarray(img.convert("L"), dtype=np.float32)
    h, w = grey.shape
    out = Image.new("L", (w, h), 255)
    draw = ImageDraw.Draw(out)
    for cy in range(0, h, cell):
        for cx in range(0, w, cell):
            v = grey[cy:cy + cell, cx:cx + cell].mean()
            r = (1 - v / 255) * cell * 0.7
            if r > 0.4:
                draw.ellipse([cx + cell / 2 - r, cy + cell / 2 - r, cx + cell / 2 + r, cy + cell / 2 + r], fill=0)
    return out.convert("RGB")


def drawing(rng, w, h, stroke, border=True):
    """A line drawing in the way of an engraving: outlines and hatching."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    if border:
        draw.rectangle([0, 0, w - 1, h - 1], outline="black", width=stroke)
    for _ in range(5):
        x0, y0 = rng.uniform(0.05, 0.6) * w, rng.uniform(0.05, 0.6) * h
        x1, y1 = x0 + rng.uniform(0.2, 0.4) * w, y0 + rng.uniform(0.2, 0.4) * h
        draw.ellipse([x0, y0, x1, y1], outline="black", width=stroke)
        step = max(3, stroke * 3)
        for t in range(int(x0), int(x1), step):
            draw.line([t, y0 + (y1 - y0) * 0.5, t + (y1 - y0) * 0.3, y1], fill="black", width=max(1, stroke // 2))
    for _ in range(12):
        draw.line([rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0, w), rng.uniform(0, h)], fill="black",
                  width=stroke)
    return img


def hatching(rng, w, h, stroke):
    """Shapes shaded by fine parallel hatching, as in a book's woodcut."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    for _ in range(4):
        x0, y0 = rng.uniform(0, 0.6) * w, rng.uniform(0, 0.6) * h
        x1, y1 = x0 + rng.uniform(0.25, 0.4) * w, y0 + rng.uniform(0.25, 0.4) * h
        step = stroke * rng.choice((3, 4, 5))
        horizontal = rng.random() < 0.5
        for t in range(0, int(max(x1 - x0, y1 - y0)), step):
            if horizontal and y0 + t < y1:
                draw.line([x0, y0 + t, x1, y0 + t], fill="black", width=stroke)
            elif not horizontal and x0 + t < x1:
                draw.line([x0 + t, y0, x0 + t, y1], fill="black", width=stroke)
        draw.rectangle([x0, y0, x1, y1], outline="black", width=stroke)
    return img


def line_chart(rng, w, h, dpi):
    """A line chart over a grid of fine rules, its labels outside the grid."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, int(7 * dpi / 72))
    left, top, right, bottom = w * 0.12, h * 0.05, w * 0.97, h * 0.85
    rule = max(1, dpi // 150)
    for i in range(9):
        x = left + (right - left) * i / 8
        draw.line([x, top, x, bottom], fill=(150, 150, 150), width=rule)
    for i in range(6):
        y = top + (bottom - top) * i / 5
        draw.line([left, y, right, y], fill=(150, 150, 150), width=rule)
        draw.text((w * 0.01, y - dpi * 0.04), str(50 * (5 - i)), font=font, fill="black")
    for series in range(2):
        points = [(left + (right - left) * i / 16, top + (bottom - top) * rng.uniform(0.1, 0.9)) for i in range(17)]
        draw.line(points, fill=("black", (200, 40, 40))[series], width=max(2, dpi // 75))
    return img


def chart(rng, w, h, dpi, values=False):
    """A bar chart with labels: a picture holding some text of its own; with
    values, each bar's figure over it and the scale's figures at its left."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, int(8 * dpi / 72))
    draw.line([w * 0.1, h * 0.9, w * 0.95, h * 0.9], fill="black", width=max(2, dpi // 100))
    draw.line([w * 0.1, h * 0.05, w * 0.1, h * 0.9], fill="black", width=max(2, dpi // 100))
    bars = 6
    for i in range(bars):
        x0 = w * 0.15 + i * w * 0.8 / bars
        top = h * rng.uniform(0.15, 0.8)
        draw.rectangle([x0, top, x0 + w * 0.08, h * 0.9], fill=(60 + 30 * i, 90, 180 - 20 * i))
        draw.text((x0, h * 0.91), str(2000 + i), font=font, fill="black")
        if values:
            draw.text((x0, top - dpi * 0.14), str(int(100 * (0.9 - top / h) + 10)), font=font, fill="black")
    for i in range(values and 5 or 0):
        y = h * 0.9 - h * 0.8 * i / 4
        draw.text((w * 0.01, y - dpi * 0.06), str(25 * i), font=font, fill="black")
    return img


def framed(img, margin, stroke):
    """The image inside a ruled frame with white between them."""
    out = Image.new("RGB", (img.width + 2 * margin, img.height + 2 * margin), "white")
    out.paste(img, (margin, margin))
    ImageDraw.Draw(out).rectangle([0, 0, out.width - 1, out.height - 1], outline="black", width=stroke)
    return out


def logo(w, h):
    """A firm's mark: a ring around a solid shape, with a few strong strokes."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    ring = max(2, w // 14)
    draw.ellipse([0, 0, w - 1, h - 1], outline=(20, 60, 140), width=ring)
    draw.polygon([(w * 0.5, h * 0.18), (w * 0.8, h * 0.72), (w * 0.2, h * 0.72)], fill=(20, 60, 140))
    draw.rectangle([w * 0.3, h * 0.76, w * 0.7, h * 0.82], fill=(200, 40, 40))
    draw.ellipse([w * 0.44, h * 0.45, w * 0.56, h * 0.57], fill="white")
    return img


class Page:
    def __init__(self, name, dpi, seed):
        self.name, self.dpi = name, dpi
        self.rng = random.Random(seed)
        self.img = Image.new("RGB", (int(PAGE_W * dpi), int(PAGE_H * dpi)), "white")
        self.draw = ImageDraw.Draw(self.img)
        self.font = ImageFont.truetype(FONT, int(10 * dpi / 72))
        self.bold = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", int(16 * dpi / 72))
        self.pictures = []
        self.words = set()

    def text(self, left, top, text, font):
        self.draw.text((self.px(left), self.px(top)), text, font=font, fill="black")
        self.words.update(text.lower().split())

    def px(self, inches):
        return int(round(inches * self.dpi))

    def column(self, left, top, width, bottom, skip=()):
        """Lines of prose from top to bottom, in inches; skip holds (top, bottom) bands left empty."""
        pitch = 14 / 72
        y = top
        chars = int(width * 72 / 5.2)
        while y + pitch <= bottom:
            if any(a - pitch < y < b for a, b in skip):
                y += pitch
                continue
            text = prose(self.rng, chars)
            while self.draw.textlength(text, font=self.font) > self.px(width):
                text = text.rsplit(" ", 1)[0]
            self.text(left, y, text, self.font)
            y += pitch

    def title(self, left, top, text):
        self.text(left, top, text, self.bold)

    def caption(self, left, top, text):
        self.text(left, top, text, self.font)

    def picture(self, kind, left, top, width, height, cell=0):
        w, h = self.px(width), self.px(height)
        if kind == "photo":
            img = photo(self.rng, w, h, False)
        elif kind == "colour":
            img = photo(self.rng, w, h, True)
        elif kind == "halftone":
            img = halftone(photo(self.rng, w, h, False), cell or max(4, self.dpi // 40))
        elif kind == "drawing":
            img = drawing(self.rng, w, h, max(1, self.dpi // 100))
        elif kind == "hatching":
            img = hatching(self.rng, w, h, max(1, self.dpi // 150))
        elif kind == "line-chart":
            img = line_chart(self.rng, w, h, self.dpi)
        elif kind == "chart-values":
            img = chart(self.rng, w, h, self.dpi, True)
        elif kind == "logo":
            img = logo(w, h)
        elif kind == "framed-drawing":
            img = framed(drawing(self.rng, w - 2 * self.px(0.15), h - 2 * self.px(0.15), max(1, self.dpi // 100),
                                 border=False), self.px(0.15), max(1, self.dpi // 100))
        else:
            img = chart(self.rng, w, h, self.dpi)
        self.img.paste(img, (self.px(left), self.px(top)))
        # The picture's box is where its ink is: a drawing without a frame
        # leaves white at its edges that belongs to no picture a reader sees.
        ink = Image.eval(img.convert("L"), lambda v: 255 if v < 235 else 0).getbbox() or (0, 0, w, h)
        self.pictures.append((self.px(left) + ink[0], self.px(top) + ink[1], self.px(left) + ink[2],
                              self.px(top) + ink[3]))

    def table(self, left, top, cols, rows, cw, rh):
        for r in range(rows + 1):
            y = self.px(top + r * rh)
            self.draw.line([self.px(left), y, self.px(left + cols * cw), y], fill="black", width=max(1, self.dpi // 100))
        for c in range(cols + 1):
            x = self.px(left + c * cw)
            self.draw.line([x, self.px(top), x, self.px(top + rows * rh)], fill="black", width=max(1, self.dpi // 100))
        for r in range(rows):
            for c in range(cols):
                text = str(self.rng.randrange(100, 9999)) if r and c else self.rng.choice(WORDS).title()
                self.text(left + c * cw + 0.06, top + r * rh + 0.06, text, self.font)

    def scanned(self, blur=0.0, specks=0, jpeg=0, skew=0.0, grain=0):
        """The page as a scanner hands it over: turned by skew degrees (counter-clockwise),
        blurred, on greyish paper with grain of that spread, specked, JPEG compressed."""
        img = self.img
        if skew:
            img = img.rotate(skew, resample=Image.BICUBIC, fillcolor="white")
            self.pictures = [self.turned(box, skew) for box in self.pictures]
        if grain:
            noise = np.random.default_rng(self.rng.randrange(1 << 30)).normal(-8, grain, (img.height, img.width, 1))
            img = Image.fromarray(np.clip(np.asarray(img, dtype=np.float32) + noise, 0, 255).astype(np.uint8), "RGB")
        if blur:
            img = img.filter(ImageFilter.GaussianBlur(blur))
        if specks:
            draw = ImageDraw.Draw(img)
            for _ in range(specks):
                x, y = self.rng.uniform(0, img.width), self.rng.uniform(0, img.height)
                r = self.rng.uniform(0.5, 1.5) * self.dpi / 150
                draw.ellipse([x - r, y - r, x + r, y + r], fill="black")
        if jpeg:
            buffer = io.BytesIO()
            img.save(buffer, "JPEG", quality=jpeg)
            img = Image.open(io.BytesIO(buffer.getvalue())).convert("RGB")
        self.img = img

    def turned(self, box, degrees):
        """The bounding box of a box after the page turned about its centre."""
        a = np.radians(degrees)
        cx, cy = self.img.width / 2, self.img.height / 2
        xs, ys = [], []
        for x, y in ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3])):
            xs.append(cx + (x - cx) * np.cos(a) + (y - cy) * np.sin(a))
            ys.append(cy - (x - cx) * np.sin(a) + (y - cy) * np.cos(a))
        return (int(min(xs)), int(min(ys)), int(np.ceil(max(xs))), int(np.ceil(max(ys))))


def build_pages():
    pages = []

    p = Page("photo-caption", 300, 1)
    p.title(1.0, 0.8, "Market day in the valley")
    p.column(1.0, 1.4, 3.1, 10.0)
    p.picture("photo", 4.5, 1.5, 3.0, 2.4)
    p.caption(4.5, 4.05, "Figure 1. The old bridge at dawn.")
    p.column(4.5, 4.5, 3.0, 10.0)
    p.scanned(blur=0.6, jpeg=80)
    pages.append(p)

    p = Page("colour-across", 200, 2)
    p.title(1.0, 0.8, "A town by the river")
    p.column(1.0, 1.4, 3.0, 4.2)
    p.column(4.5, 1.4, 3.0, 4.2)
    p.picture("colour", 1.0, 4.5, 6.5, 3.2)
    p.caption(1.0, 7.85, "Figure 2. The river seen from the church tower.")
    p.column(1.0, 8.4, 3.0, 10.2)
    p.column(4.5, 8.4, 3.0, 10.2)
    p.scanned(blur=0.5, specks=60, jpeg=75)
    pages.append(p)

    p = Page("engraving-book", 150, 3)
    p.column(1.0, 1.0, 3.6, 10.0)
    p.picture("drawing", 4.9, 1.2, 2.6, 3.4)
    p.caption(4.9, 4.75, "The mill, after an old print.")
    p.column(4.9, 5.3, 2.6, 10.0)
    p.scanned(blur=0.7, specks=40, jpeg=85)
    pages.append(p)

    p = Page("halftone-news", 300, 4)
    p.title(1.0, 0.8, "Harvest brings the town together")
    p.picture("halftone", 1.0, 1.4, 4.0, 3.0)
    p.caption(1.0, 4.55, "Farmers at the market on Saturday.")
    p.column(5.3, 1.4, 2.2, 10.0)
    p.column(1.0, 5.0, 4.0, 10.0)
    p.scanned(blur=0.8, specks=100, jpeg=80)
    pages.append(p)

    p = Page("mixed-table", 200, 5)
    p.title(1.0, 0.8, "Report of the market")
    p.column(1.0, 1.4, 3.0, 4.0)
    p.table(1.0, 4.3, 3, 4, 1.0, 0.35)
    p.column(1.0, 6.0, 3.0, 10.0)
    p.picture("colour", 4.5, 1.5, 3.0, 2.2)
    p.caption(4.5, 3.85, "Figure 3. Stalls by the church.")
    p.column(4.5, 4.4, 3.0, 6.6)
    p.picture("chart", 4.5, 6.9, 3.0, 2.2)
    p.caption(4.5, 9.25, "Figure 4. Sales by year.")
    p.scanned(blur=0.5, jpeg=85)
    pages.append(p)

    p = Page("two-photos", 300, 6)
    p.picture("photo", 1.0, 1.0, 2.8, 2.0)
    p.caption(1.0, 3.15, "Figure 5. The bridge.")
    p.picture("colour", 4.6, 1.0, 2.9, 2.0)
    p.caption(4.6, 3.15, "Figure 6. The tower.")
    p.column(1.0, 3.7, 3.0, 10.0)
    p.column(4.5, 3.7, 3.0, 10.0)
    p.scanned(blur=0.6, jpeg=80)
    pages.append(p)

    # A photograph between two columns, its caption a few points under it.
    p = Page("between-columns", 300, 10)
    p.column(0.8, 1.0, 2.4, 10.0)
    p.picture("photo", 3.4, 1.5, 2.0, 2.6)
    p.caption(3.4, 4.2, "Figure 7. The mill.")
    p.column(5.6, 1.0, 2.2, 10.0)
    p.scanned(blur=0.6, jpeg=80)
    pages.append(p)

    # Fine lines: a hatched woodcut in a column at 300 dpi, a line chart over
    # a grid of rules, each with its caption; neither is a table.
    p = Page("hatching-book", 300, 11)
    p.column(1.0, 1.0, 6.5, 3.0)
    p.picture("hatching", 1.5, 3.3, 5.5, 3.6)
    p.caption(1.5, 7.05, "The harvest, cut in wood.")
    p.column(1.0, 7.5, 6.5, 10.0)
    p.scanned(blur=0.6, specks=30, jpeg=85)
    pages.append(p)

    p = Page("line-chart", 200, 12)
    p.title(1.0, 0.8, "Prices over the year")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.picture("line-chart", 4.4, 1.5, 3.2, 2.4)
    p.caption(4.4, 4.05, "Figure 8. Prices by month.")
    p.column(4.4, 4.5, 3.2, 10.0)
    p.scanned(blur=0.5, jpeg=85)
    pages.append(p)

    # A small grey photograph with its caption a few points under it, and a
    # colour one at the foot of the other column, on a skewed, grainy scan.
    p = Page("skewed-scan", 300, 13)
    p.title(1.0, 0.8, "Stone walls near the bridge")
    p.column(1.0, 1.4, 3.0, 3.0)
    p.picture("photo", 1.0, 3.2, 1.8, 1.3)
    p.caption(1.0, 4.57, "Figure 9. The wall.")
    p.column(1.0, 5.0, 3.0, 10.0)
    p.column(4.5, 1.4, 3.0, 6.6)
    p.picture("colour", 4.5, 6.9, 3.0, 2.6)
    p.caption(4.5, 9.6, "Figure 10. The tower by night.")
    p.scanned(blur=0.7, specks=80, jpeg=75, skew=1.2, grain=9)
    pages.append(p)

    # A halftone with its caption two points under it.
    p = Page("halftone-close", 300, 14)
    p.column(1.0, 1.0, 3.0, 10.0)
    p.picture("halftone", 4.5, 1.2, 2.4, 1.8)
    p.caption(4.5, 3.03, "Figure 11. The bridge in the morning light.")
    p.column(4.5, 3.6, 3.0, 10.0)
    p.scanned(blur=0.6, jpeg=80)
    pages.append(p)

    # A newspaper's fine screen (about 75 lines an inch) with its caption
    # a point under it, on a degraded scan.
    p = Page("halftone-fine", 300, 15)
    p.title(1.0, 0.8, "Boats at the old bridge")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.picture("halftone", 4.5, 1.5, 3.0, 2.2, cell=4)
    p.caption(4.5, 3.72, "Figure 12. Boats under the bridge.")
    p.column(4.5, 4.2, 3.0, 10.0)
    p.scanned(blur=0.8, specks=60, jpeg=70, skew=0.6, grain=6)
    pages.append(p)

    # A bar chart with its values over the bars and its scale beside them,
    # in a column at 300 dpi.
    p = Page("chart-values", 300, 16)
    p.title(1.0, 0.8, "Goods brought to market")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.picture("chart-values", 4.5, 1.5, 3.0, 2.4)
    p.caption(4.5, 4.05, "Figure 13. Carts by year.")
    p.column(4.5, 4.5, 3.0, 10.0)
    p.scanned(blur=0.5, jpeg=85)
    pages.append(p)

    # A continuous-tone photograph scanned at 400 dpi, across the page's
    # width, with text under it.
    p = Page("photo-400", 400, 17)
    p.title(1.0, 0.8, "The valley from the tower")
    p.picture("photo", 1.0, 1.4, 6.5, 3.6)
    p.caption(1.0, 5.15, "Figure 14. Morning over the valley.")
    p.column(1.0, 5.7, 3.0, 10.0)
    p.column(4.5, 5.7, 3.0, 10.0)
    p.scanned(blur=0.9, specks=50, jpeg=75, grain=5)
    pages.append(p)

    # A continuous-tone photograph on a grainy, skewed scan at 150 dpi, in
    # the left column with its caption under it.
    p = Page("photo-grainy-150", 150, 18)
    p.title(1.0, 0.8, "Walls of the old town")
    p.column(1.0, 1.4, 3.0, 1.9)
    p.picture("photo", 1.0, 2.1, 3.0, 2.3)
    p.caption(1.0, 4.55, "Figure 15. The wall by the gate.")
    p.column(1.0, 5.0, 3.0, 10.0)
    p.column(4.5, 1.4, 3.0, 10.0)
    p.scanned(blur=0.8, specks=40, jpeg=70, skew=-1.5, grain=10)
    pages.append(p)

    # The same kind at 200 dpi, a colour photograph across both columns with
    # its caption, the scan turned the other way.
    p = Page("photo-grainy-200", 200, 19)
    p.title(1.0, 0.8, "The river in spring")
    p.column(1.0, 1.4, 3.0, 3.6)
    p.column(4.5, 1.4, 3.0, 3.6)
    p.picture("colour", 1.0, 3.9, 6.5, 3.0)
    p.caption(1.0, 7.05, "Figure 16. Spring floods under the bridge.")
    p.column(1.0, 7.6, 3.0, 10.2)
    p.column(4.5, 7.6, 3.0, 10.2)
    p.scanned(blur=0.7, specks=50, jpeg=70, skew=1.0, grain=9)
    pages.append(p)

    # A letter head: the firm's mark beside its name, the letter under it.
    p = Page("logo-letter", 200, 20)
    p.picture("logo", 1.0, 0.7, 1.0, 1.0)
    p.title(2.3, 1.0, "Valley Market Traders")
    p.column(1.0, 2.2, 6.5, 9.5)
    p.scanned(blur=0.6, specks=20, jpeg=80, skew=0.5, grain=5)
    pages.append(p)

    # A line drawing in a ruled frame with white inside it, in a column.
    p = Page("framed-drawing", 300, 21)
    p.title(1.0, 0.8, "The mill and its wheel")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.picture("framed-drawing", 4.5, 1.5, 3.0, 2.8)
    p.caption(4.5, 4.45, "Figure 17. The wheel, drawn from life.")
    p.column(4.5, 4.9, 3.0, 10.0)
    p.scanned(blur=0.6, specks=30, jpeg=80, skew=-0.7, grain=5)
    pages.append(p)

    # A halftone across two columns with a caption under each half.
    p = Page("across-captions", 200, 22)
    p.title(1.0, 0.8, "Market square old and new")
    p.column(1.0, 1.4, 3.0, 3.4)
    p.column(4.5, 1.4, 3.0, 3.4)
    p.picture("halftone", 1.0, 3.7, 6.5, 2.8)
    p.caption(1.0, 6.65, "Left: the square before the fire.")
    p.caption(4.5, 6.65, "Right: the square today.")
    p.column(1.0, 7.2, 3.0, 10.2)
    p.column(4.5, 7.2, 3.0, 10.2)
    p.scanned(blur=0.6, specks=40, jpeg=75, skew=-0.8, grain=6)
    pages.append(p)

    p = Page("text-only", 300, 7)
    p.title(1.0, 0.8, "Notes on the market")
    p.column(1.0, 1.4, 3.0, 10.0)
    p.column(4.5, 1.4, 3.0, 10.0)
    p.scanned(blur=0.6, specks=60, jpeg=80)
    pages.append(p)

    p = Page("table-only", 200, 8)
    p.title(1.0, 0.8, "Prices of the season")
    p.column(1.0, 1.4, 6.5, 2.6)
    p.table(1.0, 3.0, 5, 10, 1.3, 0.35)
    p.column(1.0, 7.0, 6.5, 9.5)
    p.scanned(blur=0.5, jpeg=85)
    pages.append(p)

    p = Page("form", 150, 9)
    p.title(1.0, 0.8, "Application")
    for i in range(10):
        p.caption(1.0, 1.6 + i * 0.6, p.rng.choice(WORDS).title() + ":")
        p.draw.line([p.px(2.5), p.px(1.85 + i * 0.6), p.px(7.5), p.px(1.85 + i * 0.6)], fill="black", width=1)
    p.column(1.0, 8.0, 6.5, 9.5)
    p.scanned(blur=0.7, specks=30, jpeg=85)
    pages.append(p)
    return pages


def write_set(out, pages):
    """Writes the pages' images, PDFs and word lists into the folder, and truth.tsv."""
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "truth.tsv"), "w") as truth:
        for page in pages:
            page.img.save(os.path.join(out, page.name + ".png"), dpi=(page.dpi, page.dpi))
            page.img.save(os.path.join(out, page.name + ".pdf"), "PDF", resolution=page.dpi, quality=85)
            with open(os.path.join(out, page.name + ".words"), "w") as words:
                words.write("".join(word + "\n" for word in sorted(page.words)))
            if not page.pictures:
                truth.write(page.name + "\t" + str(page.dpi) + "\n")
            for box in page.pictures:
                truth.write("\t".join([page.name, str(page.dpi)] + [str(v) for v in box]) + "\n")


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    write_set(sys.argv[1], build_pages())


if __name__ == "__main__":
    main()
