"""Makes two grey 150-dpi scans with a photograph that bleeds off the page:
a US-letter poster whose landscape (hills under a light sky, grass in front) fills the page, a
title and two lines on its sky, and a tabloid notice whose dark grass
photograph runs off the right edge under its lines. Drawn with
PIL in DejaVu Sans, softened and grained, saved as JPEG.

    /usr/bin/python3 make-photographs-bleeding-off-the-page.py [OUT-FOLDER]
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else here)
W, H = 1275, 1650
rng = np.random.default_rng(21)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WORDS = ("river path ride museum steps bring lights spare tube saturday april club members bicycle wheel "
         "repair workshop evening lock keeper canal barge towpath spring season").split()


def smooth_noise(h, w, scale):
    small = rng.normal(0, 1, (h // scale + 2, w // scale + 2))
    img = Image.fromarray(((small - small.min()) / np.ptp(small) * 255).astype(np.uint8))
    return np.asarray(img.resize((w + 2 * scale, h + 2 * scale), Image.BICUBIC), np.float32)[:h, :w] / 255.0


def ridge_line(w, scale, rise):
    wave = np.asarray(Image.fromarray(((smooth_noise(1, w, scale)[0] * 255).astype(np.uint8))[None, :]).resize((w, 1)),
                      np.float32)[0] / 255.0
    return rise * (wave - 0.5) * 2


def landscape(w, h):
    """A full-page landscape: a light sky at the top (for the poster's text), far hills
    from about half way down and grass in front, textured."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    sky = 238 - 22 * yy / h
    far = yy > (h * 0.55 + h * 0.15 * ridge_line(w, 40, 1.0))[None, :]
    near = yy > (h * 0.7 + h * 0.08 * ridge_line(w, 20, 1.0))[None, :]
    tex = smooth_noise(h, w, 6)
    tone = np.where(far, 120 * (0.8 + 0.4 * tex), sky)
    return np.where(near, 80 * (0.7 + 0.6 * tex), tone)


def grass(w, h):
    return 55 + 50 * smooth_noise(h, w, 3)


def lines(d, x, y, width, size, count, seed):
    f = ImageFont.truetype(FONT, size)
    r = np.random.default_rng(seed)
    for _ in range(count):
        words = []
        while True:
            word = WORDS[r.integers(len(WORDS))]
            if words and d.textlength(" ".join(words + [word]), font=f) > width:
                break
            words.append(word)
        d.text((x, y), " ".join(words), font=f, fill=0)
        y += int(size * 1.4)
    return y


def scanned(page, name):
    arr = np.asarray(page.filter(ImageFilter.GaussianBlur(0.6)), np.float32) + rng.normal(0, 6, (H, W))
    Image.fromarray(np.clip(arr, 0, 255).astype(np.uint8)).save(os.path.join(out, name), quality=80, dpi=(150, 150))


# The poster: the landscape over the whole page, a title and two lines on its sky.
page = Image.fromarray(landscape(W, H).clip(0, 255).astype(np.uint8))
d = ImageDraw.Draw(page)
d.text((200, 120), "Ride the river path", font=ImageFont.truetype(FONT.replace("Sans", "Sans-Bold"), 80), fill=0)
lines(d, 180, 300, 920, 30, 2, 2)
scanned(page, "poster-photograph-bleeding-off-three-edges-under-a-title-grey-150-dpi-scan.jpg")

# A notice on a tabloid sheet (11 x 17 in): a title and two lines, the grass photograph
# off the right edge half way down.
W, H = 1650, 2550
page = Image.new("L", (W, H), 255)
d = ImageDraw.Draw(page)
d.text((300, 140), "Ride the river path", font=ImageFont.truetype(FONT.replace("Sans", "Sans-Bold"), 90), fill=0)
lines(d, 200, 350, 1250, 34, 2, 5)
page.paste(Image.fromarray(grass(600, 550).clip(0, 255).astype(np.uint8)), (W - 600, 1400))
scanned(page, "photograph-off-the-right-edge-under-a-notice-grey-150-dpi-scan.jpg")
