"""Makes a born-digital page of three columns under a title, a photograph across the second and
third columns in the middle of the page, their text going on above and below it and the first
column running down beside it: LibreOffice draws the page to a PDF. The photograph is one of the
sample images of scikit-image.

    /usr/bin/python3 make-born-digital-three-columns-with-a-photograph-over-the-last-two.py [OUT.pdf]
"""
import base64, io, os, random, subprocess, sys, tempfile
from PIL import Image
from skimage import data
out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "born-digital-three-columns-with-a-photograph-over-the-last-two.pdf"))
img = Image.fromarray(data.coffee())
buf = io.BytesIO(); img.save(buf, "JPEG", quality=85); photo = base64.b64encode(buf.getvalue()).decode()
words = ("the harbour board met on monday to weigh the plans for the new quay and the fish market which has "
         "stood on the same ground since the storm of the old winter traders asked whether the boats could land "
         "their catch at night and who would pay the dues of the pier").split()
random.seed(11)
def para(n):
    w = [random.choice(words) for _ in range(n)]; w[0] = w[0].capitalize(); return " ".join(w) + "."
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"')
# Page 21 cm wide, margins 2 cm, three columns of 5.1 cm with gaps of 0.85 cm: the second column
# starts at 2 + 5.1 + 0.85 = 7.95 cm, the third ends at 19 cm.
picture = ('<draw:frame draw:style-name="Photo" text:anchor-type="page" text:anchor-page-number="1" '
           'svg:x="7.95cm" svg:y="11cm" svg:width="11.05cm" svg:height="7.37cm"><draw:image>'
           f'<office:binary-data>{photo}</office:binary-data></draw:image></draw:frame>')
body = (f'<text:p text:style-name="Title">{picture}The new quay</text:p>'
        '<text:section text:style-name="Sect" text:name="S1">' +
        "".join(f'<text:p text:style-name="Body">{para(n)}</text:p>' for n in (90, 70, 110, 60, 90, 80, 100, 70, 90, 60)) +
        '</text:section>')
doc = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:styles><style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.12cm" fo:text-align="justify"/><style:text-properties fo:font-family="'Liberation Serif'" fo:font-size="10pt"/></style:style>
<style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.4cm"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="22pt" fo:font-weight="bold"/></style:style></office:styles>
<office:automatic-styles><style:style style:name="Photo" style:family="graphic"><style:graphic-properties style:wrap="none" fo:margin-top="0.3cm" fo:margin-bottom="0.3cm" style:vertical-pos="from-top" style:horizontal-pos="from-left" style:vertical-rel="page" style:horizontal-rel="page"/></style:style>
<style:style style:name="Sect" style:family="section"><style:section-properties><style:columns fo:column-count="3" fo:column-gap="0.85cm"/></style:section-properties></style:style><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>'''
with tempfile.TemporaryDirectory() as work:
    src = os.path.join(work, os.path.splitext(os.path.basename(out))[0] + ".fodt")
    open(src, "w").write(doc)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                    "--convert-to", "pdf", "--outdir", os.path.dirname(out), src], check=True)
