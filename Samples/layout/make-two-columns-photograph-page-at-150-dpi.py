"""Makes the two-column magazine page with a colour photograph on the gutter and the
text wrapped round it on both sides, scanned in colour at 150 dpi: the page f of
make-magazine-flat-pages.py drawn by LibreOffice, rendered at 150 dpi, turned -0.6
degrees, softened, grained and saved as a JPEG PDF.

    /usr/bin/python3 make-two-columns-photograph-page-at-150-dpi.py [OUT.pdf]
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageFilter

here = os.path.dirname(os.path.abspath(__file__))
target = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    here, "two-columns-with-a-photograph-on-the-gutter-colour-150-dpi-scan.pdf"))
rng = np.random.default_rng(9)
with tempfile.TemporaryDirectory() as work:
    subprocess.run([sys.executable, os.path.join(here, "make-magazine-flat-pages.py")], cwd=work, check=True)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--convert-to", "pdf", "--outdir", work, os.path.join(work, "f.fodt")], check=True)
    subprocess.run(["pdftoppm", "-r", "150", "-png", os.path.join(work, "f.pdf"), os.path.join(work, "f150")],
                   check=True)
    page = Image.open(os.path.join(work, "f150-1.png")).convert("RGB")
    page = page.rotate(-0.6, resample=Image.BICUBIC, expand=False, fillcolor=(255, 255, 255))
    grain = np.asarray(page.filter(ImageFilter.GaussianBlur(0.6))).astype(float) + rng.normal(0, 7, (page.height, page.width, 3))
    Image.fromarray(np.clip(grain, 0, 255).astype(np.uint8)).save(target, resolution=150, quality=75)
