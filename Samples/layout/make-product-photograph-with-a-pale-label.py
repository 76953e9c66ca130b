"""Makes a grey 200-dpi half-letter catalogue scan: a bottle photographed on white beside a
text column, its pale label (grey about 235) across its middle and a highlight down its
glass. Drawn with PIL in DejaVu Sans, softened and grained, saved as JPEG.

    /usr/bin/python3 make-product-photograph-with-a-pale-label.py [OUT-FOLDER]
"""
import math
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else here)
W, H = 1100, 1700
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WORDS = ("bishop each five on have spring weir before barge opening evening saddle rating autumn gallery "
         "keeper exhibits after tools boats repair their was tournament brakes late with volunteers frame "
         "ropes board over gears early chess most during this bicycle wheel pieces players").split()


def prose(draw, x, y, width, size, lines, seed):
    rnd = random.Random(seed)
    font = ImageFont.truetype(FONT, size)
    for i in range(lines):
        words = []
        while True:
            word = rnd.choice(WORDS)
            if draw.textlength(" ".join(words + [word]), font=font) > width:
                break
            words.append(word)
        draw.text((x, y + i * int(size * 1.35)), " ".join(words), font=font, fill=0)


def cylinder(a, box, dark, light):
    """Fills the box with a cylinder's shading across it, dark at its sides."""
    x0, y0, x1, y1 = (int(v) for v in box)
    t = (np.arange(x0, x1) - x0) / max(1, x1 - x0)
    a[y0:y1, x0:x1] = (dark + (light - dark) * np.sin(math.pi * t))[None, :]


def scan(a, name):
    img = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(0.6))
    grain = np.random.default_rng(7).integers(-3, 4, (H, W))
    img = Image.fromarray(np.clip(np.asarray(img, np.int16) + grain, 0, 255).astype(np.uint8))
    img.save(os.path.join(out, name), quality=85, dpi=(200, 200))


def bottle_page():
    img = Image.new("L", (W, H), 255)
    d = ImageDraw.Draw(img)
    d.text((105, 90), "Chain oil, 100 ml", font=ImageFont.truetype(FONT, 34), fill=0)
    prose(d, 555, 244, 445, 18, 27, 3)
    prose(d, 100, 960, 900, 18, 20, 4)
    a = np.asarray(img, np.float32).copy()
    x, y, w, h = 200, 250, 200, 580
    cylinder(a, (x + w * 0.36, y, x + w * 0.64, y + h * 0.22), 45, 125)
    for row in range(int(y + h * 0.22), int(y + h * 0.3)):
        half = w * (0.14 + 0.36 * (row - (y + h * 0.22)) / (h * 0.08))
        cylinder(a, (x + w / 2 - half, row, x + w / 2 + half, row + 1), 45, 125)
    cylinder(a, (x, y + h * 0.3, x + w, y + h * 0.52), 45, 125)
    cylinder(a, (x, y + h * 0.52, x + w, y + h * 0.72), 223, 235)
    cylinder(a, (x, y + h * 0.72, x + w, y + h), 45, 125)
    # The highlight down the glass, lighter than the binarisation's cut.
    for row in range(y, y + h):
        if not (y + h * 0.52 <= row < y + h * 0.72) and a[row, int(x + 0.36 * w) + 2] < 200:
            a[row, int(x + w * 0.36):int(x + w * 0.62)] = 185
    scan(a, "bottle-with-a-pale-label-beside-a-column-grey-200-dpi-scan.jpg")


bottle_page()
