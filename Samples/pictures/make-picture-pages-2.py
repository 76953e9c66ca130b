#!/usr/bin/python3
"""Draws a second picture page set, made apart from the first: real photographs
(the sample images that python3-skimage ships), pie and line charts, a logo
holding its firm's name, a pencil drawing, a flat-coloured screenshot, on
pages laid out in other ways (a picture the text wraps around, a small picture
inside a column, two pictures side by side, a picture with a thin frame and
one without), scanned at 150, 200 and 300 dpi, skewed, blurred, specked,
JPEG compressed, one page turned a quarter; and two pages without pictures,
one with a tinted box of text, one with a framed table.

The files are as the first set's, so LAPicturesBench FOLDER reads them: each
page as NAME.pdf holding the page as one JPEG (what a conversion reads) and
NAME.png with the very pixels of that JPEG (for the layout roads); truth.tsv
with a line per picture: page, dpi, left, top, right, bottom in the page
image's pixels (right and bottom exclusive), or the page and dpi alone for a
page without pictures; NAME.words with the words the page shows outside its
pictures, one a line in lower case.

Usage: make-picture-pages-2.py OUTPUT_FOLDER
"""

import io
import math
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageOps

# python3-skimage's sample images: photographs with a licence that lets them travel.
SAMPLES = "/usr/lib/python3/dist-packages/skimage/data"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SERIF = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
WORDS = ("travellers crossed high pass during late summer when snow had melted from northern slopes and "
         "shepherds drove flocks down toward warm valleys below every village kept records of weather harvest "
         "prices roads bridges wells schools letters sent abroad each family wrote about long winters").split()

# Page size in inches (A4).
PAGE_W, PAGE_H = 8.27, 11.69
# A pixel lighter than this is paper when a picture's ink box is measured.
PAPER = 235


def sample(name):
    return Image.open(os.path.join(SAMPLES, name)).convert("RGB")


def fitted(img, w, h):
    """The image cut to the box's proportions around its centre and scaled to it."""
    return ImageOps.fit(img, (w, h), Image.LANCZOS)


def pie_chart(w, h, dpi):
    """A pie of five slices with a legend of labelled swatches at its right."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(7 * dpi / 72))
    shares = (34, 22, 18, 15, 11)
    colours = ((205, 70, 60), (70, 120, 200), (240, 180, 50), (90, 170, 90), (150, 90, 170))
    size = min(w * 0.55, h * 0.9)
    box = [w * 0.03, (h - size) / 2, w * 0.03 + size, (h + size) / 2]
    start = -90.0
    for share, colour in zip(shares, colours):
        end = start + 360 * share / 100
        draw.pieslice(box, start, end, fill=colour, outline="white", width=max(1, dpi // 100))
        start = end
    for i, (share, colour) in enumerate(zip(shares, colours)):
        y = h * 0.2 + i * h * 0.13
        draw.rectangle([w * 0.66, y, w * 0.66 + dpi * 0.1, y + dpi * 0.1], fill=colour)
        draw.text((w * 0.66 + dpi * 0.16, y - dpi * 0.01), "%s %d%%" % (("wool", "grain", "salt", "wine",
                                                                           "oil")[i], share), font=font,
                  fill="black")
    return img


def axes(draw, font, box, dpi, years):
    """Two axes at the left and the foot of box, a tick under the foot axis for each year, its year under it."""
    left, top, right, bottom = box
    axis = max(1, dpi // 120)
    draw.line([left, bottom, right, bottom], fill="black", width=axis)
    draw.line([left, top, left, bottom], fill="black", width=axis)
    for i, year in enumerate(years):
        x = left + (right - left) * i / (len(years) - 1)
        draw.line([x, bottom, x, bottom + dpi * 0.04], fill="black", width=axis)
        draw.text((x - dpi * 0.1, bottom + dpi * 0.06), str(year), font=font, fill="black")
    return axis


def line_chart(rng, w, h, dpi):
    """Three series over axes with ticks, a figure under each tick, no grid."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(6.5 * dpi / 72))
    left, top, right, bottom = w * 0.1, h * 0.06, w * 0.97, h * 0.82
    axes(draw, font, (left, top, right, bottom), dpi, range(1880, 1950, 10))
    for series, colour in enumerate(((30, 30, 30), (40, 110, 200), (200, 90, 30))):
        level = rng.uniform(0.3, 0.7)
        points = []
        for i in range(25):
            level = min(0.95, max(0.05, level + rng.uniform(-0.12, 0.12)))
            points.append((left + (right - left) * i / 24, top + (bottom - top) * level))
        draw.line(points, fill=colour, width=max(2, dpi // 90))
        for x, y in points[::4]:
            r = dpi * 0.025
            draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
    return img


def logo(w, h, dpi):
    """A mark with its firm's name in it: a rounded plate, a sun over waves, the name across."""
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle([0, 0, w - 1, h - 1], radius=w // 8, fill=(15, 80, 60))
    draw.ellipse([w * 0.35, h * 0.1, w * 0.65, h * 0.4], fill=(250, 200, 60))
    for k in range(3):
        y = h * (0.42 + 0.07 * k)
        points = [(w * 0.1 + w * 0.8 * t / 40, y + h * 0.025 * math.sin(t / 2.5)) for t in range(41)]
        draw.line(points, fill="white", width=max(2, dpi // 60))
    font = ImageFont.truetype(SANS_BOLD, int(h * 0.17))
    name = "ALPINA"
    width = draw.textlength(name, font=font)
    draw.text(((w - width) / 2, h * 0.68), name, font=font, fill="white")
    return img


def pencil(img, w, h):
    """The image as a pencil sketch: its edges in soft grey strokes on white paper."""
    grey = fitted(img, w, h).convert("L").filter(ImageFilter.GaussianBlur(1.2))
    edges = np.asarray(grey.filter(ImageFilter.FIND_EDGES), dtype=np.float32)
    strokes = np.clip(255 - edges * 4.0, 90, 255)
    strokes[strokes > 200] = 255
    return Image.fromarray(strokes.astype(np.uint8), "L").convert("RGB")


def screenshot(w, h, dpi):
    """A program's window in flat colours: title bar, a side list, a form with fields and a button."""
    img = Image.new("RGB", (w, h), (236, 238, 242))
    draw = ImageDraw.Draw(img)
    font = ImageFont.truetype(SANS, int(6 * dpi / 72))
    bar = int(h * 0.09)
    draw.rectangle([0, 0, w - 1, bar], fill=(45, 85, 160))
    draw.text((w * 0.03, bar * 0.25), "Ledger", font=font, fill="white")
    for i, colour in enumerate(((230, 80, 70), (240, 190, 60), (90, 190, 90))):
        cx = w - (i + 1) * bar * 0.9
        draw.ellipse([cx - bar * 0.25, bar * 0.25, cx + bar * 0.25, bar * 0.75], fill=colour)
    draw.rectangle([0, bar, int(w * 0.28), h - 1], fill=(210, 216, 226))
    for i in range(6):
        y = bar + h * 0.04 + i * h * 0.12
        if i == 1:
            draw.rectangle([0, y - h * 0.02, int(w * 0.28), y + h * 0.08], fill=(170, 190, 225))
        draw.text((w * 0.03, y), ("Inbox", "Accounts", "Reports", "Notes", "Archive", "Trash")[i], font=font,
                  fill=(30, 30, 30))
    for i in range(4):
        y = bar + h * 0.08 + i * h * 0.16
        draw.rectangle([w * 0.34, y, w * 0.94, y + h * 0.09], fill="white", outline=(160, 165, 175))
    draw.rounded_rectangle([w * 0.72, h * 0.86, w * 0.94, h * 0.95], radius=int(h * 0.02), fill=(45, 85, 160))
    draw.text((w * 0.76, h * 0.875), "Save", font=font, fill="white")
    draw.rectangle([0, 0, w - 1, h - 1], outline=(120, 120, 130), width=max(1, dpi // 150))
    return img


def prose(rng, length):
    line = []
    while sum(len(w) + 1 for w in line) < length:
        line.append(rng.choice(WORDS))
    return " ".join(line)


class Page:
    def __init__(self, name, dpi, seed):
        self.name, self.dpi = name, dpi
        self.rng = random.Random(seed)
        self.img = Image.new("RGB", (int(PAGE_W * dpi), int(PAGE_H * dpi)), "white")
        self.draw = ImageDraw.Draw(self.img)
        self.font = ImageFont.truetype(SERIF, int(10.5 * dpi / 72))
        self.caption_font = ImageFont.truetype(SANS, int(8.5 * dpi / 72))
        self.heading = ImageFont.truetype(SANS_BOLD, int(15 * dpi / 72))
        self.pictures = []
        self.words = set()

    def px(self, inches):
        return int(round(inches * self.dpi))

    def text(self, left, top, text, font, fill="black"):
        self.draw.text((self.px(left), self.px(top)), text, font=font, fill=fill)
        self.words.update(text.lower().split())

    def title(self, left, top, text):
        self.text(left, top, text, self.heading)

    def caption(self, left, top, width, text):
        """A caption in small sans type, broken into lines that fit the width."""
        pitch = 11 / 72
        line = []
        for word in text.split():
            if line and self.draw.textlength(" ".join(line + [word]), font=self.caption_font) > self.px(width):
                self.text(left, top, " ".join(line), self.caption_font)
                top += pitch
                line = []
            line.append(word)
        if line:
            self.text(left, top, " ".join(line), self.caption_font)

    def column(self, left, top, width, bottom, wrap=None, fill="black"):
        """Lines of prose from top to bottom (inches); wrap = (top, bottom, width) narrows the lines in that band."""
        pitch = 13.5 / 72
        y = top
        while y + pitch <= bottom:
            span = width
            if wrap and wrap[0] - pitch < y < wrap[1]:
                span = wrap[2]
            if span > 0:
                text = prose(self.rng, int(span * 72 / 4.6))
                while self.draw.textlength(text, font=self.font) > self.px(span):
                    text = text.rsplit(" ", 1)[0]
                self.text(left, y, text, self.font, fill)
            y += pitch

    def picture(self, img, left, top, frame=0, whole=False):
        """Pastes the image; its truth is its ink box, or the whole image when whole (a photograph's pale sky
        is still the picture). A frame of that many pixels is drawn around it with white between."""
        x, y = self.px(left), self.px(top)
        if frame:
            gap = self.px(0.06)
            out = Image.new("RGB", (img.width + 2 * gap, img.height + 2 * gap), "white")
            out.paste(img, (gap, gap))
            ImageDraw.Draw(out).rectangle([0, 0, out.width - 1, out.height - 1], outline="black", width=frame)
            img = out
        self.img.paste(img, (x, y))
        ink = (0, 0, img.width, img.height)
        if not whole and not frame:
            ink = Image.eval(img.convert("L"), lambda v: 255 if v < PAPER else 0).getbbox() or ink
        self.pictures.append((x + ink[0], y + ink[1], x + ink[2], y + ink[3]))

    def photo(self, name, left, top, width, height, grey=False, frame=0):
        img = fitted(sample(name), self.px(width), self.px(height))
        if grey:
            img = img.convert("L").convert("RGB")
        self.picture(img, left, top, frame, whole=True)

    def tinted_box(self, left, top, width, bottom, colour):
        """A sidebar: a tinted panel with a heading and prose inside it."""
        self.draw.rectangle([self.px(left), self.px(top), self.px(left + width), self.px(bottom)], fill=colour)
        self.text(left + 0.15, top + 0.12, "In brief", self.heading)
        self.column(left + 0.15, top + 0.55, width - 0.3, bottom - 0.1)

    def table(self, left, top, widths, rows, pitch):
        """A table in a heavy outer frame with fine inner rules, a header row and figures."""
        fine, heavy = max(1, self.dpi // 150), max(2, self.dpi // 60)
        right = left + sum(widths)
        bottom = top + rows * pitch
        for r in range(1, rows):
            y = self.px(top + r * pitch)
            self.draw.line([self.px(left), y, self.px(right), y], fill="black", width=heavy if r == 1 else fine)
        x = left
        for w in widths[:-1]:
            x += w
            self.draw.line([self.px(x), self.px(top), self.px(x), self.px(bottom)], fill="black", width=fine)
        self.draw.rectangle([self.px(left), self.px(top), self.px(right), self.px(bottom)], outline="black",
                            width=heavy)
        for r in range(rows):
            x = left
            for c, w in enumerate(widths):
                text = self.rng.choice(WORDS).title() if r == 0 or c == 0 else "%d.%02d" % (
                    self.rng.randrange(1, 900), self.rng.randrange(100))
                self.text(x + 0.07, top + r * pitch + 0.06, text, self.font)
                x += w

    def scanned(self, blur=0.0, specks=0, jpeg=0, skew=0.0, grain=0):
        """The page as a scanner hands it over: turned by skew degrees (counter-clockwise), on greyish paper
        with grain, blurred, specked, JPEG compressed."""
        img = self.img
        if skew:
            img = img.rotate(skew, resample=Image.BICUBIC, fillcolor="white")
            self.pictures = [self.turned(box, skew) for box in self.pictures]
        if grain:
            rng = np.random.default_rng(self.rng.randrange(1 << 30))
            noise = rng.normal(-7, grain, (img.height, img.width, 1))
            img = Image.fromarray(np.clip(np.asarray(img, dtype=np.float32) + noise, 0, 255).astype(np.uint8))
        if blur:
            img = img.filter(ImageFilter.GaussianBlur(blur))
        if specks:
            draw = ImageDraw.Draw(img)
            for _ in range(specks):
                x, y = self.rng.uniform(0, img.width), self.rng.uniform(0, img.height)
                r = self.rng.uniform(0.4, 1.6) * self.dpi / 150
                draw.ellipse([x - r, y - r, x + r, y + r], fill=(20, 20, 20))
        if jpeg:
            buffer = io.BytesIO()
            img.save(buffer, "JPEG", quality=jpeg)
            img = Image.open(io.BytesIO(buffer.getvalue())).convert("RGB")
        self.img = img

    def turned(self, box, degrees):
        """The bounding box of a box after the page turned about its centre."""
        a = math.radians(degrees)
        cx, cy = self.img.width / 2, self.img.height / 2
        xs, ys = [], []
        for x, y in ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3])):
            xs.append(cx + (x - cx) * math.cos(a) + (y - cy) * math.sin(a))
            ys.append(cy - (x - cx) * math.sin(a) + (y - cy) * math.cos(a))
        return (int(min(xs)), int(min(ys)), int(math.ceil(max(xs))), int(math.ceil(max(ys))))

    def quarter_turn(self):
        """The page fed into the scanner sideways: turned 90 degrees clockwise."""
        h = self.img.height
        self.img = self.img.transpose(Image.ROTATE_270)
        self.pictures = [(h - box[3], box[0], h - box[1], box[2]) for box in self.pictures]


def build_pages():
    pages = []

    # A colour photograph at the top right, the column's lines wrapping around it.
    p = Page("wrap-top-right", 300, 101)
    p.photo("astronaut.png", 4.6, 0.9, 2.8, 2.8)
    p.caption(4.6, 3.8, 2.8, "Plate 1. A traveller in a white suit.")
    p.column(0.9, 0.9, 6.5, 10.8, wrap=(0.9, 4.3, 3.4))
    p.scanned(blur=0.6, jpeg=80)
    pages.append(p)

    # A grey photograph in a thin frame in the left column, its caption two lines long.
    p = Page("grey-framed", 200, 102)
    p.title(0.9, 0.7, "The camera club meets")
    p.photo("camera.png", 0.9, 1.4, 3.0, 3.0, grey=True, frame=2)
    p.caption(0.9, 4.6, 3.2, "Plate 2. A member of the club with his camera on the common, early spring.")
    p.column(0.9, 5.2, 3.2, 10.8)
    p.column(4.4, 1.4, 3.0, 10.8)
    p.scanned(blur=0.7, specks=50, jpeg=75, skew=0.9, grain=6)
    pages.append(p)

    # A colour photograph without a frame across the page, at 150 dpi, skewed the other way.
    p = Page("coffee-150", 150, 103)
    p.title(0.9, 0.7, "Morning at the inn")
    p.column(0.9, 1.3, 3.1, 3.2)
    p.column(4.3, 1.3, 3.1, 3.2)
    p.photo("coffee.png", 0.9, 3.5, 6.5, 4.3)
    p.caption(0.9, 7.95, 6.5, "Plate 3. Coffee served to travellers before the climb.")
    p.column(0.9, 8.5, 3.1, 10.9)
    p.column(4.3, 8.5, 3.1, 10.9)
    p.scanned(blur=0.8, specks=40, jpeg=70, skew=-1.5, grain=8)
    pages.append(p)

    # A pie chart with its legend beside a column.
    p = Page("pie-chart", 300, 104)
    p.title(0.9, 0.7, "What the carts carried")
    p.column(0.9, 1.3, 3.1, 10.8)
    p.picture(pie_chart(p.px(3.2), p.px(2.2), 300), 4.3, 1.4)
    p.caption(4.3, 3.8, 3.1, "Figure 4. Goods by weight.")
    p.column(4.3, 4.3, 3.1, 10.8)
    p.scanned(blur=0.5, jpeg=85, skew=0.4)
    pages.append(p)

    # A line chart across the page at 200 dpi.
    p = Page("line-chart-wide", 200, 105)
    p.title(0.9, 0.7, "Prices over sixty years")
    p.column(0.9, 1.3, 6.5, 3.0)
    p.picture(line_chart(p.rng, p.px(6.2), p.px(3.0), 200), 1.0, 3.3)
    p.caption(1.0, 6.45, 6.2, "Figure 5. The price of grain, salt and wool, every two years.")
    p.column(0.9, 7.0, 6.5, 10.8)
    p.scanned(blur=0.6, specks=30, jpeg=80, skew=-0.6, grain=5)
    pages.append(p)

    # A letter head with the firm's name inside its mark.
    p = Page("logo-name", 300, 106)
    p.picture(logo(p.px(1.3), p.px(1.1), 300), 0.9, 0.7)
    p.text(2.5, 0.95, "Alpina Carriers", p.heading)
    p.text(2.5, 1.35, "roads and passes", p.caption_font)
    p.column(0.9, 2.4, 6.5, 10.0)
    p.scanned(blur=0.5, specks=15, jpeg=85)
    pages.append(p)

    # A pencil sketch without any frame beside a column of text.
    p = Page("pencil-sketch", 200, 107)
    p.column(0.9, 0.9, 3.3, 10.8)
    p.picture(pencil(sample("chelsea.png"), p.px(3.0), p.px(2.2)), 4.5, 1.0)
    p.caption(4.5, 3.4, 3.0, "A cat by the stove, drawn in pencil.")
    p.column(4.5, 3.9, 3.0, 10.8)
    p.scanned(blur=0.6, jpeg=80, skew=1.1, grain=5)
    pages.append(p)

    # A small photograph, an inch and a half wide, inside the column with text above and below it.
    p = Page("small-in-column", 300, 108)
    p.title(0.9, 0.7, "Night skies")
    p.column(0.9, 1.3, 3.1, 4.0)
    p.photo("moon.png", 1.7, 4.2, 1.5, 1.5, grey=True)
    p.caption(1.7, 5.8, 1.6, "The moon in March.")
    p.column(0.9, 6.3, 3.1, 10.8)
    p.column(4.3, 1.3, 3.1, 10.8)
    p.scanned(blur=0.7, specks=60, jpeg=75, grain=6)
    pages.append(p)

    # Two photographs side by side over two columns, each with its caption.
    p = Page("side-by-side", 300, 109)
    p.title(0.9, 0.7, "Two ways to cross the pass")
    p.photo("rocket.jpg", 0.9, 1.3, 3.1, 2.1)
    p.caption(0.9, 3.55, 3.1, "Plate 6. By rocket.")
    p.photo("motorcycle_left.png", 4.3, 1.3, 3.1, 2.1)
    p.caption(4.3, 3.55, 3.1, "Plate 7. By motorcycle.")
    p.column(0.9, 4.1, 3.1, 10.8)
    p.column(4.3, 4.1, 3.1, 10.8)
    p.scanned(blur=0.6, specks=40, jpeg=80, skew=-0.8, grain=5)
    pages.append(p)

    # A screenshot of flat colours with some words of its own, in a column.
    p = Page("screenshot", 200, 110)
    p.title(0.9, 0.7, "Keeping the ledger")
    p.column(0.9, 1.3, 3.1, 10.8)
    p.picture(screenshot(p.px(3.1), p.px(2.3), 200), 4.3, 1.4)
    p.caption(4.3, 3.85, 3.1, "Figure 8. The ledger's window.")
    p.column(4.3, 4.35, 3.1, 10.8)
    p.scanned(blur=0.5, jpeg=85)
    pages.append(p)

    # A heavily blurred, strongly compressed colour photograph at 150 dpi.
    p = Page("blurred-150", 150, 111)
    p.title(0.9, 0.7, "The inn's cat")
    p.column(0.9, 1.3, 6.5, 2.5)
    p.photo("chelsea.png", 2.0, 2.8, 4.3, 2.9)
    p.caption(2.0, 5.85, 4.3, "Plate 9. The inn's cat asleep in the sun.")
    p.column(0.9, 6.4, 6.5, 10.8)
    p.scanned(blur=1.3, specks=80, jpeg=50, grain=7)
    pages.append(p)

    # A dark photograph (stars on a black sky) beside a column.
    p = Page("dark-sky", 200, 112)
    p.title(0.9, 0.7, "Counting the stars")
    p.column(0.9, 1.3, 3.1, 10.8)
    p.photo("hubble_deep_field.jpg", 4.3, 1.4, 3.1, 2.7)
    p.caption(4.3, 4.25, 3.1, "Plate 10. A small patch of the night sky.")
    p.column(4.3, 4.9, 3.1, 10.8)
    p.scanned(blur=0.6, specks=30, jpeg=75, skew=0.7)
    pages.append(p)

    # A grey photograph in a thin frame and a colour one without, in one column, at 300 dpi.
    p = Page("frame-and-none", 300, 113)
    p.column(0.9, 0.9, 3.1, 10.8)
    p.photo("coins.png", 4.4, 1.0, 2.9, 2.3, grey=True, frame=3)
    p.caption(4.4, 3.55, 3.0, "Plate 11. Coins found by the well.")
    p.photo("ihc.png", 4.4, 4.2, 2.9, 2.4)
    p.caption(4.4, 6.75, 3.0, "Plate 12. A stained slice, seen through a lens.")
    p.column(4.4, 7.4, 3.0, 10.8)
    p.scanned(blur=0.7, specks=50, jpeg=75, skew=1.5, grain=6)
    pages.append(p)

    # A page fed sideways: a photograph and two columns, the whole page turned a quarter.
    p = Page("turned-quarter", 200, 114)
    p.title(0.9, 0.7, "Along the river road")
    p.column(0.9, 1.3, 3.1, 10.8)
    p.photo("retina.jpg", 4.3, 1.4, 3.1, 3.1)
    p.caption(4.3, 4.65, 3.1, "Plate 13. The river's branches from above.")
    p.column(4.3, 5.2, 3.1, 10.8)
    p.scanned(blur=0.6, specks=30, jpeg=80)
    p.quarter_turn()
    pages.append(p)

    # A black silhouette and a grey photograph, on a specked 150-dpi scan.
    p = Page("silhouette-150", 150, 115)
    p.title(0.9, 0.7, "Horses of the valley")
    p.column(0.9, 1.3, 3.1, 10.8)
    horse = Image.open(os.path.join(SAMPLES, "horse.png")).convert("L").resize((p.px(2.6), p.px(2.1)))
    p.picture(horse.point(lambda v: 0 if v < 128 else 255).convert("RGB"), 4.5, 1.4)
    p.caption(4.4, 3.7, 3.0, "Figure 14. The shape of a horse.")
    p.photo("camera.png", 4.4, 4.4, 3.0, 2.4, grey=True)
    p.caption(4.4, 6.95, 3.0, "Plate 15. The photographer.")
    p.column(4.4, 7.5, 3.0, 10.8)
    p.scanned(blur=0.7, specks=90, jpeg=70, skew=-1.0, grain=8)
    pages.append(p)

    # A photograph across the page at the top and a chart in a column below, at 200 dpi.
    p = Page("photo-and-chart", 200, 116)
    p.photo("motorcycle_right.png", 0.9, 0.8, 6.5, 3.2)
    p.caption(0.9, 4.15, 6.5, "Plate 16. The machine that carried the post over the pass in the last dry summer.")
    p.column(0.9, 4.8, 3.1, 10.8)
    p.picture(pie_chart(p.px(3.1), p.px(2.0), 200), 4.3, 4.9)
    p.caption(4.3, 7.1, 3.1, "Figure 17. Letters by kind.")
    p.column(4.3, 7.6, 3.1, 10.8)
    p.scanned(blur=0.6, specks=40, jpeg=75, skew=0.5, grain=5)
    pages.append(p)

    # No picture: a tinted sidebar of text beside a column.
    p = Page("tinted-box", 300, 117)
    p.title(0.9, 0.7, "Weather of the year")
    p.column(0.9, 1.3, 3.9, 10.8)
    p.tinted_box(5.1, 1.3, 2.3, 6.0, (222, 232, 245))
    p.column(5.1, 6.3, 2.3, 10.8)
    p.scanned(blur=0.6, specks=40, jpeg=80, skew=0.6, grain=5)
    pages.append(p)

    # No picture: a table in a heavy frame between paragraphs.
    p = Page("framed-table", 200, 118)
    p.title(0.9, 0.7, "Tolls at the bridges")
    p.column(0.9, 1.3, 6.5, 3.0)
    p.table(0.9, 3.3, (1.7, 1.2, 1.2, 1.2, 1.2), 9, 0.34)
    p.column(0.9, 6.7, 6.5, 10.8)
    p.scanned(blur=0.6, specks=30, jpeg=80, skew=-0.5)
    pages.append(p)
    return pages


def write_jpeg_pdf(path, jpeg, size, dpi):
    """A one-page PDF showing the JPEG (its bytes as they are) over the whole page at dpi."""
    width, height = size
    points = (width * 72 / dpi, height * 72 / dpi)
    content = b"q %.2f 0 0 %.2f 0 0 cm /Page Do Q" % points
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Resources << /XObject << /Page 4 0 R >> >> "
               b"/Contents 5 0 R >>" % points,
               b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
               b"/Filter /DCTDecode /Length %d >>\nstream\n" % (width, height, len(jpeg)) + jpeg + b"\nendstream",
               b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as file:
        file.write(out)


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    if not os.path.isdir(SAMPLES):
        sys.exit("the sample photographs of python3-skimage are needed (" + SAMPLES + ")")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "truth.tsv"), "w") as truth:
        for page in build_pages():
            # The PDF holds the page as a JPEG, as a conversion reads it; the PNG is that JPEG decoded.
            buffer = io.BytesIO()
            page.img.save(buffer, "JPEG", quality=85)
            write_jpeg_pdf(os.path.join(out, page.name + ".pdf"), buffer.getvalue(), page.img.size, page.dpi)
            Image.open(buffer).convert("RGB").save(os.path.join(out, page.name + ".png"), dpi=(page.dpi, page.dpi))
            with open(os.path.join(out, page.name + ".words"), "w") as words:
                words.write("".join(word + "\n" for word in sorted(page.words)))
            if not page.pictures:
                truth.write(page.name + "\t" + str(page.dpi) + "\n")
            for box in page.pictures:
                truth.write("\t".join([page.name, str(page.dpi)] + [str(v) for v in box]) + "\n")


if __name__ == "__main__":
    main()
