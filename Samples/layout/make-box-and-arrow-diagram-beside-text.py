"""Makes a straight black-and-white 300-dpi page with a process diagram: six rounded boxes in two
rows of three, a word in each, arrows from box to box through the white between them, a title
over it, a column of text beside it and lines of text under it. Drawn with PIL in DejaVu Sans,
softened and thresholded as a scanner's black-and-white mode does, saved as PNG.

    /usr/bin/python3 make-box-and-arrow-diagram-beside-text.py [OUT-FOLDER]
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else here)
W, H = 2550, 1500
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WORDS = ("bread dough oven flour proof bake loaves morning shop starter crust rye baker rolls yeast the and "
         "of in to with from for on by at as was has will their each every some early late").split()
rng = np.random.default_rng(33)


def text_lines(d, x, y, width, count, f, pitch):
    for _ in range(count):
        words = []
        while True:
            word = WORDS[rng.integers(len(WORDS))]
            if words and d.textlength(" ".join(words + [word]), font=f) > width:
                break
            words.append(word)
        d.text((x, y), " ".join(words), font=f, fill=0)
        y += pitch


def diagram(d, left, top, width, height, f):
    """Boxes Order, Dough, Proof over Shop, Cool, Bake; arrows along the top row, down the right
    and back along the bottom row."""
    bw, bh = int(width * 0.24), int(height * 0.28)
    spots = [(0.05, 0.1), (0.38, 0.1), (0.71, 0.1), (0.71, 0.6), (0.38, 0.6), (0.05, 0.6)]
    names = ["Order", "Dough", "Proof", "Bake", "Cool", "Shop"]
    boxes = []
    for (fx, fy), name in zip(spots, names):
        x, y = left + int(fx * width), top + int(fy * height)
        d.rounded_rectangle((x, y, x + bw, y + bh), radius=30, outline=0, width=6)
        tw = d.textlength(name, font=f)
        d.text((x + (bw - tw) / 2, y + bh / 2 - 30), name, font=f, fill=0)
        boxes.append((x, y))
    for (ax, ay), (bx, by) in zip(boxes, boxes[1:]):
        if ay == by:
            x0, x1 = (ax + bw, bx) if bx > ax else (ax, bx + bw)
            yy = ay + bh // 2
            s = 1 if x1 > x0 else -1
            d.line((x0, yy, x1, yy), fill=0, width=5)
            d.polygon([(x1, yy), (x1 - s * 30, yy - 18), (x1 - s * 30, yy + 18)], fill=0)
        else:
            xx = ax + bw // 2
            d.line((xx, ay + bh, xx, by), fill=0, width=5)
            d.polygon([(xx, by), (xx - 18, by - 30), (xx + 18, by - 30)], fill=0)


def main():
    page = Image.new("L", (W, H), 255)
    d = ImageDraw.Draw(page)
    d.text((200, 120), "How a loaf is made", font=ImageFont.truetype(BOLD, 80), fill=0)
    diagram(d, 200, 300, 1500, 820, ImageFont.truetype(FONT, 54))
    body = ImageFont.truetype(FONT, 36)
    text_lines(d, 1800, 300, 550, 18, body, 46)
    text_lines(d, 200, 1180, 2150, 6, body, 46)
    page = page.filter(ImageFilter.GaussianBlur(0.7))
    noisy = np.asarray(page, np.float32) + rng.normal(0, 6, (H, W))
    bw = Image.fromarray(np.where(noisy > 150, 255, 0).astype(np.uint8)).convert("1", dither=Image.NONE)
    bw.save(os.path.join(out, "box-and-arrow-diagram-beside-text-black-and-white-300-dpi-scan.png"), dpi=(300, 300))


main()
