#!/usr/bin/python3
"""Draws a set of blurred low-resolution scans: prose in one and two columns,
with a photograph and without, scanned at 150 and 200 dpi with a blur of 1.0
to 2.0 pixels, grain, specks and JPEG compression, so that the letters never
reach the middle grey. The pages are laid out with the second set's page
drawing (make-picture-pages-2.py beside this script) and written as its
files, so LAPicturesBench FOLDER reads them.

Usage: make-blurred-pages.py OUTPUT_FOLDER
"""

import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("picture_pages_2", os.path.join(HERE, "make-picture-pages-2.py"))
pages2 = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pages2)


def build_pages():
    pages = []
    seed = 201
    # (dpi, blur in pixels, with a photograph, two columns)
    for dpi, blur, photo, two in ((150, 1.0, True, False), (150, 1.5, False, False), (150, 2.0, True, True),
                                  (150, 1.5, True, True), (200, 1.0, False, True), (200, 1.5, True, False),
                                  (200, 2.0, True, True), (200, 2.0, False, False)):
        name = "blur%d-%ddpi-%s-%s" % (int(blur * 10), dpi, "photo" if photo else "text", "two" if two else "one")
        p = pages2.Page(name, dpi, seed)
        seed += 1
        p.title(0.9, 0.7, "Notes from the valley")
        if two:
            p.column(0.9, 1.3, 3.1, 10.8)
            if photo:
                p.photo("coffee.png" if dpi == 150 else "astronaut.png", 4.3, 1.4, 3.1, 2.4)
                p.caption(4.3, 3.95, 3.1, "Plate 1. A morning in the valley.")
                p.column(4.3, 4.5, 3.1, 10.8)
            else:
                p.column(4.3, 1.3, 3.1, 10.8)
        elif photo:
            p.column(0.9, 1.3, 6.5, 3.4)
            p.photo("chelsea.png" if dpi == 150 else "camera.png", 2.0, 3.6, 4.3, 2.9, grey=dpi == 200)
            p.caption(2.0, 6.65, 4.3, "Plate 2. Resting by the stove.")
            p.column(0.9, 7.2, 6.5, 10.8)
        else:
            p.column(0.9, 1.3, 6.5, 10.8)
        p.scanned(blur=blur, specks=60, jpeg=60, grain=6)
        pages.append(p)
    return pages


def main():
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    pages2.build_pages = build_pages
    pages2.main()


if __name__ == "__main__":
    main()
