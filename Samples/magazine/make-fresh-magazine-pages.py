#!/usr/bin/python3
"""Draws a second magazine and newspaper page set, set differently from the one
make-magazine-pages.py draws: other faces (Liberation, the URW faces, Lato),
ragged as well as justified columns, columns of unequal widths, resolutions of
150 to 300 dpi, and scans through a harsher model (blur, grain, specks, a skew
of 0.3 to 1 degree, JPEG, some pages in grey or thresholded to black and white).

The pages: a photo across two of three columns with text above and below it, a
title over two of four columns, a pull quote set between two columns, a byline
under a title, a three-line drop cap, a header and footer with a page number, a
side bar in a box, a caption beside a photo, columns of unequal widths and a
five-column news page.

Each page is written as a PNG (for la-host) and a one-page PDF of its JPEG (for
the silent run); truth.tsv lists the zones as make-magazine-pages.py does:

    page  dpi  kind  column  order  left  top  right  bottom

LAMagazineBench OUTPUT_FOLDER scores la-host and Tesseract on the set.

Usage: make-fresh-magazine-pages.py OUTPUT_FOLDER
"""

import importlib.util
import io
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("magazine", os.path.join(HERE, "make-magazine-pages.py"))
mag = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mag)

TRUETYPE = "/usr/share/fonts/truetype/"
URW = "/usr/share/fonts/opentype/urw-base35/"
FACES = {
    "liberation-serif": TRUETYPE + "liberation2/LiberationSerif-Regular.ttf",
    "liberation-serif-bold": TRUETYPE + "liberation2/LiberationSerif-Bold.ttf",
    "liberation-sans": TRUETYPE + "liberation2/LiberationSans-Regular.ttf",
    "liberation-sans-bold": TRUETYPE + "liberation2/LiberationSans-Bold.ttf",
    "liberation-sans-italic": TRUETYPE + "liberation2/LiberationSans-Italic.ttf",
    "c059": URW + "C059-Roman.otf",
    "c059-bold": URW + "C059-Bold.otf",
    "c059-italic": URW + "C059-Italic.otf",
    "bookman": URW + "URWBookman-Light.otf",
    "bookman-demi": URW + "URWBookman-Demi.otf",
    "p052": URW + "P052-Roman.otf",
    "p052-bold": URW + "P052-Bold.otf",
    "p052-italic": URW + "P052-Italic.otf",
    "nimbus-sans": URW + "NimbusSans-Regular.otf",
    "nimbus-sans-bold": URW + "NimbusSans-Bold.otf",
    "lato": TRUETYPE + "lato/Lato-Regular.ttf",
    "lato-bold": TRUETYPE + "lato/Lato-Bold.ttf",
    "lato-italic": TRUETYPE + "lato/Lato-Italic.ttf",
}


def face(name, points):
    return mag.font(FACES[name], points)


class Page(mag.Page):
    """A page at its own resolution, in its own body face, its columns justified or ragged."""

    def __init__(self, name, width, height, seed, dpi, body="liberation-serif", points=9.5, ragged=False):
        mag.DPI = dpi
        super().__init__(name, width, height, seed)
        self.dpi, self.ragged = dpi, ragged
        self.body = face(body, points)

    def justified_line(self, x, y, width, words, last):
        super().justified_line(x, y, width, words, last or self.ragged)

    def boxed_pull_quote(self, left, top, width, lines, quote_face):
        """A quote inside a ruled box; its zone is its text."""
        px = mag.px
        pitch = quote_face.size * 1.3 / self.dpi
        box = None
        for i, line in enumerate(lines):
            x = px(left + 0.12)
            ink = self.draw.textbbox((x, px(top + 0.12 + i * pitch)), line, font=quote_face)
            self.draw.text((x, px(top + 0.12 + i * pitch)), line, font=quote_face, fill="black")
            box = list(ink) if box is None else [min(box[0], ink[0]), box[1], max(box[2], ink[2]), ink[3]]
        bottom = top + 0.24 + len(lines) * pitch
        self.draw.rectangle([px(left), px(top), px(left + width), px(bottom)], outline="black",
                            width=max(2, self.dpi // 100))
        return box

    def scan(self, skew, blur, grain, jpeg, mode, specks=60):
        """The page through the scanner: turned, blurred, specked, compressed (mag.Page.scanned), then
        grained and stored in colour, grey or thresholded to black and white."""
        self.scanned(skew_degrees=skew, blur=blur, specks=specks, jpeg=95)
        rng = np.random.default_rng(self.rng.randrange(1 << 30))
        a = np.asarray(self.img.convert("L" if mode != "colour" else "RGB"), np.float32)
        a = a * 0.92 + 12 + rng.normal(0, grain, a.shape)
        if mode == "bw":
            a = np.where(a > 150, 255, 0)
        img = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8))
        buffer = io.BytesIO()
        img.save(buffer, "JPEG", quality=jpeg)
        self.jpeg = buffer.getvalue()
        self.colours = b"DeviceRGB" if mode == "colour" else b"DeviceGray"
        self.img = Image.open(io.BytesIO(self.jpeg))


def photo_two_of_three():
    """Three ragged sans columns under a title across the page; a photo across the last two columns in
    their middle, with text above and below it and a caption under it."""
    p = Page("photo-two-of-three", 8.5, 11.0, 31, 200, body="liberation-sans", points=9, ragged=True)
    xs, w = mag.grid(0.7, 7.8, 3, 0.3)
    p.text_box(0.7, 0.7, "Night Trains Return to the Coast", face("liberation-sans-bold", 24))
    band = (4.2, 7.3)
    p.column(xs[0], 1.4, w, 10.2, 1)
    p.column(xs[1], 1.4, w, 10.2, 2, skip=[band])
    p.column(xs[2], 1.4, w, 10.2, 3, skip=[band])
    p.photo(xs[1], band[0] + 0.05, 2 * w + 0.3, 2.6)
    p.text_box(xs[1], band[0] + 2.75, "The sleeper leaving the harbour station at dusk.",
               face("liberation-sans-italic", 8), ordered=False, kind="caption")
    return p


def title_two_of_four():
    """A landscape page of four justified columns: a title and byline over the first two, the last two
    running from the top."""
    p = Page("title-two-of-four", 11.0, 8.5, 32, 300, body="c059", points=9)
    xs, w = mag.grid(0.6, 10.4, 4, 0.25)
    p.text_lines(xs[0], 0.6, ["Salt Marsh Birds", "Come Back in Spring"], face("c059-bold", 22), 0.4, "title")
    p.text_box(xs[0], 1.5, "By Helen Marsh", face("c059-italic", 9), kind="byline")
    p.column(xs[0], 1.9, w, 7.9, 1)
    p.column(xs[1], 1.9, w, 7.9, 2)
    p.column(xs[2], 0.6, w, 7.9, 3)
    p.column(xs[3], 0.6, w, 7.9, 4)
    return p


def quote_between_columns():
    """Two justified columns with a boxed pull quote across the gutter in the middle of the page."""
    p = Page("quote-between-columns", 8.5, 11.0, 33, 250, body="p052", points=10)
    xs, w = mag.grid(0.8, 7.7, 2, 0.35)
    p.text_box(0.8, 0.7, "The Lighthouse Keepers", face("p052-bold", 26))
    band = (4.6, 5.9)
    after = p.column(xs[0], 1.5, w, 10.2, 1, skip=[band], breaks=(0,))
    box = p.boxed_pull_quote(2.2, band[0] + 0.1, 4.1, ["\u201cThe lamp has not gone out",
                                                       "in a hundred and twenty years.\u201d"],
                             face("p052-italic", 14))
    p.zones.insert(after[0], ["pullquote", 0, True] + box)
    p.column(xs[1], 1.5, w, 10.2, 2, skip=[band])
    return p


def byline_under_title():
    """Three justified columns under a centred title with a byline under it."""
    p = Page("byline-under-title", 8.5, 11.0, 34, 300, body="liberation-serif", points=9.5)
    xs, w = mag.grid(0.7, 7.8, 3, 0.28)
    title = face("liberation-serif-bold", 28)
    text = "What the Tide Leaves Behind"
    width = p.draw.textlength(text, font=title) / p.dpi
    p.text_box(4.25 - width / 2, 0.7, text, title)
    by = face("liberation-sans", 9)
    text = "By Daniel Ruiz  \u00b7  Photographs by the author"
    width = p.draw.textlength(text, font=by) / p.dpi
    p.text_box(4.25 - width / 2, 1.3, text, by, kind="byline")
    for i in range(3):
        p.column(xs[i], 1.75, w, 10.2, i + 1)
    return p


def drop_cap_three():
    """Two ragged Bookman columns, the first opening with a three-line drop cap."""
    p = Page("drop-cap-three", 8.5, 11.0, 35, 200, body="bookman", points=9.5, ragged=True)
    xs, w = mag.grid(0.8, 7.7, 2, 0.4)
    p.text_box(0.8, 0.7, "Winter on the Island", face("bookman-demi", 24))
    p.column(xs[0], 1.45, w, 10.2, 1, drop_cap=("W", "hen", 3))
    p.column(xs[1], 1.45, w, 10.2, 2)
    return p


def header_footer_number():
    """Three justified columns under a running header, a footer with the page number centred under it."""
    p = Page("header-footer-number", 8.5, 11.0, 36, 150, body="nimbus-sans", points=9)
    run = face("nimbus-sans", 8)
    p.text_box(0.7, 0.4, "COASTAL JOURNAL  \u00b7  NUMBER 9", run, kind="header")
    p.draw.line([mag.px(0.7), mag.px(0.6), mag.px(7.8), mag.px(0.6)], fill="black", width=2)
    xs, w = mag.grid(0.7, 7.8, 3, 0.28)
    p.text_box(0.7, 0.8, "Harbour Walls Repaired", face("nimbus-sans-bold", 22))
    for i in range(3):
        p.column(xs[i], 1.45, w, 10.0, i + 1)
    p.text_box(0.7, 10.4, "Coastal Journal", run, kind="footer")
    width = p.draw.textlength("57", font=run) / p.dpi
    p.text_box(4.25 - width / 2, 10.4, "57", run, kind="pagenumber")
    return p


def sidebar_box():
    """Two justified columns and a shaded side bar in a ruled box at the right, narrower than them."""
    p = Page("sidebar-box", 8.5, 11.0, 37, 250, body="c059", points=9.5)
    p.text_box(0.7, 0.7, "Repairing the Sea Wall", face("c059-bold", 24))
    xs, w = mag.grid(0.7, 5.7, 2, 0.3)
    p.column(xs[0], 1.4, w, 10.2, 1)
    p.column(xs[1], 1.4, w, 10.2, 2)
    left, right, top, bottom = 6.0, 7.8, 1.4, 6.6
    p.draw.rectangle([mag.px(left), mag.px(top), mag.px(right), mag.px(bottom)], fill=(225, 225, 225),
                     outline="black", width=max(2, p.dpi // 100))
    p.text_box(left + 0.12, top + 0.12, "Key dates", face("liberation-sans-bold", 11), kind="title")
    p.body = face("liberation-sans", 8.5)
    p.column(left + 0.12, top + 0.5, right - left - 0.24, bottom - 0.12, 3)
    for zone in p.zones[-1:]:
        zone[0] = "sidebar"
    return p


def caption_beside_photo():
    """Three justified columns: a photo across the first two at the top, its caption beside it at the
    head of the third, the columns under it."""
    p = Page("caption-beside-photo", 8.5, 11.0, 38, 300, body="liberation-serif", points=9.5)
    xs, w = mag.grid(0.7, 7.8, 3, 0.3)
    p.text_box(0.7, 0.7, "Fishing Boats Laid Up for Winter", face("liberation-serif-bold", 22))
    p.photo(xs[0], 1.3, 2 * w + 0.3, 2.7)
    p.text_lines(xs[2], 2.9, ["Boats pulled up on the", "shingle above the high", "water mark in November."],
                 face("liberation-sans-italic", 8), 10.5 / 72, "caption", ordered=False)
    p.column(xs[0], 4.2, w, 10.2, 1)
    p.column(xs[1], 4.2, w, 10.2, 2)
    p.column(xs[2], 3.65, w, 10.2, 3)
    return p


def unequal_columns():
    """Three Lato columns of unequal widths (narrow, wide, middle), the wide one ragged."""
    p = Page("unequal-columns", 8.5, 11.0, 39, 200, body="lato", points=9.5)
    p.text_box(0.7, 0.7, "Three Harbours, Three Plans", face("lato-bold", 24))
    p.column(0.7, 1.4, 1.6, 10.2, 1)
    p.ragged = True
    p.column(2.6, 1.4, 3.0, 10.2, 2)
    p.ragged = False
    p.column(5.9, 1.4, 1.9, 10.2, 3)
    return p


def five_column_news():
    """A five-column ragged sans news page: a headline over the first three columns with a byline, a
    photo over the last two with text above and below it and a caption, a header and a page number."""
    p = Page("five-column-news", 11.0, 17.0, 40, 200, body="liberation-sans", points=8.5, ragged=True)
    run = face("liberation-sans", 8)
    p.text_box(0.6, 0.4, "THE HARBOUR POST  \u00b7  FRIDAY", run, kind="header")
    number = "4"
    p.text_box(10.4 - p.draw.textlength(number, font=run) / p.dpi, 0.4, number, run, kind="pagenumber")
    xs, w = mag.grid(0.6, 10.4, 5, 0.2)
    p.text_box(xs[0], 0.8, "Ferry Fares Cut for Islanders", face("liberation-serif-bold", 26))
    p.text_box(xs[0], 1.45, "By Ellen Shaw", face("liberation-sans-bold", 9), kind="byline")
    for i in range(3):
        p.column(xs[i], 1.85, w, 16.3, i + 1, drop_cap=("T", "he", 3) if i == 0 else False)
    band = (4.0, 7.6)
    p.column(xs[3], 0.8, w, 16.3, 4, skip=[band])
    p.column(xs[4], 0.8, w, 16.3, 5, skip=[band])
    p.photo(xs[3], band[0] + 0.05, 2 * w + 0.2, 3.1)
    p.text_box(xs[3], band[0] + 3.25, "The morning ferry at the pier.", face("liberation-sans-italic", 8),
               ordered=False, kind="caption")
    return p


# Each page with its scan: skew (degrees), blur, grain, JPEG quality, colour mode.
PAGES = [
    (photo_two_of_three, dict(skew=0.6, blur=0.8, grain=8, jpeg=60, mode="grey")),
    (title_two_of_four, dict(skew=-0.4, blur=0.7, grain=6, jpeg=70, mode="colour")),
    (quote_between_columns, dict(skew=0.9, blur=0.8, grain=7, jpeg=65, mode="grey")),
    (byline_under_title, dict(skew=-0.7, blur=0.9, grain=8, jpeg=60, mode="bw")),
    (drop_cap_three, dict(skew=0.3, blur=0.7, grain=9, jpeg=55, mode="grey")),
    (header_footer_number, dict(skew=-1.0, blur=0.6, grain=6, jpeg=70, mode="grey")),
    (sidebar_box, dict(skew=0.5, blur=0.8, grain=7, jpeg=65, mode="colour")),
    (caption_beside_photo, dict(skew=-0.3, blur=1.0, grain=8, jpeg=60, mode="grey")),
    (unequal_columns, dict(skew=0.8, blur=0.7, grain=8, jpeg=60, mode="bw")),
    (five_column_news, dict(skew=-0.5, blur=0.8, grain=9, jpeg=55, mode="grey")),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "truth.tsv"), "w") as truth:
        for make, scan in PAGES:
            page = make()
            page.scan(**scan)
            mag.write_jpeg_pdf(os.path.join(out, page.name + ".pdf"), page.jpeg, page.img.size, page.dpi,
                               page.colours)
            page.img.convert("RGB").save(os.path.join(out, page.name + ".png"), dpi=(page.dpi, page.dpi))
            for zone in page.numbered():
                truth.write("\t".join([page.name, str(page.dpi)] + [str(v) for v in zone]) + "\n")


if __name__ == "__main__":
    main()
