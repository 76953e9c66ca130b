"""Makes the upper part of a page with a scatter plot of dots and squares, a framed
key over its plot and a scale on both axes, beside a column of text and over its
caption and a second column: the page scatter-key-colour-150 of
../pictures/make-chart-kinds-pages.py (scanned in colour at 150 dpi), cut from its
title's foot down to the middle of its columns, and saved as a JPEG.

    /usr/bin/python3 make-scatter-plot-page-at-150-dpi.py [OUT.jpg]
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
target = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    here, "scatter-plot-with-a-framed-key-beside-text-colour-150-dpi-scan.jpg"))
with tempfile.TemporaryDirectory() as work:
    subprocess.run([sys.executable, os.path.join(here, "..", "pictures", "make-chart-kinds-pages.py"), work],
                   check=True, stdout=subprocess.DEVNULL)
    page = Image.open(os.path.join(work, "scatter-key-colour-150.png")).convert("RGB")
    page.crop((0, 150, page.width, 1000)).save(target, dpi=(150, 150), quality=85)
