#!/usr/bin/python3
"""Typesets newspaper pages with LibreOffice and scans them: a title over a
three-column section with subheads, photographs from scikit-image's sample
images (light ones and dark ones, at the top of a column, in its middle and
at its bottom) with italic captions of one and two lines under them, and a
running header or footer with the page number.

Each page is written as a flat OpenDocument text (NAME.fodt), typeset into a
PDF by LibreOffice, rendered at 200 dpi, turned by a slight skew, blurred,
grained and stored as JPEG quality 60 in a one-page PDF (NAME.pdf, for the
silent run); NAME.png is that JPEG decoded (for la-host). truth.tsv lists the
zones in the format make-magazine-pages.py writes (page, dpi, kind, column,
order, left, top, right, bottom; right and bottom exclusive): text zones are
the blocks pdftotext -bbox-layout finds on the typeset page, joined into one
zone per run of body text in a column; photographs are taken from a second
typesetting of the page whose photographs are black, which sets every line
where the first one does.

Usage: make-typeset-pages.py OUTPUT_FOLDER
"""

import base64
import importlib.util
import io
import math
import os
import random
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import numpy as np
from PIL import Image, ImageFilter

DPI = 200
SKIMAGE_DATA = "/usr/lib/python3/dist-packages/skimage/data/"
WORDS = ("the river council bridge town plans valley road heavy trucks water mayor residents engineers "
         "million cost years crossing traffic noise produce farmers market tuesday work new old ninety "
         "about from which because across long way could would asked said heard welcomed served round "
         "four hundred stone iron span north south bank ferry toll carts stalls church mill square").split()

NAMESPACES = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
              'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
              'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
              'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
              'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
              'xmlns:xlink="http://www.w3.org/1999/xlink" '
              'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')

STYLES = """<office:styles>
 <style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" fo:margin-bottom="0.08in" fo:text-indent="0.15in"/><style:text-properties fo:font-size="9.5pt" fo:font-family="'DejaVu Serif'" fo:hyphenate="true"/></style:style>
 <style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:text-align="start" fo:margin-bottom="0.12in"/><style:text-properties fo:font-size="28pt" fo:font-weight="bold" fo:font-family="'DejaVu Sans'"/></style:style>
 <style:style style:name="Head" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.06in"/><style:text-properties fo:font-size="15pt" fo:font-weight="bold" fo:font-family="'DejaVu Sans'"/></style:style>
 <style:style style:name="Cap" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.1in"/><style:text-properties fo:font-size="8pt" fo:font-style="italic" fo:font-family="'DejaVu Sans'"/></style:style>
 <style:style style:name="Run" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-size="8pt" fo:font-family="'DejaVu Sans'"/></style:style>
 <style:style style:name="Pic" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.04in"/></style:style>
 <style:style style:name="ColumnStart" style:family="paragraph" style:parent-style-name="Body"><style:paragraph-properties fo:break-before="column"/></style:style>
 <style:style style:name="PicColumnStart" style:family="paragraph" style:parent-style-name="Pic"><style:paragraph-properties fo:break-before="column"/></style:style>
</office:styles>"""

AUTOMATIC_STYLES = """<office:automatic-styles>
 <style:page-layout style:name="pm"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="0.5in" fo:margin-bottom="0.5in" fo:margin-left="0.7in" fo:margin-right="0.7in"/><style:header-style/><style:footer-style/></style:page-layout>
 <style:style style:name="Sect3" style:family="section"><style:section-properties text:dont-balance-text-columns="true"><style:columns fo:column-count="3" fo:column-gap="0.25in"/></style:section-properties></style:style>
 <style:style style:name="fr" style:family="graphic"><style:graphic-properties style:wrap="none" style:vertical-pos="top" style:horizontal-pos="center" style:horizontal-rel="paragraph"/></style:style>
</office:automatic-styles>"""


def load_magazine_module():
    """The magazine page set's script, for its JPEG page writer."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-magazine-pages.py")
    spec = importlib.util.spec_from_file_location("magazine_pages", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.DPI = DPI
    return module


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


class Page:
    """One page: its title, its running title and the three columns' items in order."""

    def __init__(self, name, seed, title, running, header):
        self.name = name
        self.rng = random.Random(seed)
        self.title = title
        self.running = running
        self.header = header
        self.columns = [[], [], []]

    def words(self, count):
        text = " ".join(self.rng.choice(WORDS) for _ in range(count))
        return text[0].upper() + text[1:] + "."

    def body(self, column, paragraphs, words=(25, 45)):
        for _ in range(paragraphs):
            self.columns[column].append(("body", self.words(self.rng.randrange(*words))))

    def head(self, column, text):
        self.columns[column].append(("head", text))

    def photo(self, column, image, width, caption):
        self.columns[column].append(("photo", (image, width)))
        self.columns[column].append(("caption", caption))

    def fodt(self, black_photos=False):
        body = ['<text:p text:style-name="Title">%s</text:p>' % escape(self.title),
                '<text:section text:name="S1" text:style-name="Sect3">']
        for index, items in enumerate(self.columns):
            for position, (kind, value) in enumerate(items):
                first = index > 0 and position == 0
                if kind == "photo":
                    style = "PicColumnStart" if first else "Pic"
                    body.append('<text:p text:style-name="%s">%s</text:p>' % (style, frame(*value, black_photos)))
                elif kind == "head":
                    body.append('<text:p text:style-name="%s">%s</text:p>' % ("ColumnStart" if first else "Head",
                                                                              escape(value)))
                else:
                    style = {"body": "Body", "caption": "Cap"}[kind]
                    body.append('<text:p text:style-name="%s">%s</text:p>' % ("ColumnStart" if first else style,
                                                                              escape(value)))
        body.append("</text:section>")
        running = '<text:p text:style-name="Run">%s<text:page-number text:select-page="current">3</text:page-number>' \
                  "</text:p>" % escape(self.running)
        part = "style:header" if self.header else "style:footer"
        master = ('<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm">'
                  "<%s>%s</%s></style:master-page></office:master-styles>" % (part, running, part))
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document %s office:version="1.3" '
                'office:mimetype="application/vnd.oasis.opendocument.text">\n%s\n%s\n%s\n'
                "<office:body><office:text>\n%s\n</office:text></office:body></office:document>\n"
                % (NAMESPACES, STYLES, AUTOMATIC_STYLES, master, "\n".join(body)))


def frame(image, width, black):
    """A photograph's frame, width inches wide at its own aspect, or a black one of the same size."""
    picture = Image.open(os.path.join(SKIMAGE_DATA, image)).convert("RGB")
    height = width * picture.height / picture.width
    if black:
        picture = Image.new("RGB", picture.size, "black")
    buffer = io.BytesIO()
    picture.save(buffer, "PNG")
    return ('<draw:frame draw:style-name="fr" text:anchor-type="paragraph" svg:width="%.3fin" svg:height="%.3fin">'
            "<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame>"
            % (width, height, base64.b64encode(buffer.getvalue()).decode()))


def typeset(fodt, folder, name):
    """The first page of the typeset document, its PDF's path and the page image at DPI (grey)."""
    source = os.path.join(folder, name + ".fodt")
    with open(source, "w") as file:
        file.write(fodt)
    profile = "file://" + os.path.join(folder, "office-profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "--outdir",
                    folder, source], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pdf = os.path.join(folder, name + ".pdf")
    subprocess.run(["pdftoppm", "-r", str(DPI), "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                    os.path.join(folder, name)], check=True)
    return pdf, Image.open(os.path.join(folder, name + ".png")).convert("RGB")


def text_blocks(pdf):
    """The text blocks of the PDF's first page: (text, box in page pixels at DPI)."""
    out = subprocess.run(["pdftotext", "-bbox-layout", "-f", "1", "-l", "1", pdf, "-"], check=True,
                         capture_output=True, text=True).stdout
    out = re.sub(r"<!DOCTYPE[^>]*>", "", out)
    root = ElementTree.fromstring(out)
    scale = DPI / 72
    blocks = []
    for block in root.iter("{http://www.w3.org/1999/xhtml}block"):
        words = [w.text or "" for w in block.iter("{http://www.w3.org/1999/xhtml}word")]
        box = [float(block.get(k)) * scale for k in ("xMin", "yMin", "xMax", "yMax")]
        blocks.append((" ".join(words), [int(box[0]), int(box[1]), int(math.ceil(box[2])), int(math.ceil(box[3]))]))
    return blocks


def runs(mask_counts, least):
    """The runs of indices whose count reaches least, as (first, last + 1)."""
    where = np.flatnonzero(mask_counts >= least)
    if len(where) == 0:
        return []
    return [(int(run[0]), int(run[-1]) + 1) for run in np.split(where, np.flatnonzero(np.diff(where) > 1) + 1)]


def photo_boxes(image):
    """The boxes of the black photographs of the second typesetting: split into bands across,
    each band into its photographs down, each photograph's sides tightened."""
    dark = np.asarray(image.convert("L")) < 40
    least = DPI // 2
    boxes = []
    for left, right in runs(dark.sum(axis=0), least):
        for top, bottom in runs(dark[:, left:right].sum(axis=1), (right - left) // 2):
            if bottom - top < least:
                continue
            for inner_left, inner_right in runs(dark[top:bottom, left:right].sum(axis=0), (bottom - top) // 2):
                if inner_right - inner_left >= least:
                    boxes.append([left + inner_left, top, left + inner_right, bottom])
    return boxes


def zones_of(page, blocks, photos, width):
    """The page's zones (kind, column, ordered, box), the text joined into runs per column."""
    captions = {text for items in page.columns for kind, text in items if kind == "caption"}
    heads = {text for items in page.columns for kind, text in items if kind == "head"}
    column_width = width / 3
    zones = []
    for text, box in blocks:
        if text.startswith(" ".join(page.running.split()[:2])):
            kind = "header" if page.header else "footer"
        elif text == page.title:
            kind = "title"
        elif any(text.replace(" ", "") == c.replace(" ", "") for c in captions):
            kind = "caption"
        elif any(text.replace(" ", "") == h.replace(" ", "") for h in heads):
            kind = "title"
        else:
            kind = "text"
        zones.append([kind, box])
    zones += [["photo", box] for box in photos]
    out = []
    for kind, box in zones:
        column = 0 if kind in ("header", "footer") or box[2] - box[0] > column_width * 1.2 else \
            min(2, int((box[0] + box[2]) / 2 / column_width)) + 1
        out.append([kind, column, box])
    # Body text blocks of one column with nothing else between them are one zone.
    out.sort(key=lambda z: (z[1], z[2][1]))
    joined = []
    for zone in out:
        last = joined[-1] if joined else None
        if last and zone[0] == "text" and last[0] == "text" and last[1] == zone[1] and zone[1] > 0:
            last[2] = [min(last[2][0], zone[2][0]), last[2][1], max(last[2][2], zone[2][2]), zone[2][3]]
        else:
            joined.append(zone)
    return joined


def reading_order(zones):
    """Header (or the title first), columns left to right top to bottom, footer last; photos and captions 0."""
    def rank(zone):
        kind, column, box = zone
        if kind == "header":
            return (0, 0, 0)
        if kind == "footer":
            return (3, 0, 0)
        return (1 if column == 0 else 2, column, box[1])
    ordered = sorted(zones, key=rank)
    out, order = [], 0
    for kind, column, box in ordered:
        flows = kind not in ("photo", "caption")
        order += 1 if flows else 0
        out.append([kind, column, order if flows else 0] + box)
    return out


def turned(box, angle, size):
    """The bounding box of box turned by angle degrees (counter-clockwise) about the page's centre."""
    cx, cy = size[0] / 2, size[1] / 2
    a = math.radians(angle)
    xs, ys = [], []
    for x, y in ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3])):
        dx, dy = x - cx, y - cy
        xs.append(cx + dx * math.cos(a) + dy * math.sin(a))
        ys.append(cy - dx * math.sin(a) + dy * math.cos(a))
    return [int(min(xs)), int(min(ys)), int(math.ceil(max(xs))), int(math.ceil(max(ys)))]


def scanned(image, angle, seed):
    """The page turned, blurred, grained and stored as JPEG quality 60: the JPEG's bytes."""
    rng = np.random.default_rng(seed)
    img = image.rotate(angle, resample=Image.BICUBIC, fillcolor="white").filter(ImageFilter.GaussianBlur(0.7))
    noisy = np.asarray(img, np.float32) + rng.normal(0, 6, (img.height, img.width, 1))
    img = Image.fromarray(np.clip(noisy, 0, 255).astype(np.uint8), "RGB")
    buffer = io.BytesIO()
    img.save(buffer, "JPEG", quality=60)
    return buffer.getvalue()


def pages():
    out = []
    p = Page("typeset-light-top", 11, "Bridge plans divide the valley", "The River Gazette \u00b7 December 2026 "
             "\u00b7 Page ", header=False)
    p.head(0, "Council hears the case")
    p.body(0, 2)
    p.photo(0, "coffee.png", 2.2, "A cup at the cafe by the old crossing, where the meeting ended late.")
    p.body(0, 2)
    p.body(1, 4)
    p.head(1, "Farmers welcome news")
    p.body(1, 2)
    p.photo(2, "astronaut.png", 2.2, "The engineer who drew the first plans for the bridge.")
    p.body(2, 4)
    out.append((p, 0.7))
    p = Page("typeset-dark-bottom", 12, "Night market returns", "THE HARBOUR POST \u00b7 Friday \u00b7 Page ",
             header=True)
    p.head(0, "Stalls by the church")
    p.body(0, 5)
    p.photo(0, "camera.png", 2.2, "A photographer on the north bank before the storm.")
    p.body(1, 2)
    p.photo(1, "moon.png", 2.2, "The moon over the square on the first night of the market, seen from the mill.")
    p.body(1, 3)
    p.head(2, "Toll to stay")
    p.body(2, 6)
    out.append((p, -0.6))
    p = Page("typeset-cat-middle", 13, "A ferry for the south bank", "Valley Courier \u00b7 Spring \u00b7 Page ",
             header=False)
    p.body(0, 6)
    p.head(1, "Carts and trucks")
    p.body(1, 2)
    p.photo(1, "chelsea.png", 2.2, "The ferry keeper's cat, who has not missed a crossing in four years.")
    p.body(1, 3)
    p.body(2, 2)
    p.photo(2, "rocket.jpg", 2.2, "Stone for the new span.")
    p.body(2, 3)
    out.append((p, 0.5))
    p = Page("typeset-coins-top", 14, "Toll money counted", "THE MILL SQUARE TIMES \u00b7 Page ", header=True)
    p.photo(0, "coins.png", 2.2, "Old coins found under the first pier.")
    p.body(0, 5)
    p.head(1, "Where the money goes")
    p.body(1, 6)
    p.body(2, 3)
    p.photo(2, "astronaut.png", 2.2, "The engineer who will open the bridge in spring, with the plans for "
            "its last span.")
    out.append((p, -0.8))
    p = Page("typeset-light-middle", 15, "Bridge plans divide the valley", "The River Gazette \u00b7 December 2026 "
             "\u00b7 Page ", header=False)
    p.head(0, "Council hears the case")
    p.body(0, 3)
    p.photo(0, "coffee.png", 2.2, "A cup at the cafe by the old crossing, where the meeting ended late.")
    p.body(0, 2)
    p.body(1, 4)
    p.head(1, "Farmers welcome news")
    p.body(1, 2)
    p.body(2, 2)
    p.photo(2, "astronaut.png", 2.2, "The engineer who drew the first plans for the bridge.")
    p.body(2, 4)
    out.append((p, 0.7))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    magazine = load_magazine_module()
    with tempfile.TemporaryDirectory() as work, open(os.path.join(out, "truth.tsv"), "w") as truth:
        for index, (page, angle) in enumerate(pages()):
            with open(os.path.join(out, page.name + ".fodt"), "w") as file:
                file.write(page.fodt())
            pdf, image = typeset(page.fodt(), work, page.name)
            _, black = typeset(page.fodt(black_photos=True), work, page.name + "-black")
            zones = zones_of(page, text_blocks(pdf), photo_boxes(black), image.width)
            jpeg = scanned(image, angle, index)
            magazine.write_jpeg_pdf(os.path.join(out, page.name + ".pdf"), jpeg, image.size, DPI)
            Image.open(io.BytesIO(jpeg)).convert("RGB").save(os.path.join(out, page.name + ".png"), dpi=(DPI, DPI))
            for zone in reading_order(zones):
                box = turned(zone[3:], angle, image.size)
                truth.write("\t".join([page.name, str(DPI)] + [str(v) for v in zone[:3] + box]) + "\n")


if __name__ == "__main__":
    main()
