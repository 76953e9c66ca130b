"""Makes A4 scans of sparse pages (a short poem, a letter of a few lines, wide
margins) photographed under a lamp's uneven light: the paper and all on it
fall off by 10 to 30 % from the lamp's side to the far one, in grey and in
colour, at 150, 200 and 300 dpi. The light falls off in three ways: straight
across the page from one side, round one corner, and from a lamp above a
point off a corner of the page, whose light fades faster near it than far from it. The
pages that end in "-with-a-pale-photograph" or "-with-a-pencil-sketch" carry
such a picture as well, which is a picture on the page however the light
falls; the others hold text alone.

Each page is NAME.jpg (the grain of a scan, a little blur, JPEG); truth.tsv
holds a line a page: its name, dpi, and the box of its picture (left, top,
right, bottom in the page's pixels, right and bottom exclusive), or the name
and dpi alone for a page without one.

    /usr/bin/python3 make-sparse-pages-under-a-lamp.py [OUT-FOLDER] [--all]

Without --all only the pages the layout tests read are made (into this
folder by default); --all makes the whole set.
"""
import math
import zlib
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont, ImageOps

here = os.path.dirname(os.path.abspath(__file__))
args = [a for a in sys.argv[1:] if not a.startswith("--")]
out = os.path.abspath(args[0] if args else here)
everything = "--all" in sys.argv
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"
SERIF_ITALIC = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"
SAMPLES = "/usr/lib/python3/dist-packages/skimage/data"
PAGE_W, PAGE_H = 8.27, 11.69

POEM = ["The Lamp on the Stair", "",
        "Down the long stair the lamp is low,",
        "its ring of light goes soft and slow;",
        "the paper yellows where it ends,",
        "and every line the shadow bends.", "",
        "Yet still the words stand black and plain,",
        "from bright to dim and back again,",
        "and one who reads by evening's glow",
        "keeps every verse he came to know."]
LETTER = ["14 Mill Lane, Harrowby", "3 March", "",
          "Dear Margaret,", "",
          "Thank you for the seeds and for your kind note. The beans went",
          "in on Sunday and the peas will follow when the frost is gone.",
          "We hope to see you at the fair in May.", "",
          "With love,", "Ellen"]


def points(dpi, size):
    return int(round(size * dpi / 72))


def text_block(draw, lines, x, y, dpi, size, fill, centred_width=0):
    font = ImageFont.truetype(SERIF, points(dpi, size))
    title = ImageFont.truetype(SERIF_ITALIC, points(dpi, size + 3))
    step = points(dpi, size * 1.5)
    for i, line in enumerate(lines):
        f = title if i == 0 and centred_width else font
        left = x
        if centred_width:
            left = x + (centred_width - draw.textlength(line, font=f)) / 2
        draw.text((left, y + i * step), line, font=f, fill=fill)
    return y + len(lines) * step


def pale_photograph(box, colour):
    """A photograph of python3-skimage's samples faded to a print's pale mid tones (greys 140 to 235)."""
    w, h = box[2] - box[0], box[3] - box[1]
    img = Image.open(os.path.join(SAMPLES, "coffee.png" if colour else "camera.png")).convert("RGB")
    img = ImageOps.fit(img, (w, h), Image.LANCZOS)
    a = np.asarray(img, np.float32)
    return 140 + a * (235 - 140) / 255


def pencil_sketch(box):
    """A pencil drawing of the camera man's outlines: light grey strokes (165 to 215) on white paper."""
    w, h = box[2] - box[0], box[3] - box[1]
    img = ImageOps.fit(Image.open(os.path.join(SAMPLES, "camera.png")).convert("L"), (w, h), Image.LANCZOS)
    edges = np.asarray(img.filter(ImageFilter.GaussianBlur(2)).filter(ImageFilter.FIND_EDGES), np.float32)
    rng = np.random.default_rng(3)
    stroke = edges > 6
    # The filter's edge along the picture's border is no stroke of the drawing.
    stroke[:4, :] = stroke[-4:, :] = False
    stroke[:, :4] = stroke[:, -4:] = False
    tone = np.where(stroke, rng.uniform(165, 215, edges.shape), 255)
    # Hatching in the darker parts of the scene.
    dark = np.asarray(img, np.float32) < 90
    yy, xx = np.mgrid[0:h, 0:w]
    hatch = dark & (((xx + yy) % 9) < 2)
    tone = np.where(hatch, np.minimum(tone, 200), tone)
    return np.repeat(tone[:, :, None], 3, axis=2)


def light(kind, falloff, w, h):
    """The share of the lamp's light that reaches each pixel: 1 at the lamp's side, 1 - falloff at the far one."""
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    x, y = xx / w, yy / h
    if kind == "side":
        reach = x
    elif kind == "corner":
        reach = np.minimum(1.0, np.hypot(x, y * PAGE_H / PAGE_W) / math.hypot(1, PAGE_H / PAGE_W))
    else:
        # A lamp above a point off the top left corner of the page: its light falls with the cube
        # of the cosine of its angle from straight down, faster near it than far from it; it hangs
        # as high as makes the far corner get 1 - falloff of the light of the page's nearest point.
        lamp_x, lamp_y = -0.15, -0.1
        r2 = (x - lamp_x) ** 2 + ((y - lamp_y) * PAGE_H / PAGE_W) ** 2
        near, far = r2.min(), r2.max()
        low, high = 0.01, 100.0
        for _ in range(60):
            h2 = math.sqrt(low * high)
            if ((h2 + near) / (h2 + far)) ** 1.5 < 1 - falloff:
                low = h2
            else:
                high = h2
        return (((h2 + near) / (h2 + r2)) ** 1.5).astype(np.float32)
    return 1.0 - falloff * reach


def page(name, text, dpi, colour, lamp, falloff, picture=None):
    w, h = int(PAGE_W * dpi), int(PAGE_H * dpi)
    paper = (248, 244, 232) if colour else (246, 246, 246)
    ink = (35, 35, 60) if colour else (40, 40, 40)
    img = Image.new("RGB", (w, h), paper)
    d = ImageDraw.Draw(img)
    margin = int(1.4 * dpi)
    if text == "poem":
        bottom = text_block(d, POEM, margin, int(1.6 * dpi), dpi, 12, ink, centred_width=w - 2 * margin)
    else:
        bottom = text_block(d, LETTER[:2], w - margin - int(2.4 * dpi), int(1.2 * dpi), dpi, 11, ink)
        bottom = text_block(d, LETTER[2:], margin, bottom + int(0.3 * dpi), dpi, 11, ink)
    a = np.asarray(img, np.float32).copy()
    box = None
    if picture:
        pw, ph = int(3.6 * dpi), int(2.7 * dpi)
        left = (w - pw) // 2 if text == "poem" else margin
        top = bottom + int(0.6 * dpi)
        box = (left, top, left + pw, top + ph)
        drawn = pale_photograph(box, colour) if picture == "photograph" else pencil_sketch(box)
        if not colour:
            drawn = np.repeat(drawn.mean(axis=2, keepdims=True), 3, axis=2)
        # Printed on the paper: no lighter than it.
        a[box[1]:box[3], box[0]:box[2]] = np.minimum(drawn, np.array(paper, np.float32))
    a *= light(lamp, falloff, w, h)[:, :, None]
    if colour:
        # Lamplight is warm: the blue falls off a little more than the red.
        a[:, :, 2] *= light(lamp, falloff * 0.25, w, h)
    scan = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8)).filter(ImageFilter.GaussianBlur(0.5 * dpi / 150))
    rng = np.random.default_rng(zlib.crc32(name.encode()))
    grain = rng.normal(0, 2.5, (h, w, 1))
    scan = np.clip(np.asarray(scan, np.float32) + grain, 0, 255).astype(np.uint8)
    result = Image.fromarray(scan)
    if not colour:
        result = result.convert("L")
    result.save(os.path.join(out, name + ".jpg"), quality=88, dpi=(dpi, dpi))
    return "\t".join([name, str(dpi)] + ([str(v) for v in box] if box else []))


# name, text, dpi, colour, lamp, fall-off, picture; the first ones are those the tests read.
PAGES = [
    ("letter-under-a-lamp-round-a-corner-grey-150-dpi-scan", "letter", 150, False, "corner", 0.25, None),
    ("letter-under-a-lamp-round-a-corner-grey-150-dpi-scan-with-a-pencil-sketch", "letter", 150, False, "corner",
     0.25, "sketch"),
    ("letter-under-a-lamp-falling-off-a-tenth-colour-200-dpi-scan-with-a-pencil-sketch", "letter", 200, True, "side",
     0.1, "sketch"),
    ("poem-under-a-lamp-off-its-corner-grey-150-dpi-scan-with-a-pale-photograph", "poem", 150, False, "spot", 0.3,
     "photograph"),
]
MORE = [
    ("poem-under-a-lamp-falling-off-a-fifth-across-grey-200-dpi-scan", "poem", 200, False, "side", 0.2, None),
    ("poem-under-a-lamp-falling-off-a-fifth-across-grey-200-dpi-scan-with-a-pale-photograph", "poem", 200, False,
     "side", 0.2, "photograph"),
    ("poem-under-a-lamp-falling-off-a-fifth-across-grey-300-dpi-scan", "poem", 300, False, "side", 0.2, None),
    ("poem-under-a-lamp-round-a-corner-grey-200-dpi-scan", "poem", 200, False, "corner", 0.3, None),
    ("poem-under-a-lamp-off-its-corner-colour-150-dpi-scan", "poem", 150, True, "spot", 0.25, None),
    ("poem-under-a-lamp-falling-off-a-tenth-colour-300-dpi-scan", "poem", 300, True, "side", 0.1, None),
    ("poem-under-a-lamp-round-a-corner-colour-300-dpi-scan-with-a-pale-photograph", "poem", 300, True, "corner",
     0.3, "photograph"),
    ("letter-under-a-lamp-off-its-corner-grey-300-dpi-scan", "letter", 300, False, "spot", 0.15, None),
    ("letter-under-a-lamp-off-its-corner-colour-150-dpi-scan-with-a-pencil-sketch", "letter", 150, True, "spot",
     0.25, "sketch"),
    ("letter-under-a-lamp-falling-off-a-tenth-colour-200-dpi-scan", "letter", 200, True, "side", 0.1, None),
    ("letter-under-a-lamp-falling-off-three-tenths-grey-200-dpi-scan", "letter", 200, False, "side", 0.3, None),
    ("letter-under-a-lamp-round-a-corner-grey-300-dpi-scan-with-a-pencil-sketch", "letter", 300, False, "corner",
     0.25, "sketch"),
]

os.makedirs(out, exist_ok=True)
lines = [page(*p) for p in PAGES + (MORE if everything else [])]
if everything:
    with open(os.path.join(out, "truth.tsv"), "w") as truth:
        truth.write("\n".join(lines) + "\n")
