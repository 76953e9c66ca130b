"""Makes the dark photograph across the gutter page as the conversion sees it when the
page was scanned at 200 dpi: the 300 dpi scan reduced to 200 dpi and saved as a JPEG
PDF, that PDF drawn again at 300 dpi as a conversion draws it, and the page turned back
by the 0.9 degrees its lines lean, as the conversion straightens it.

    /usr/bin/python3 make-dark-photograph-page-at-200-dpi.py [OUT.jpg]
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
source = os.path.join(here, "dark-photograph-across-the-gutter-of-three-columns-scan.jpg")
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    here, "dark-photograph-across-the-gutter-of-three-columns-200-dpi-straightened-scan.jpg")
with tempfile.TemporaryDirectory() as work:
    page = Image.open(source).convert("L")
    small = page.resize((round(page.width * 2 / 3), round(page.height * 2 / 3)), Image.LANCZOS)
    pdf = os.path.join(work, "page.pdf")
    small.save(pdf, resolution=200, quality=80)
    subprocess.run(["pdftoppm", "-r", "300", "-gray", "-png", pdf, os.path.join(work, "drawn")], check=True)
    drawn = Image.open(os.path.join(work, "drawn-1.png")).convert("L")
    drawn.rotate(0.9, resample=Image.BICUBIC, fillcolor=255).save(target, quality=90, dpi=(300, 300))
