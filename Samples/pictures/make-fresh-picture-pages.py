#!/usr/bin/python3
"""Typesets a third picture page set with LibreOffice instead of drawing it:
each page is a flat ODF text document (paragraphs in one, two or three
columns, pictures in frames anchored on the page, text wrapping around them,
a caption in a text frame, a shaded table), turned into PDF by LibreOffice
headless, drawn by pdftoppm at 150, 200 or 300 dpi and scanned through a
degradation model: a slight skew, grain, blur, JPEG, and grey, colour or
black and white. The pictures are python3-skimage's sample photographs, a
logo, a bar chart and a line chart with labels and a line drawing, the last
three drawn here.

The files are as those of the other picture sets, so LAPicturesBench FOLDER
reads them: NAME.pdf holding the page as one JPEG, NAME.png with the pixels
of that JPEG, truth.tsv with a line per picture (page, dpi, left, top, right,
bottom in the page image's pixels, right and bottom exclusive; the page and
dpi alone for a page without pictures) and NAME.words with the words the page
shows outside its pictures.

Usage: make-fresh-picture-pages.py OUTPUT_FOLDER
"""

import base64
import glob
import importlib.util
import io
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("picture_pages_2", os.path.join(HERE, "make-picture-pages-2.py"))
pages2 = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pages2)

SAMPLES = pages2.SAMPLES
SANS = pages2.SANS
WORDS = ("harbour masters counted ships arriving from distant ports each morning while merchants waited along "
         "quays for cargo timber copper cloth spices coffee grain clerks wrote every barrel into ledgers kept "
         "beside customs house windows sailors mended nets under warm afternoon light").split()

# A4 in centimetres, its margins, and the three-column grid inside them.
PAGE_W, PAGE_H, MARGIN = 21.0, 29.7, 2.0
GAP = 0.6
COL3 = (PAGE_W - 2 * MARGIN - 2 * GAP) / 3
COL2 = (PAGE_W - 2 * MARGIN - GAP) / 2

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')

STYLES = """
<office:font-face-decls>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
</office:font-face-decls>
<office:styles>
 <style:default-style style:family="paragraph">
  <style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.18cm" fo:text-align="justify"/>
  <style:text-properties style:font-name="Liberation Serif" fo:font-size="10pt" fo:language="en" fo:country="GB"/>
 </style:default-style>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="pm"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
   fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
 <style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:text-align="start"
   fo:margin-bottom="0.4cm"/><style:text-properties style:font-name="Liberation Sans" fo:font-size="20pt"
   fo:font-weight="bold"/></style:style>
 <style:style style:name="Left" style:family="paragraph"><style:paragraph-properties fo:text-align="start"
   fo:margin-bottom="0cm"/></style:style>
 <style:style style:name="Cap" style:family="paragraph"><style:paragraph-properties fo:text-align="start"/>
   <style:text-properties fo:font-size="9pt" fo:font-style="italic"/></style:style>
 <style:style style:name="Cell" style:family="paragraph"><style:paragraph-properties fo:text-align="start"
   fo:margin-bottom="0cm"/><style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt"/></style:style>
 <style:style style:name="S2" style:family="section"><style:section-properties><style:columns fo:column-count="2"
   fo:column-gap="0.6cm"/></style:section-properties></style:style>
 <style:style style:name="S3" style:family="section"><style:section-properties><style:columns fo:column-count="3"
   fo:column-gap="0.6cm"/></style:section-properties></style:style>
 %s
 <style:style style:name="Tab" style:family="table"><style:table-properties style:width="17cm"
   table:align="margins" fo:margin-top="0.3cm" fo:margin-bottom="0.4cm"/></style:style>
 <style:style style:name="Head" style:family="table-cell"><style:table-cell-properties fo:background-color="#9aa7b8"
   fo:padding="0.08cm" fo:border="none"/></style:style>
 <style:style style:name="Odd" style:family="table-cell"><style:table-cell-properties fo:background-color="#dde3ea"
   fo:padding="0.08cm" fo:border="none"/></style:style>
 <style:style style:name="Even" style:family="table-cell"><style:table-cell-properties fo:padding="0.08cm"
   fo:border="none"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm"/></office:master-styles>
"""


def frame_style(name, wrap, border):
    """A graphic style placing its frame by its page coordinates; wrap is how the text flows around it."""
    return ('<style:style style:name="%s" style:family="graphic"><style:graphic-properties style:wrap="%s" '
            'style:number-wrapped-paragraphs="no-limit" style:vertical-pos="from-top" style:vertical-rel="page" '
            'style:horizontal-pos="from-left" style:horizontal-rel="page" fo:margin-left="0.3cm" '
            'fo:margin-right="0.3cm" fo:margin-top="0.2cm" fo:margin-bottom="0.2cm" fo:padding="0cm" '
            'fo:border="%s" draw:fill="none" fo:background-color="transparent"/></style:style>' % (name, wrap, border))


FRAME_STYLES = "".join(frame_style(n, w, b) for n, w, b in (
    ("fnone", "none", "none"), ("fpar", "parallel", "none"), ("fright", "right", "none"),
    ("fleft", "left", "none"), ("fbox", "none", "0.05cm solid #000000"), ("ftext", "none", "none")))


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Page:
    def __init__(self, name, dpi, mode, seed):
        self.name, self.dpi, self.mode = name, dpi, mode
        self.rng = random.Random(seed)
        self.frames, self.body, self.words = [], [], set()
        self.pictures = []  # boxes in centimetres: left, top, width, height

    def prose(self, length):
        line = [self.rng.choice(WORDS) for _ in range(length)]
        line[0] = line[0].capitalize()
        self.words.update(line)
        return " ".join(line) + "."

    def paragraphs(self, count, length=(40, 70), style=None):
        attr = ' text:style-name="%s"' % style if style else ""
        return "".join('<text:p%s>%s</text:p>' % (attr, self.prose(self.rng.randint(*length))) for _ in range(count))

    def text(self, xml, words=""):
        self.words.update(w.lower().strip(".,:;") for w in words.split())
        self.body.append(xml)

    def title(self, text):
        self.text('<text:p text:style-name="Title">%s</text:p>' % escape(text), text)

    def columns(self, count, paragraphs, length=(40, 70)):
        self.body.append('<text:section text:style-name="S%d" text:name="c%d">%s</text:section>'
                         % (count, len(self.body), self.paragraphs(paragraphs, length)))

    def flow(self, paragraphs, length=(40, 70)):
        self.body.append(self.paragraphs(paragraphs, length))

    def picture(self, img, x, y, w, style="fnone"):
        """img in a frame at x, y (cm from the page's corner) w wide, its height from its proportions."""
        h = w * img.height / img.width
        buffer = io.BytesIO()
        img.convert("RGB").save(buffer, "PNG")
        data = base64.b64encode(buffer.getvalue()).decode()
        self.frames.append('<draw:frame draw:style-name="%s" draw:name="p%d" text:anchor-type="page" '
                           'text:anchor-page-number="1" svg:x="%.3fcm" svg:y="%.3fcm" svg:width="%.3fcm" '
                           'svg:height="%.3fcm" draw:z-index="%d"><draw:image><office:binary-data>%s'
                           '</office:binary-data></draw:image></draw:frame>'
                           % (style, len(self.frames), x, y, w, h, len(self.frames), data))
        # A framed picture's box holds its border drawn on the frame's edge.
        pad = 0.05 if style == "fbox" else 0.0
        self.pictures.append((x - pad, y - pad, w + 2 * pad, h + 2 * pad))
        return h

    def text_frame(self, x, y, w, h, text):
        self.words.update(word.lower().strip(".,:;") for word in text.split())
        self.frames.append('<draw:frame draw:style-name="ftext" draw:name="t%d" text:anchor-type="page" '
                           'text:anchor-page-number="1" svg:x="%.3fcm" svg:y="%.3fcm" svg:width="%.3fcm" '
                           'svg:height="%.3fcm" draw:z-index="%d"><draw:text-box><text:p text:style-name="Cap">'
                           '%s</text:p></draw:text-box></draw:frame>'
                           % (len(self.frames), x, y, w, h, 50 + len(self.frames), escape(text)))

    def table(self, rows):
        cells = []
        for i, row in enumerate(rows):
            self.words.update(c.lower() for c in row for c in c.split())
            style = "Head" if i == 0 else ("Odd" if i % 2 else "Even")
            cells.append("<table:table-row>%s</table:table-row>" % "".join(
                '<table:table-cell table:style-name="%s"><text:p text:style-name="Cell">%s</text:p>'
                '</table:table-cell>' % (style, escape(c)) for c in row))
        self.body.append('<table:table table:name="t" table:style-name="Tab"><table:table-column '
                         'table:number-columns-repeated="%d"/>%s</table:table>' % (len(rows[0]), "".join(cells)))

    def fodt(self):
        # Page-anchored frames come first in the body, before the first paragraph.
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.text">%s<office:body><office:text>%s%s'
                '</office:text></office:body></office:document>\n'
                % (NS, STYLES % FRAME_STYLES, "".join(self.frames), "".join(self.body)))


def font(size):
    return ImageFont.truetype(SANS, size)


def inked(img):
    """img cut to its ink, so that the picture's frame is the picture's ink box."""
    grey = np.asarray(img.convert("L"))
    ys, xs = np.nonzero(grey < 235)
    return img.crop((xs.min(), ys.min(), xs.max() + 1, ys.max() + 1))


def bar_chart(rng):
    """Bars of four harbours over five years with a figure over each bar, years under the axis, a legend."""
    w, h = 1500, 1000
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    small, big = font(30), font(38)
    draw.text((90, 10), "Ships entered, thousands", font=big, fill="black")
    left, top, right, bottom = 110, 90, w - 30, h - 90
    draw.line([left, bottom, right, bottom], fill="black", width=3)
    draw.line([left, top, left, bottom], fill="black", width=3)
    for k in range(5):
        y = bottom - (bottom - top) * k / 4
        draw.line([left - 12, y, left, y], fill="black", width=3)
        draw.text((10, y - 18), "%d" % (k * 25), font=small, fill="black")
    colours = ((40, 90, 170), (200, 80, 50), (80, 160, 80))
    group = (right - left) / 5
    for i, year in enumerate(range(1905, 1930, 5)):
        for j, colour in enumerate(colours):
            v = rng.uniform(20, 95)
            x0 = left + group * i + 25 + j * (group - 50) / 3
            x1 = x0 + (group - 50) / 3 - 8
            y0 = bottom - (bottom - top) * v / 100
            draw.rectangle([x0, y0, x1, bottom], fill=colour)
            draw.text((x0, y0 - 34), "%d" % v, font=small, fill="black")
        draw.text((left + group * i + group / 2 - 35, bottom + 12), str(year), font=small, fill="black")
    for j, (colour, label) in enumerate(zip(colours, ("North", "South", "East"))):
        draw.rectangle([right - 300, 20 + j * 40, right - 270, 46 + j * 40], fill=colour)
        draw.text((right - 255, 14 + j * 40), label, font=small, fill="black")
    return inked(img)


def line_chart(rng):
    """Two series with markers over a grid of dashes, labelled axes and a key."""
    w, h = 1500, 950
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    small = font(30)
    left, top, right, bottom = 120, 40, w - 30, h - 120
    for k in range(5):
        y = bottom - (bottom - top) * k / 4
        for x in range(left, right, 24):
            draw.line([x, y, x + 10, y], fill=(170, 170, 170), width=2)
        draw.text((15, y - 18), "%d.%d" % (k, 5 * (k % 2)), font=small, fill="black")
    draw.line([left, bottom, right, bottom], fill="black", width=3)
    draw.line([left, top, left, bottom], fill="black", width=3)
    for i in range(9):
        x = left + (right - left) * i / 8
        draw.line([x, bottom, x, bottom + 12], fill="black", width=3)
        draw.text((x - 35, bottom + 18), str(1890 + 5 * i), font=small, fill="black")
    draw.text(((left + right) / 2 - 120, bottom + 65), "Year of the count", font=small, fill="black")
    for colour, label, k in (((20, 20, 20), "Timber", 0), ((210, 60, 40), "Copper", 1)):
        level, points = rng.uniform(0.3, 0.6), []
        for i in range(17):
            level = min(0.95, max(0.05, level + rng.uniform(-0.1, 0.1)))
            points.append((left + (right - left) * i / 16, bottom - (bottom - top) * level))
        draw.line(points, fill=colour, width=5)
        for x, y in points[::2]:
            draw.rectangle([x - 9, y - 9, x + 9, y + 9], fill=colour)
        draw.line([left + 40, top + 20 + 45 * k, left + 110, top + 20 + 45 * k], fill=colour, width=5)
        draw.text((left + 125, top + 2 + 45 * k), label, font=small, fill="black")
    return inked(img)


def line_drawing(rng):
    """A harbour crane and a ship drawn in black lines: hull, masts, rigging, a jib with its cables, waves."""
    w, h = 1100, 1300
    img = Image.new("RGB", (w, h), "white")
    draw = ImageDraw.Draw(img)
    draw.rectangle([4, 4, w - 5, h - 5], outline="black", width=4)
    draw.polygon([(120, 900), (980, 900), (880, 1040), (220, 1040)], outline="black", width=6)
    for x in (330, 560, 780):
        draw.line([x, 900, x, 260 + (x - 330) // 4], fill="black", width=6)
        for k in range(4):
            y = 330 + k * 130 + (x - 330) // 4
            draw.line([x - 110 + k * 10, y, x + 110 - k * 10, y], fill="black", width=4)
            draw.line([x, y - 60, x + 180 - k * 20, 900], fill="black", width=2)
            draw.line([x, y - 60, x - 180 + k * 20, 900], fill="black", width=2)
    for k in range(6):
        y = 1080 + k * 35
        points = [(20 + t * 27, y + 12 * math.sin(t / 1.6 + k)) for t in range(40)]
        draw.line(points, fill="black", width=3)
    for _ in range(40):
        x, y = rng.uniform(40, w - 40), rng.uniform(40, 200)
        draw.arc([x, y, x + 40, y + 20], 200, 340, fill="black", width=3)
    return img


def photo(name, crop=None, grey=False):
    img = pages2.sample(name)
    if crop:
        img = img.crop(crop)
    return img.convert("L").convert("RGB") if grey else img


def logo():
    """A round seal holding the firm's initials, in two colours."""
    s = 600
    img = Image.new("RGB", (s, s), "white")
    draw = ImageDraw.Draw(img)
    draw.ellipse([0, 0, s - 1, s - 1], fill=(150, 30, 40))
    draw.ellipse([50, 50, s - 51, s - 51], outline="white", width=14)
    draw.polygon([(300, 110), (470, 420), (130, 420)], fill=(240, 200, 90))
    draw.text((160, 425), "HQ", font=ImageFont.truetype(pages2.SANS_BOLD, 110), fill="white")
    return img


def build_pages():
    pages = []
    rows = [("Port", "Ships", "Tonnes", "Share")] + [
        (p, str(100 + 37 * i), "%d,%03d" % (12 + i, 117 * i % 1000), "%d %%" % (9 + 3 * i))
        for i, p in enumerate(("Ashby", "Brill", "Carrow", "Dunmore", "Eastleigh", "Felton", "Garth"))]

    def page(name, dpi, mode):
        p = Page(name, dpi, mode, 900 + len(pages))
        pages.append(p)
        return p

    # A colour photograph in the middle column of three, the columns' text above and below it.
    p = page("middle-photo-colour-300", 300, "colour")
    p.title("The new quay opens")
    p.picture(photo("coffee.png"), MARGIN + COL3 + GAP, 11.0, COL3)
    p.columns(3, 9)
    # A photograph in the middle of one column, the text running past it on both sides.
    p = page("wrapped-photo-grey-200", 200, "grey")
    p.title("Warehouses by the water")
    p.picture(photo("rocket.jpg", (120, 0, 520, 427)), 7.0, 9.0, 7.0, "fpar")
    p.flow(9)
    # A letter with a small logo at its top right.
    p = page("letter-logo-colour-150", 150, "colour")
    p.picture(logo(), PAGE_W - MARGIN - 2.6, 1.6, 2.6)
    p.text('<text:p text:style-name="Left">Garth Shipping Company</text:p><text:p text:style-name="Left">'
           '14 Harbour Row</text:p><text:p text:style-name="Left">Felton</text:p><text:p/><text:p>'
           '3 March 1921</text:p><text:p>Dear Sir,</text:p>',
           "Garth Shipping Company 14 Harbour Row Felton 3 March 1921 Dear Sir,")
    p.flow(5, (50, 80))
    p.text("<text:p>Yours faithfully,</text:p><text:p>A. Brill, harbour master</text:p>",
           "Yours faithfully, A. Brill, harbour master")
    # A framed picture with its caption beside it, text above and below.
    p = page("framed-caption-grey-300", 300, "grey")
    p.title("Cargo of the week")
    p.flow(2)
    h = p.picture(photo("motorcycle_left.png", grey=True), MARGIN, 8.5, 9.0, "fbox")
    p.text_frame(MARGIN + 9.6, 8.5 + h - 3.0, 17 - 9.6, 3.0,
                 "Figure 3. The engine crated on the quay before loading, seen from the warehouse door.")
    p.flow(4)
    # A wide photograph over two of three columns under a title.
    p = page("wide-photo-colour-200", 200, "colour")
    p.title("Summer on the river wharves")
    p.picture(photo("astronaut.png", (0, 60, 512, 340)), MARGIN, 3.8, 2 * COL3 + GAP)
    p.columns(3, 10)
    # A bar chart with its labels in a column of text.
    p = page("bar-chart-grey-150", 150, "grey")
    p.title("Traffic of the four harbours")
    p.flow(2)
    p.picture(bar_chart(p.rng), MARGIN + 1.5, 9.5, 14.0)
    p.flow(3)
    # A line chart with its labels under two columns of text.
    p = page("line-chart-colour-300", 300, "colour")
    p.title("Prices at the timber market")
    p.picture(line_chart(p.rng), MARGIN, 15.5, 11.0, "fright")
    p.columns(2, 8)
    # A line drawing at the left with the text beside it.
    p = page("line-drawing-bw-200", 200, "bw")
    p.title("The old crane")
    p.picture(line_drawing(p.rng), MARGIN, 5.0, 7.5, "fright")
    p.flow(8)
    # A photograph at the very top of the page, over the margin.
    p = page("top-photo-grey-300", 300, "grey")
    p.picture(photo("chelsea.png"), 3.0, 0.3, 15.0)
    p.flow(5)
    # Two photographs stacked in the left of two columns.
    p = page("stacked-photos-colour-150", 150, "colour")
    p.title("Two views of the customs house")
    h = p.picture(photo("motorcycle_right.png", (100, 0, 600, 500)), MARGIN, 4.2, COL2, "fnone")
    p.picture(photo("camera.png"), MARGIN, 4.2 + h + 0.6, COL2 * 0.8, "fnone")
    p.columns(2, 9)
    # No picture: a table with a shaded head and shaded rows between paragraphs.
    p = page("shaded-table-grey-200", 200, "grey")
    p.title("Ships entered in the year")
    p.flow(2)
    p.table(rows)
    p.flow(3)
    # A halftoned photograph in black and white beside a column of text.
    p = page("halftone-photo-bw-150", 150, "bw-dither")
    p.title("The lighthouse keeper")
    p.picture(photo("moon.png"), PAGE_W - MARGIN - 7.0, 6.0, 7.0, "fleft")
    p.flow(8)
    return pages


def skewed_box(box, degrees, size):
    """The bounding box of a box after the page turned about its centre by degrees (counter-clockwise)."""
    a = math.radians(degrees)
    cx, cy = size[0] / 2, size[1] / 2
    xs, ys = [], []
    for x, y in ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3])):
        xs.append(cx + (x - cx) * math.cos(a) + (y - cy) * math.sin(a))
        ys.append(cy - (x - cx) * math.sin(a) + (y - cy) * math.cos(a))
    return (max(0, int(min(xs))), max(0, int(min(ys))), min(size[0], int(math.ceil(max(xs)))),
            min(size[1], int(math.ceil(max(ys)))))


def scanned(page, img):
    """The drawn page as a scanner hands it over, and its picture boxes in its pixels."""
    rng = np.random.default_rng(page.rng.randrange(1 << 30))
    skew = page.rng.choice((-1, 1)) * page.rng.uniform(0.3, 1.2)
    cm = page.dpi / 2.54
    boxes = [(x * cm, y * cm, (x + w) * cm, (y + h) * cm) for x, y, w, h in page.pictures]
    img = img.rotate(skew, resample=Image.BICUBIC, fillcolor="white")
    boxes = [skewed_box(b, skew, img.size) for b in boxes]
    noise = rng.normal(-6, 5, (img.height, img.width, 1))
    img = Image.fromarray(np.clip(np.asarray(img, dtype=np.float32) * 0.96 + noise, 0, 255).astype(np.uint8))
    img = img.filter(ImageFilter.GaussianBlur(0.6 * page.dpi / 150))
    if page.mode == "grey":
        img = img.convert("L")
    elif page.mode == "bw":
        img = img.convert("L").point(lambda v: 255 if v > 150 else 0)
    elif page.mode == "bw-dither":
        img = img.convert("L").convert("1").convert("L")
    return img.convert("RGB"), boxes


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    for tool in ("soffice", "pdftoppm"):
        if not shutil.which(tool):
            sys.exit(tool + " is needed")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    pages = build_pages()
    with tempfile.TemporaryDirectory() as work:
        for page in pages:
            with open(os.path.join(work, page.name + ".fodt"), "w") as f:
                f.write(page.fodt())
        subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "lo"), "--headless",
                        "--convert-to", "pdf", "--outdir", os.path.join(work, "pdf")]
                       + sorted(glob.glob(os.path.join(work, "*.fodt"))), check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(out, "truth.tsv"), "w") as truth:
            for page in pages:
                stem = os.path.join(work, page.name)
                subprocess.run(["pdftoppm", "-r", str(page.dpi), "-png", "-singlefile",
                                os.path.join(work, "pdf", page.name + ".pdf"), stem], check=True)
                img, boxes = scanned(page, Image.open(stem + ".png").convert("RGB"))
                buffer = io.BytesIO()
                img.save(buffer, "JPEG", quality=80)
                pages2.write_jpeg_pdf(os.path.join(out, page.name + ".pdf"), buffer.getvalue(), img.size, page.dpi)
                Image.open(buffer).convert("RGB").save(os.path.join(out, page.name + ".png"),
                                                       dpi=(page.dpi, page.dpi))
                with open(os.path.join(out, page.name + ".words"), "w") as words:
                    words.write("".join(w + "\n" for w in sorted(w.lower() for w in page.words if w)))
                if not boxes:
                    truth.write(page.name + "\t" + str(page.dpi) + "\n")
                for box in boxes:
                    truth.write("\t".join([page.name, str(page.dpi)] + [str(v) for v in box]) + "\n")


if __name__ == "__main__":
    main()
