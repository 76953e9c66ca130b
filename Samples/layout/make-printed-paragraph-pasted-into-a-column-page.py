"""Makes a born-digital page of two columns whose first column holds, between two paragraphs
of the page's own text, a printed paragraph pasted in as a picture (a raster, no text of its
own), set as close to the text as a paragraph: LibreOffice draws the page to a PDF.

    /usr/bin/python3 make-printed-paragraph-pasted-into-a-column-page.py [OUT.pdf]
"""
import base64, io, os, random, subprocess, sys, tempfile
from PIL import Image, ImageDraw, ImageFont
out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "printed-paragraph-pasted-into-a-column-of-a-born-digital-page.pdf"))
font = ImageFont.truetype("/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", 36)
text = ("The minutes of the harbour board, as they were printed in the town paper of that week, say that the "
        "engineer found the stone of the old quay sound, but the timber of the pier would need care before the "
        "spring tides, and that the cost would be shared by the town, the county and the fishermen, who have "
        "paid their dues to the board for forty years.")
lines = []
for word in text.split():
    if lines and font.getlength(lines[-1] + " " + word) <= 690:
        lines[-1] += " " + word
    else:
        lines.append(word)
img = Image.new("RGB", (720, 44 * len(lines) + 12), (255, 255, 255))
d = ImageDraw.Draw(img)
for k, t in enumerate(lines):
    d.text((12, 6 + 44 * k), t, font=font, fill=(20, 20, 20))
buf = io.BytesIO(); img.save(buf, "PNG"); printed = base64.b64encode(buf.getvalue()).decode()
words = ("the harbour board met on monday to weigh the plans for the new quay and the fish market which has "
         "stood on the same ground since the storm of the old winter traders asked whether the boats could land").split()
random.seed(5)
def para(n):
    w = [random.choice(words) for _ in range(n)]; w[0] = w[0].capitalize(); return " ".join(w) + "."
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"')
def frame(data, w, h):
    return (f'<draw:frame text:anchor-type="as-char" svg:width="{w}" svg:height="{h}"><draw:image>'
            f'<office:binary-data>{data}</office:binary-data></draw:image></draw:frame>')
body = ('<text:section text:style-name="Sect" text:name="S1">' + f'<text:p text:style-name="Body">{para(70)}</text:p>'
        f'<text:p text:style-name="Body">{frame(printed, "7.5cm", "{:.2f}cm".format(7.5 * img.height / img.width))}</text:p>'
        f'<text:p text:style-name="Body">{para(60)}</text:p>'
        f'<text:p text:style-name="Body">{para(50)}</text:p>' + f'<text:p text:style-name="Body">{para(120)}</text:p>' + '</text:section>')
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles><style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.05cm"/><style:text-properties fo:font-family="'Liberation Serif'" fo:font-size="11pt"/></style:style></office:styles>
<office:automatic-styles><style:style style:name="Sect" style:family="section"><style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.8cm"/></style:section-properties></style:style><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2.5cm" fo:margin-right="2.5cm"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>'''
with tempfile.TemporaryDirectory() as work:
    src = os.path.join(work, os.path.splitext(os.path.basename(out))[0] + ".fodt")
    open(src, "w").write(doc)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--convert-to", "pdf", "--outdir", os.path.dirname(out), src], check=True)
