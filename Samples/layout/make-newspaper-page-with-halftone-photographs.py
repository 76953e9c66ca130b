"""Makes the head of a newspaper page with two halftone photographs: a title, two
columns each headed by a photograph of skimage's data printed on a dot screen with a
caption under it, and four columns of text under them, typeset by LibreOffice from RTF,
drawn at 200 dpi and scanned: turned -0.7 degrees, blurred, grain, black and white. The
page's upper 1250 rows are kept.

    /usr/bin/python3 make-newspaper-page-with-halftone-photographs.py [OUT.png]
"""
import io
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
import skimage.color as sc
import skimage.data as data
import skimage.transform as st
from PIL import Image, ImageFilter

here = os.path.dirname(os.path.abspath(__file__))
target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    here, "newspaper-page-two-halftone-photographs-over-columns-black-and-white-200-dpi-scan.png")
random.seed(sum(map(ord, "newspaper-halftone")))
WORDS = ("the river board met on tuesday to hear the plans for the new bridge and the path along the water "
         "while farmers asked about the road to the market the cost of the works and the months that the old "
         "ford would stay closed to carts and walkers coming from the hills in the dry season").split()


def para(n):
    return " ".join(random.choice(WORDS) for _ in range(n)).capitalize() + "."


def paras(k, n):
    return "".join(r"\pard\qj\f0\fs18 " + para(n) + r"\par " for _ in range(k))


def halftone(image, cell=6, angle=45):
    grey = sc.rgb2gray(image) if image.ndim == 3 else image / 255.0
    grey = st.resize(grey, (grey.shape[0] * 2, grey.shape[1] * 2))
    y, x = np.mgrid[0:grey.shape[0], 0:grey.shape[1]]
    t = np.deg2rad(angle)
    u, v = x * np.cos(t) + y * np.sin(t), -x * np.sin(t) + y * np.cos(t)
    screen = 0.5 + 0.25 * (np.cos(2 * np.pi * u / cell) + np.cos(2 * np.pi * v / cell))
    return Image.fromarray(np.where(grey < screen, 0, 255).astype(np.uint8), "L")


def picture(image, width):
    out = io.BytesIO()
    image.save(out, "PNG")
    return r"{\pict\pngblip\picw%d\pich%d\picwgoal%d\pichgoal%d %s}" % (
        image.width, image.height, width, int(width * image.height / image.width), out.getvalue().hex())


def caption(text):
    return r"\pard\qc\i\fs18 " + text + r"\i0\fs20\par\pard\qj "


rtf = (r"{\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}{\f1 Liberation Sans;}{\f2 DejaVu Sans;}}"
       r"{\colortbl;\red0\green0\blue0;\red255\green236\blue200;\red40\green70\blue150;\red225\green240\blue225;}"
       r"\paperw11906\paperh16838\margl1100\margr1100\margt1000\margb1000"
       r"\sectd\pard\qc\f1\b\fs56 THE VALLEY GAZETTE\b0\par\sect"
       r"\sectd\sbknone\pard\qc\f1\fs20 Tuesday edition, price ten pence\par\sect"
       r"\sectd\sbknone\cols2\colsx360\pard\qc " + picture(halftone(data.chelsea(), 6, 30), 4600) + r"\par"
       + caption("A cat watches the builders on the bank.") + paras(1, 40) + r"\column\pard\qc "
       + picture(halftone(data.camera()), 4600) + r"\par" + caption("The old mill wheel.") + paras(1, 40) + r"\sect"
       r"\sectd\sbknone\cols4\colsx360\pard\qj\f0\fs18 " + paras(7, 55) + r"\sect}")
with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "page.rtf"), "w") as file:
        file.write(rtf)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/lo", "--headless", "--convert-to", "pdf",
                    "--outdir", work, os.path.join(work, "page.rtf")], check=True, capture_output=True)
    subprocess.run(["pdftoppm", "-r", "200", "-png", "-singlefile", "-f", "1", "-l", "1", os.path.join(work, "page.pdf"),
                    os.path.join(work, "page")], check=True)
    page = Image.open(os.path.join(work, "page.png")).convert("L")
page = page.rotate(-0.7, resample=Image.BICUBIC, fillcolor=255).filter(ImageFilter.GaussianBlur(0.7))
# The grain is that of the fourth page of a set drawn with one generator: the draws of
# the three pages before it (one A4 page at 150 dpi, two at 300 dpi) are skipped.
rng = np.random.default_rng(3)
for shape in ((1754, 1241), (3508, 2481), (3508, 2481)):
    rng.normal(0, 8, shape)
tones = np.asarray(page).astype(np.float32) * 0.9 + 14 + rng.normal(0, 8, (page.height, page.width))
scan = Image.fromarray(np.where(tones > 150, 255, 0).astype(np.uint8)).convert("1")
scan.crop((0, 0, scan.width, 1250)).save(target, dpi=(200, 200), optimize=True)
