"""Makes a black-and-white 150-dpi A4 letter: a filled disc, a fruit's leaf cut white out of it,
alone at the head's left, the sender's two address lines set right at the head's right, and two
paragraphs of text under them across the page. No word stands beside the disc. Drawn at 300 dpi
with PIL in URW Bookman, halved and thresholded as a scanner's black-and-white mode does, saved
as PNG.

    /usr/bin/python3 make-disc-alone-at-the-head-of-a-letter.py [OUT-FOLDER]
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else here)
W, H = 2480, 3508
BOOKMAN = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf"
WORDS = ("boiler hillside were members wool four villages engine between as potash their meadow glassworks "
         "molten have blower pruning and on chimney has sleepers orchard river gauge its workshop twenty "
         "viaduct harvest upland timber narrow locomotive for at grafting stone signal crates the of to").split()
rng = np.random.default_rng(205)


def paragraph(d, left, right, top, bottom, f, pitch):
    y = top
    while y + pitch <= bottom:
        words = []
        while True:
            word = WORDS[rng.integers(len(WORDS))]
            if words and d.textlength(" ".join(words + [word]), font=f) > right - left:
                break
            words.append(word)
        d.text((left, y), " ".join(words), font=f, fill=0)
        y += pitch


page = Image.new("L", (W, H), 255)
d = ImageDraw.Draw(page)
# The disc: dark green ground and a red fruit, both black on the scan; the leaf
# light enough to stay white.
s = 280
x, y = 200, 160
d.ellipse((x + 4, y + 4, x + s - 4, y + s - 4), fill=72)
d.ellipse((x + s * .25, y + s * .3, x + s * .75, y + s * .8), fill=105)
d.polygon([(x + s * .5, y + s * .32), (x + s * .68, y + s * .12), (x + s * .58, y + s * .34)], fill=170)
small = ImageFont.truetype(BOOKMAN, 9 * 300 // 72)
for line, top in (("Upper Terrace, Alde Valley", 200), ("Telephone 0123 45678", 250)):
    d.text((W - 200 - d.textlength(line, font=small), top), line, font=small, fill=0)
body = ImageFont.truetype(BOOKMAN, 10 * 300 // 72)
paragraph(d, 200, W - 200, 640, 1500, body, 50)
paragraph(d, 200, W - 200, 1600, 2600, body, 50)

half = page.resize((W // 2, H // 2), Image.LANCZOS)
scan = half.point(lambda v: 0 if v < 160 else 255).convert("1")
scan.save(os.path.join(out, "disc-alone-at-the-head-of-a-letter-black-and-white-150-dpi-scan.png"), dpi=(150, 150))
