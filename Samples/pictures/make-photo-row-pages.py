#!/usr/bin/python3
"""Draws pages with photographs set in a row: two or three photographs side by
side across the page, a few millimetres of white between them or none, each
with a caption of its own under it or none, in grey or in colour, at 150, 200
and 300 dpi; and pages with one wide photograph whose halves differ (a dark
half beside a light one), which stays one picture. Text lines above and
below the row. The photographs are the sample images of python3-skimage.

The pages are written as make-picture-pages.py writes its set (PNG, PDF,
NAME.words and truth.tsv with each photograph's box).

Usage: make-photo-row-pages.py OUTPUT_FOLDER
"""

import importlib.util
import os
import sys

import numpy as np
from PIL import Image
from skimage import data

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("picture_pages", os.path.join(HERE, "make-picture-pages.py"))
pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pictures)

PHOTOS = ("astronaut", "coffee", "chelsea", "rocket", "camera", "horse")
MM = 1 / 25.4


def sample(name, colour):
    img = getattr(data, name)()
    if img.ndim == 2:
        img = np.stack([img] * 3, axis=2)
    image = Image.fromarray(img.astype(np.uint8), "RGB")
    return image if colour else image.convert("L").convert("RGB")


def place(page, image, left, top, width, height):
    """Pastes the photograph scaled to the box (inches) and notes its box."""
    w, h = page.px(width), page.px(height)
    page.img.paste(image.resize((w, h), Image.LANCZOS), (page.px(left), page.px(top)))
    page.pictures.append((page.px(left), page.px(top), page.px(left) + w, page.px(top) + h))


def row_page(name, dpi, seed, photos, gap_mm, captions, colour):
    page = pictures.Page(name, dpi, seed)
    page.title(1.0, 0.8, "Pictures of the river town")
    page.column(1.0, 1.4, 6.5, 3.0)
    count = len(photos)
    gap = gap_mm * MM
    width = (6.5 - gap * (count - 1)) / count
    height = min(3.2, width * 0.75)
    top = 3.2
    for i, photo in enumerate(photos):
        left = 1.0 + i * (width + gap)
        place(page, sample(photo, colour), left, top, width, height)
        if captions:
            page.caption(left, top + height + 0.1, "Figure %d. The %s." % (i + 1, photo))
    page.column(1.0, top + height + (0.55 if captions else 0.3), 6.5, 10.0)
    page.scanned(blur=0.5, jpeg=85, grain=3)
    return page


def halves_page(name, dpi, seed, colour):
    """One wide photograph: its left half darkened, its right half as it is."""
    page = pictures.Page(name, dpi, seed)
    page.title(1.0, 0.8, "One view of the market")
    page.column(1.0, 1.4, 6.5, 3.0)
    image = sample("coffee", colour).resize((1200, 600), Image.LANCZOS)
    pixels = np.asarray(image, dtype=np.float32)
    pixels[:, :600] *= 0.45
    place(page, Image.fromarray(pixels.astype(np.uint8), "RGB"), 1.0, 3.2, 6.5, 3.25)
    page.column(1.0, 6.75, 6.5, 10.0)
    page.scanned(blur=0.5, jpeg=85, grain=3)
    return page


def build_pages():
    return [
        row_page("two-grey-apart-300", 300, 11, ("camera", "horse"), 6, False, False),
        row_page("two-colour-captions-200", 200, 12, ("astronaut", "coffee"), 4, True, True),
        row_page("two-colour-touching-150", 150, 13, ("chelsea", "rocket"), 0, False, True),
        row_page("three-grey-captions-200", 200, 14, ("camera", "coffee", "horse"), 8, True, False),
        row_page("three-colour-close-300", 300, 15, ("astronaut", "chelsea", "rocket"), 2, False, True),
        halves_page("one-photograph-dark-half-200", 200, 16, True),
    ]


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    pictures.write_set(sys.argv[1], build_pages())


if __name__ == "__main__":
    main()
