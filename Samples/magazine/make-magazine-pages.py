#!/usr/bin/python3
"""Draws the magazine and newspaper page set: scanned-looking pages of two to
five justified text columns broken by a photograph across two columns, a title
over some of the columns, a pull quote, a drop cap, a caption, a byline, and a
running header and footer with the page number.

Each page is written as a PNG (the page image, for la-host) and as a one-page
PDF holding that image at its resolution (for the silent run). truth.tsv lists
every zone of every page in the page image's pixels, one a line:

    page  dpi  kind  column  order  left  top  right  bottom

kind is one of header, footer, pagenumber, title, byline, text, pullquote,
photo, caption. column is the text column a text zone belongs to (1 from the
left; a column broken by a photograph or a quote gives one zone above and one
below the break, with the same column), or 0 for zones outside the columns.
order is the zone's place in the reading order (header, the columns left to
right, each from top to bottom, a title and its byline before the columns it
heads, a pull quote after the zone it interrupts, the footer and the page
number last), or 0 for photographs and
captions, whose place is not part of the column flow. right and bottom are
exclusive. The page is turned by a slight skew after drawing; the zones are the
bounding boxes of the turned zones.

With --test-pages, the pages the export tests convert are written instead:
a few pages of different column counts, each a one-page PDF of a grey JPEG
at TEST_DPI (small enough to keep in the repository), and columns.tsv with
each page's name, column count and page number; and a page of drop caps of
narrow and wide letters, two and three lines tall, with drop-caps.tsv
listing the words the drop caps of the test pages begin.

Usage: make-magazine-pages.py [--test-pages] OUTPUT_FOLDER
"""

import io
import math
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = "/usr/share/fonts/truetype/dejavu/"
SERIF = FONTS + "DejaVuSerif.ttf"
SERIF_BOLD = FONTS + "DejaVuSerif-Bold.ttf"
SERIF_ITALIC = FONTS + "DejaVuSerif-Italic.ttf"
SANS = FONTS + "DejaVuSans.ttf"
SANS_BOLD = FONTS + "DejaVuSans-Bold.ttf"
WORDS = ("the town council met on monday evening to hear the plans for a new bridge over the river where "
         "farmers bring their goods to market every week and the old stone walls near the church tower "
         "have stood for three hundred years while families gathered along the water to watch boats "
         "pass under morning light and children ran between stalls of bread cheese apples and flowers "
         "that traders carried from villages in the valley before the roads were built").split()

DPI = 300
# Body type: 9.5 points on a 12-point line pitch, as magazines set it.
BODY_POINTS, BODY_PITCH = 9.5, 12.0


def px(inches):
    return int(round(inches * DPI))


def font(path, points):
    return ImageFont.truetype(path, int(round(points * DPI / 72)))


def photo(rng, w, h):
    """A photograph-like grey image: smooth shaded shapes, a sky gradient and grain."""
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    base = 90 + 110 * (y / h)
    for _ in range(6):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.uniform(0.15, 0.45) * min(w, h)
        base += rng.uniform(-70, 70) * np.exp(-(np.hypot(x - cx, y - cy) / r) ** 2)
    base += 25 * np.sin(x / rng.uniform(9, 25)) * np.cos(y / rng.uniform(9, 25))
    base += np.random.default_rng(rng.randrange(1 << 30)).normal(0, 14, (h, w))
    return Image.fromarray(np.clip(base, 10, 235).astype(np.uint8), "L").convert("RGB")


class Page:
    def __init__(self, name, width, height, seed):
        self.name = name
        self.rng = random.Random(seed)
        self.img = Image.new("RGB", (px(width), px(height)), "white")
        self.draw = ImageDraw.Draw(self.img)
        self.body = font(SERIF, BODY_POINTS)
        self.zones = []  # [kind, column, ordered, left, top, right, bottom], in reading order
        self.words = 0

    def zone(self, kind, column, box, ordered=True):
        self.zones.append([kind, column, ordered] + [int(v) for v in box])

    def numbered(self):
        """The zones with their places in the reading order (0 for those outside the flow)."""
        order, out = 0, []
        for zone in self.zones:
            order += 1 if zone[2] else 0
            out.append(zone[:2] + [order if zone[2] else 0] + zone[3:])
        return out

    def text_box(self, left, top, text, face, ordered=True, kind="title", column=0):
        """One line of text at (left, top) in inches; its zone is the ink of the line."""
        x, y = px(left), px(top)
        self.draw.text((x, y), text, font=face, fill="black")
        self.zone(kind, column, self.draw.textbbox((x, y), text, font=face), ordered)

    def text_lines(self, left, top, lines, face, pitch, kind, ordered=True, column=0):
        """Lines of text from (left, top), pitch apart (inches); their zone is the ink of all."""
        box = None
        for i, line in enumerate(lines):
            x, y = px(left), px(top + i * pitch)
            self.draw.text((x, y), line, font=face, fill="black")
            ink = self.draw.textbbox((x, y), line, font=face)
            box = list(ink) if box is None else [min(box[0], ink[0]), box[1], max(box[2], ink[2]), ink[3]]
        self.zone(kind, column, box, ordered)

    def next_words(self, count):
        out = [WORDS[(self.words + i) % len(WORDS)] for i in range(count)]
        self.words += count + self.rng.randrange(0, 7)
        return out

    def justified_line(self, x, y, width, words, last):
        """Words set from x to x + width; the last line of a paragraph stays ragged."""
        if last or len(words) == 1:
            self.draw.text((x, y), " ".join(words), font=self.body, fill="black")
            return
        widths = [self.draw.textlength(w, font=self.body) for w in words]
        gap = (width - sum(widths)) / (len(words) - 1)
        for word, w in zip(words, widths):
            self.draw.text((x, y), word, font=self.body, fill="black")
            x += w + gap

    def column(self, left, top, width, bottom, column, skip=(), drop_cap=False, breaks=()):
        """Justified paragraphs from top to bottom (inches). skip holds (top, bottom) bands left empty
        (a photograph or a quote across the column); each stretch of lines between them is a zone, in
        reading order. breaks holds the indexes of stretches after which another ordered zone (a pull
        quote) is written by the caller: the column returns the zone list's positions for them.
        drop_cap True sets an "S" two lines tall before "he"; a tuple (letter, rest of the word, lines
        tall) sets that letter before the rest of its word."""
        pitch = BODY_PITCH / 72
        space = self.draw.textlength(" ", font=self.body)
        y, stretch, boxes = top, None, []
        paragraph_left = 0
        cap_lines, cap_width, cap_rest = 0, 0, "he"
        if drop_cap:
            letter, cap_rest, tall = ("S", "he", 2) if drop_cap is True else drop_cap
            cap_font = font(SERIF_BOLD, BODY_PITCH * (2.6 if tall == 2 else 3.75))
            cap_x, cap_y = px(left), px(top) - int(0.12 * BODY_PITCH * DPI / 72)
            if drop_cap is not True:
                # As a typesetter sets it: the letter's top level with the first line's capitals.
                capitals_top = self.draw.textbbox((0, px(top)), "H", font=self.body)[1]
                cap_y += capitals_top - self.draw.textbbox((cap_x, cap_y), letter, font=cap_font)[1]
            self.draw.text((cap_x, cap_y), letter, font=cap_font, fill="black")
            cap_width = self.draw.textbbox((cap_x, cap_y), letter, font=cap_font)[2] - px(left) + px(0.05)
            # The lines beside it: those the letter's ink reaches (a J's tail one more); the "S" leaves
            # a line's white under it.
            cap_bottom = self.draw.textbbox((cap_x, cap_y), letter, font=cap_font)[3]
            cap_lines = 3 if drop_cap is True else math.ceil((cap_bottom - px(top)) / (pitch * DPI))
        cap_first = cap_lines
        while y + pitch <= bottom:
            band = next(((a, b) for a, b in skip if a - pitch < y < b), None)
            if band:
                if stretch:
                    boxes.append(stretch)
                    stretch = None
                y = band[1]
                continue
            if paragraph_left <= 0:
                paragraph_left = self.rng.randrange(4, 11)
                indent = 0 if (drop_cap and cap_lines == cap_first) or not boxes and stretch is None else px(0.15)
            else:
                indent = 0
            x = px(left) + indent
            line_width = px(width) - indent
            if cap_lines > 0:
                x, line_width = px(left) + cap_width, px(width) - cap_width
            words = []
            while True:
                word = self.next_words(1)[0]
                if drop_cap and cap_lines == cap_first and not words:
                    word = cap_rest  # with the drop cap "S": "She"
                trial = words + [word]
                if words and sum(self.draw.textlength(w, font=self.body) for w in trial) + space * len(words) > line_width:
                    self.words -= 1
                    break
                words = trial
            paragraph_left -= 1
            self.justified_line(x, px(y), line_width, words, paragraph_left <= 0)
            ink = (px(left) if cap_lines > 0 else x, px(y), px(left + width), px(y + pitch))
            stretch = list(ink) if stretch is None else [min(stretch[0], ink[0]), stretch[1], max(stretch[2], ink[2]),
                                                          ink[3]]
            cap_lines -= 1
            y += pitch
        if stretch:
            boxes.append(stretch)
        positions = []
        for i, box in enumerate(boxes):
            self.zone("text", column, box)
            if i in breaks:
                positions.append(len(self.zones))
        return positions

    def photo(self, left, top, width, height):
        img = photo(self.rng, px(width), px(height))
        self.img.paste(img, (px(left), px(top)))
        self.zone("photo", 0, (px(left), px(top), px(left + width), px(top + height)), ordered=False)

    def pull_quote(self, left, top, width, lines):
        """A quote in large italic between two rules, across one or two columns; its zone is its text."""
        face = font(SERIF_ITALIC, 15)
        rule = max(2, DPI // 100)
        self.draw.line([px(left), px(top), px(left + width), px(top)], fill="black", width=rule)
        y = top + 0.12
        box = None
        for line in lines:
            ink = self.draw.textbbox((px(left + 0.1), px(y)), line, font=face)
            self.draw.text((px(left + 0.1), px(y)), line, font=face, fill="black")
            box = list(ink) if box is None else [min(box[0], ink[0]), box[1], max(box[2], ink[2]), ink[3]]
            y += 20 / 72
        bottom = y + 0.08
        self.draw.line([px(left), px(bottom), px(left + width), px(bottom)], fill="black", width=rule)
        return box

    def running_titles(self, header, footer, number):
        w, h = self.img.size
        face = font(SANS, 8)
        self.text_box(0.6, 0.4, header, face, kind="header")
        self.draw.line([px(0.6), px(0.62), w - px(0.6), px(0.62)], fill="black", width=2)
        return face

    def footer(self, footer, number):
        w, h = self.img.size
        face = font(SANS, 8)
        y = h / DPI - 0.55
        self.text_box(0.6, y, footer, face, kind="footer")
        number_width = self.draw.textlength(str(number), font=face) / DPI
        self.text_box(w / DPI - 0.6 - number_width, y, str(number), face, kind="pagenumber")

    def scanned(self, skew_degrees, blur=0.6, specks=80, jpeg=80, paper=0):
        """The page as a scanner hands it over: slightly turned, blurred, specked, JPEG compressed; the
        zones are turned with it. paper greys the white by up to that many levels, unevenly, with grain,
        as thin newsprint scans."""
        w, h = self.img.size
        self.img = self.img.rotate(skew_degrees, resample=Image.BICUBIC, fillcolor="white")
        a = math.radians(skew_degrees)
        cx, cy = w / 2, h / 2

        def turn(x, y):  # PIL turns counter-clockwise on the screen for a positive angle
            dx, dy = x - cx, y - cy
            return cx + dx * math.cos(a) + dy * math.sin(a), cy - dx * math.sin(a) + dy * math.cos(a)

        for zone in self.zones:
            corners = [turn(x, y) for x in (zone[3], zone[5]) for y in (zone[4], zone[6])]
            zone[3:] = [int(min(c[0] for c in corners)), int(min(c[1] for c in corners)),
                        int(math.ceil(max(c[0] for c in corners))), int(math.ceil(max(c[1] for c in corners)))]
        img = self.img.filter(ImageFilter.GaussianBlur(blur))
        if paper:
            grain = np.random.default_rng(self.rng.randrange(1 << 30))
            y, x = np.mgrid[0:h, 0:w].astype(np.float32)
            tone = paper * (0.6 + 0.4 * np.sin(x / w * 2.5 + 0.7) * np.cos(y / h * 1.7))
            shade = tone[..., None] + grain.normal(0, 6, (h, w, 1))
            img = Image.fromarray(np.clip(np.asarray(img, np.float32) - shade, 0, 255).astype(np.uint8), "RGB")
        draw = ImageDraw.Draw(img)
        for _ in range(specks):
            x, y = self.rng.uniform(0, w), self.rng.uniform(0, h)
            r = self.rng.uniform(0.5, 1.5) * DPI / 150
            draw.ellipse([x - r, y - r, x + r, y + r], fill="black")
        buffer = io.BytesIO()
        img.save(buffer, "JPEG", quality=jpeg)
        self.img = Image.open(io.BytesIO(buffer.getvalue())).convert("RGB")


def write_jpeg_pdf(path, jpeg, size, dpi=DPI, colours=b"DeviceRGB"):
    """A one-page PDF showing the JPEG (its bytes as they are, in the colour space) over the whole page at dpi."""
    width, height = size
    points = (width * 72 / dpi, height * 72 / dpi)
    content = b"q %.2f 0 0 %.2f 0 0 cm /Page Do Q" % points
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.2f %.2f] /Resources << /XObject << /Page 4 0 R >> >> "
               b"/Contents 5 0 R >>" % points,
               b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /%s /BitsPerComponent 8 "
               b"/Filter /DCTDecode /Length %d >>\nstream\n" % (width, height, colours, len(jpeg)) + jpeg + b"\nendstream",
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


def grid(left, right, count, gutter):
    """The left edges and the width of count columns between left and right (inches)."""
    width = (right - left - gutter * (count - 1)) / count
    return [left + i * (width + gutter) for i in range(count)], width


def four_columns_landscape():
    """Four columns on a landscape page: a title and byline over the first two, a drop cap, a photo
    over the last two with its caption, a pull quote across the middle two."""
    p = Page("four-columns", 11.0, 8.5, 1)
    p.running_titles("THE VALLEY REVIEW  |  SPRING ISSUE", "The Valley Review", 41)
    xs, w = grid(0.6, 10.4, 4, 0.25)
    p.text_box(xs[0], 0.85, "A Bridge for the Town", font(SERIF_BOLD, 24))
    p.text_box(xs[0], 1.45, "By Anna Miller, photographs by Tom Hale", font(SANS_BOLD, 9), kind="byline")
    p.photo(xs[2], 0.85, 2 * w + 0.25, 2.5)
    quote = (4.3, 5.25)
    p.column(xs[0], 1.85, w, 7.7, 1, drop_cap=True)
    after = p.column(xs[1], 1.85, w, 7.7, 2, skip=[quote], breaks=(0,))
    box = p.pull_quote(xs[1], quote[0] + 0.05, 2 * w + 0.25, ["\u201cWe have waited three hundred",
                                                              "years for this bridge.\u201d"])
    p.zones.insert(after[0], ["pullquote", 0, True] + box)
    p.column(xs[2], 3.75, w, 7.7, 3, skip=[quote])
    p.text_box(xs[2], 3.4, "The old bridge at dawn, seen from the mill.", font(SANS, 8), ordered=False,
               kind="caption")
    p.column(xs[3], 3.75, w, 7.7, 4)
    p.footer("The Valley Review  \u00b7  April", 41)
    return p


def two_columns_photo():
    """Two columns on a portrait page with a photo set into both and a caption under it."""
    p = Page("two-columns-photo", 8.5, 11.0, 2)
    p.running_titles("TOWN AND COUNTRY", "Town and Country  \u00b7  Number 12", 7)
    xs, w = grid(0.8, 7.7, 2, 0.35)
    p.text_box(0.8, 0.9, "Harvest Brings the Valley Together", font(SERIF_BOLD, 24))
    p.text_box(0.8, 1.45, "By Peter Long", font(SANS_BOLD, 9), kind="byline")
    band = (4.3, 7.4)
    p.column(xs[0], 1.85, w, 10.2, 1, skip=[band], drop_cap=True)
    p.column(xs[1], 1.85, w, 10.2, 2, skip=[band])
    p.photo(0.8, band[0] + 0.05, 6.9, 2.6)
    p.text_box(0.8, band[0] + 2.75, "Farmers at the Saturday market by the church tower.", font(SANS, 8),
               ordered=False, kind="caption")
    p.footer("Town and Country", 7)
    return p


def five_columns_news():
    """A newspaper page of five columns: a headline across all, a second story's title over the last
    two columns, a photo over the first two with its caption, a pull quote in the third."""
    p = Page("five-columns-news", 11.0, 17.0, 3)
    p.running_titles("THE DAILY COURIER  |  TUESDAY", "The Daily Courier", 3)
    xs, w = grid(0.6, 10.4, 5, 0.2)
    p.text_box(0.6, 0.85, "Council Approves the River Bridge", font(SERIF_BOLD, 30))
    p.text_box(0.6, 1.6, "By our town reporter", font(SANS_BOLD, 9), kind="byline")
    p.photo(xs[0], 2.0, 2 * w + 0.2, 3.0)
    p.text_box(xs[0], 5.1, "The river at the place of the new bridge.", font(SANS, 8), ordered=False,
               kind="caption")
    quote = (7.0, 8.3)
    p.column(xs[0], 5.5, w, 16.1, 1)
    p.column(xs[1], 5.5, w, 16.1, 2)
    after = p.column(xs[2], 2.0, w, 16.1, 3, skip=[quote], breaks=(0,))
    box = p.pull_quote(xs[2], quote[0] + 0.05, w, ["\u201cThe town", "will gain", "a market.\u201d"])
    p.zones.insert(after[0], ["pullquote", 0, True] + box)
    p.text_box(xs[3], 2.0, "Stalls Return to the Square", font(SERIF_BOLD, 18))
    p.column(xs[3], 2.5, w, 16.1, 4, drop_cap=True)
    p.column(xs[4], 2.5, w, 16.1, 5)
    p.footer("The Daily Courier", 3)
    return p


def three_columns_photo():
    """Three columns: a title over the last two, the first column running from the top, a photo
    across the first two columns in the middle with text above and below it."""
    p = Page("three-columns", 8.5, 11.0, 4)
    p.running_titles("GARDEN AND HOME  |  MAY", "Garden and Home", 58)
    xs, w = grid(0.7, 7.8, 3, 0.3)
    band = (5.0, 7.6)
    # The first column is left of the title, which heads the other two: it is read first.
    p.column(xs[0], 0.9, w, 10.2, 1, skip=[band])
    p.text_box(xs[1], 0.9, "Apples of the Valley", font(SERIF_BOLD, 24))
    p.text_box(xs[1], 1.45, "By Mary Stone", font(SANS_BOLD, 9), kind="byline")
    p.column(xs[1], 1.85, w, 10.2, 2, skip=[band], drop_cap=True)
    p.photo(xs[0], band[0] + 0.05, 2 * w + 0.3, 2.2)
    p.text_box(xs[0], band[0] + 2.3, "Old trees by the stone wall.", font(SANS, 8), ordered=False, kind="caption")
    p.column(xs[2], 1.85, w, 10.2, 3)
    p.footer("Garden and Home", 58)
    return p


def three_columns_worn():
    """A worn newsprint scan: a headline across three columns, a photo across the right two with its
    caption, the left column running from under the byline; grey uneven paper, a stronger skew,
    heavier blur and compression."""
    p = Page("three-columns-worn", 8.5, 11.0, 5)
    p.running_titles("THE RIVER GAZETTE  |  WEEKEND", "The River Gazette", 12)
    xs, w = grid(0.75, 7.75, 3, 0.3)
    p.text_box(0.75, 0.85, "Market Day Draws the Valley", font(SERIF_BOLD, 26))
    p.text_box(0.75, 1.45, "By Jane Ford", font(SANS_BOLD, 9), kind="byline")
    p.column(xs[0], 1.85, w, 10.2, 1, drop_cap=True)
    p.photo(xs[1], 1.85, 2 * w + 0.3, 2.8)
    p.text_box(xs[1], 4.75, "Stalls along the river on Saturday morning.", font(SANS, 8), ordered=False,
               kind="caption")
    p.column(xs[1], 5.15, w, 10.2, 2)
    p.column(xs[2], 5.15, w, 10.2, 3)
    p.footer("The River Gazette", 12)
    return p


def two_columns_worn():
    """A worn two-column scan: a title and byline over both columns, a photo across the top of the
    columns with its caption, the columns under it; grey paper darker at the foot, a skew the other
    way, blur and compression."""
    p = Page("two-columns-worn", 8.5, 11.0, 6)
    p.running_titles("VALLEY FARMING NEWS", "Valley Farming News", 9)
    xs, w = grid(0.9, 7.6, 2, 0.4)
    p.text_box(0.9, 0.85, "Orchards Recover After the Storm", font(SERIF_BOLD, 22))
    p.text_box(0.9, 1.4, "By Sam Wright", font(SANS_BOLD, 9), kind="byline")
    p.photo(0.9, 1.8, 6.7, 2.6)
    p.text_box(0.9, 4.5, "Young trees planted along the north field in March.", font(SANS, 8), ordered=False,
               kind="caption")
    p.column(xs[0], 4.9, w, 10.2, 1, drop_cap=True)
    p.column(xs[1], 4.9, w, 10.2, 2)
    p.footer("Valley Farming News", 9)
    return p


def newspaper_front():
    """A newspaper front page of six columns: the masthead, a headline over the first three columns
    with a byline, a second story's title over the last three, a pull quote in the fifth column and a
    boxed side note at the foot of the sixth."""
    p = Page("six-columns-front", 11.0, 17.0, 7)
    p.running_titles("THE VALLEY HERALD  |  SATURDAY EDITION", "The Valley Herald", 1)
    xs, w = grid(0.6, 10.4, 6, 0.18)
    p.text_box(xs[0], 0.85, "Bridge Opens to Traffic", font(SERIF_BOLD, 22))
    p.text_box(xs[0], 1.4, "By Clara Hughes", font(SANS_BOLD, 9), kind="byline")
    for i in range(3):
        p.column(xs[i], 1.85, w, 16.1, i + 1, drop_cap=i == 0)
    # The second story's title heads the last three columns: it is read after the first three.
    p.text_box(xs[3], 0.85, "Market Square Reopens", font(SERIF_BOLD, 20))
    p.column(xs[3], 1.45, w, 16.1, 4)
    quote = (6.0, 7.3)
    after = p.column(xs[4], 1.45, w, 16.1, 5, skip=[quote], breaks=(0,))
    box = p.pull_quote(xs[4], quote[0] + 0.05, w, ["\u201cA good", "day for", "the town.\u201d"])
    p.zones.insert(after[0], ["pullquote", 0, True] + box)
    note = (12.9, 16.1)
    p.column(xs[5], 1.45, w, note[0] - 0.2, 6)
    # The side note: a ruled box at the foot of the last column, its title and lines inside.
    rule = max(2, DPI // 100)
    p.draw.rectangle([px(xs[5]), px(note[0]), px(xs[5] + w), px(note[1])], outline="black", width=rule)
    p.text_box(xs[5] + 0.08, note[0] + 0.1, "In brief", font(SANS_BOLD, 10), kind="title")
    p.column(xs[5] + 0.08, note[0] + 0.45, w - 0.16, note[1] - 0.1, 7)
    p.footer("The Valley Herald", 1)
    return p


def header_page_number():
    """Two columns under a running header that carries the page number at its right end, a title
    over both columns; no footer."""
    p = Page("header-page-number", 8.5, 11.0, 8)
    w_page, _ = p.img.size
    face = font(SANS, 8)
    p.text_box(0.8, 0.4, "COUNTRY LIFE  |  AUTUMN", face, kind="header")
    number_width = p.draw.textlength("23", font=face) / DPI
    p.text_box(w_page / DPI - 0.8 - number_width, 0.4, "23", face, kind="pagenumber")
    p.draw.line([px(0.8), px(0.62), w_page - px(0.8), px(0.62)], fill="black", width=2)
    xs, w = grid(0.8, 7.7, 2, 0.35)
    p.text_box(0.8, 0.9, "Walls of the Old Valley", font(SERIF_BOLD, 24))
    p.column(xs[0], 1.6, w, 10.3, 1, drop_cap=True)
    p.column(xs[1], 1.6, w, 10.3, 2)
    # The page number was drawn before the columns; in the reading order it comes with the header.
    p.zones.insert(1, p.zones.pop(next(i for i, z in enumerate(p.zones) if z[0] == "pagenumber")))
    return p


def short_column_over_photo():
    """Three columns whose last one ends short of the others, over a photograph across the whole
    width at the foot of the page with its caption under it."""
    p = Page("short-column-photo", 8.5, 11.0, 9)
    p.running_titles("HOME AND GARDEN", "Home and Garden", 64)
    xs, w = grid(0.7, 7.8, 3, 0.3)
    p.text_box(0.7, 0.85, "Stone Walls Through the Seasons", font(SERIF_BOLD, 22))
    p.text_box(0.7, 1.4, "By Ruth Bell", font(SANS_BOLD, 9), kind="byline")
    photo_top = 6.9
    p.column(xs[0], 1.85, w, photo_top - 0.15, 1, drop_cap=True)
    p.column(xs[1], 1.85, w, photo_top - 0.15, 2)
    p.column(xs[2], 1.85, w, 4.6, 3)
    p.photo(0.7, photo_top, 7.1, 2.8)
    p.text_box(0.7, photo_top + 2.9, "The east wall after the first frost.", font(SANS, 8), ordered=False,
               kind="caption")
    p.footer("Home and Garden", 64)
    return p


def side_caption():
    """Three columns under a headline and byline: a photo across the right two columns at the
    top with its caption beside it, left of it at the head of the first column."""
    p = Page("side-caption", 8.5, 11.0, 7)
    p.running_titles("THE HILL TIMES  |  AUTUMN", "The Hill Times", 23)
    xs, w = grid(0.7, 7.8, 3, 0.3)
    p.text_box(0.7, 0.85, "New Paths Over the Hills", font(SERIF_BOLD, 24))
    p.text_box(0.7, 1.4, "By Ruth Hill", font(SANS_BOLD, 9), kind="byline")
    p.photo(xs[1], 1.85, 2 * w + 0.3, 2.6)
    p.text_lines(xs[0], 3.6, ["Walkers on the old", "path above the farm,", "seen from the ridge."],
                 font(SANS, 8), 10.5 / 72, "caption", ordered=False)
    p.column(xs[0], 4.25, w, 10.2, 1)
    p.column(xs[1], 4.75, w, 10.2, 2, drop_cap=True)
    p.column(xs[2], 4.75, w, 10.2, 3)
    p.footer("The Hill Times", 23)
    return p


def caption_over_photo():
    """Two columns with a drop cap, broken by a photo across both with its caption over it."""
    p = Page("caption-over-photo", 8.5, 11.0, 8)
    p.running_titles("RIVER AND FIELD", "River and Field  \u00b7  Number 4", 15)
    xs, w = grid(0.8, 7.7, 2, 0.35)
    p.text_box(0.8, 0.9, "Boats Return to the Mill Pond", font(SERIF_BOLD, 24))
    p.text_box(0.8, 1.45, "By Alan Reed", font(SANS_BOLD, 9), kind="byline")
    band = (5.0, 8.0)
    p.text_box(0.8, band[0] + 0.05, "The mill pond on the first warm morning of the year.", font(SANS, 8),
               ordered=False, kind="caption")
    p.photo(0.8, band[0] + 0.3, 6.9, 2.6)
    p.column(xs[0], 1.85, w, 10.2, 1, skip=[band], drop_cap=True)
    p.column(xs[1], 1.85, w, 10.2, 2, skip=[band])
    p.footer("River and Field", 15)
    return p


def byline_beside_photo():
    """A worn two-column scan: a headline and byline over the first column beside a photo at the
    top of the second, its caption under it; drop caps in both columns; grey paper."""
    p = Page("byline-beside-photo", 8.5, 11.0, 9)
    p.running_titles("THE MARKET POST", "The Market Post", 31)
    xs, w = grid(0.8, 7.7, 2, 0.35)
    p.text_lines(xs[0], 0.85, ["Bread and Cheese", "Fill the Square"], font(SERIF_BOLD, 22), 0.42, "title")
    p.text_box(xs[0], 1.8, "By Nora Bell", font(SANS_BOLD, 9), kind="byline")
    p.photo(xs[1], 0.85, w, 2.4)
    p.text_box(xs[1], 3.35, "Stalls at first light.", font(SANS, 8), ordered=False, kind="caption")
    p.column(xs[0], 2.25, w, 10.2, 1, drop_cap=True)
    p.column(xs[1], 3.75, w, 10.2, 2, drop_cap=True)
    p.footer("The Market Post", 31)
    return p


def drop_caps():
    """Five columns, each opening with a drop cap of another width and height: narrow letters (I, J,
    L) and wide ones (W, M), two or three lines tall."""
    p = Page("drop-caps", 11.0, 4.0, 10)
    xs, w = grid(0.6, 10.4, 5, 0.2)
    for i, cap in enumerate(DROP_CAPS):
        p.column(xs[i], 0.6, w, 3.5, i + 1, drop_cap=cap)
    return p


# The drop caps of the drop-caps page, column by column: the letter, the rest of its word and the
# number of lines it is tall.
DROP_CAPS = [("I", "n", 2), ("W", "hen", 3), ("J", "une", 2), ("M", "arket", 3), ("L", "ong", 3)]

# The test pages' resolution and JPEG quality, in grey: the text still reads
# well at them, and each page stays within a few hundred KB.
TEST_DPI = 170
TEST_JPEG_QUALITY = 35

# The pages the export tests convert, with the number of text columns each
# page's body has and the page number printed on it.
TEST_PAGES = {"header-page-number": (2, 23), "short-column-photo": (3, 64), "four-columns": (4, 41),
              "six-columns-front": (6, 1)}


def write_test_page(out, page, scan):
    """The page scanned, scaled down to TEST_DPI, as a one-page PDF of a grey JPEG."""
    page.scanned(**scan)
    width, height = page.img.size
    small = page.img.resize((width * TEST_DPI // DPI, height * TEST_DPI // DPI), Image.LANCZOS)
    buffer = io.BytesIO()
    small.convert("L").save(buffer, "JPEG", quality=TEST_JPEG_QUALITY)
    write_jpeg_pdf(os.path.join(out, page.name + ".pdf"), buffer.getvalue(), small.size, TEST_DPI, b"DeviceGray")


def write_test_pages(out, pages, scans):
    """The test pages, columns.tsv, and drop-caps.tsv: each page with drop caps and the words the
    drop caps begin, one a line ("She" on the pages of the "S" before "he")."""
    with open(os.path.join(out, "columns.tsv"), "w") as columns:
        for page, scan in zip(pages, scans):
            if page.name in TEST_PAGES:
                write_test_page(out, page, scan)
                columns.write("%s\t%d\t%d\n" % ((page.name,) + TEST_PAGES[page.name]))
    write_test_page(out, drop_caps(), dict(skew_degrees=0.3))
    with open(os.path.join(out, "drop-caps.tsv"), "w") as words:
        words.write("four-columns\tShe\nsix-columns-front\tShe\n")
        words.write("".join("drop-caps\t%s%s\n" % cap[:2] for cap in DROP_CAPS))


def main():
    arguments = sys.argv[1:]
    test_pages = arguments[:1] == ["--test-pages"]
    if test_pages:
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.exit(__doc__)
    out = arguments[0]
    os.makedirs(out, exist_ok=True)
    pages = [four_columns_landscape(), two_columns_photo(), five_columns_news(), three_columns_photo(),
             three_columns_worn(), two_columns_worn(), newspaper_front(), header_page_number(),
             short_column_over_photo(), side_caption(), caption_over_photo(), byline_beside_photo()]
    scans = [dict(skew_degrees=0.4), dict(skew_degrees=-0.3), dict(skew_degrees=0.25), dict(skew_degrees=-0.5),
             dict(skew_degrees=1.1, blur=0.9, specks=200, jpeg=55, paper=40),
             dict(skew_degrees=-0.8, blur=0.8, specks=150, jpeg=60, paper=35),
             dict(skew_degrees=0.3, blur=0.7, specks=120, jpeg=70, paper=20), dict(skew_degrees=-0.2),
             dict(skew_degrees=0.6), dict(skew_degrees=0.3),
             dict(skew_degrees=-0.4), dict(skew_degrees=0.7, blur=0.8, specks=150, jpeg=60, paper=35)]
    if test_pages:
        write_test_pages(out, pages, scans)
        return
    with open(os.path.join(out, "truth.tsv"), "w") as truth:
        for page, scan in zip(pages, scans):
            page.scanned(**scan)
            # The PDF holds the page as a JPEG, which a conversion reads as it is; the PNG is that JPEG
            # decoded, so that la-host analyses the very pixels of a conversion.
            buffer = io.BytesIO()
            page.img.save(buffer, "JPEG", quality=85)
            write_jpeg_pdf(os.path.join(out, page.name + ".pdf"), buffer.getvalue(), page.img.size)
            Image.open(buffer).convert("RGB").save(os.path.join(out, page.name + ".png"), dpi=(DPI, DPI))
            for zone in page.numbered():
                truth.write("\t".join([page.name, str(DPI)] + [str(v) for v in zone]) + "\n")


if __name__ == "__main__":
    main()
