"""Writes e.fodt, f.fodt, g.fodt: LibreOffice-made magazine and newspaper pages.
e = A4 landscape newspaper, four columns: title + byline over columns 1-2 (page frame), drop cap,
    ruled pull quote set into column 2, photo + caption across columns 3-4 (page frame), running head
    with page number.
f = A4 two-column magazine: title and byline over both columns, a photo with its caption set into both
    columns with the text wrapped round it on both sides, footer page number.
g = A4 three-column newsletter: masthead, section heads in the columns, a boxed grey side note in
    column 3, a ruled table in column 2, footer page number.
Then: soffice --headless --convert-to pdf --outdir . e.fodt f.fodt g.fodt
"""
import base64, random
random.seed(23)
words = ("the harbour board met on monday to weigh the plans for the new quay and the fish market which has "
 "stood on the same ground since the storm of the old winter traders asked whether the boats could land "
 "their catch at night and the engineer said the stone was sound but the timber of the pier would need "
 "care before the spring tides the cost would be shared by the town the county and the fishermen who "
 "have paid their dues to the board for more than forty years").split()
def para(n):
    w = [random.choice(words) for _ in range(n)]; w[0] = w[0].capitalize(); return " ".join(w) + "."
D = "/usr/lib/python3/dist-packages/skimage/data/"
def b64(p): return base64.b64encode(open(D + p, "rb").read()).decode()
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"')
STYLES = '''<office:styles>
<style:style style:name="Body" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" fo:margin-bottom="0.1cm" fo:text-indent="0.35cm"/><style:text-properties fo:font-family="'Liberation Serif'" fo:font-size="9pt"/></style:style>
<style:style style:name="Body10" style:family="paragraph" style:parent-style-name="Body"><style:text-properties fo:font-size="10pt"/></style:style>
<style:style style:name="First" style:family="paragraph" style:parent-style-name="Body"><style:paragraph-properties fo:text-indent="0cm"><style:drop-cap style:lines="3" style:length="1" style:distance="0.08cm"/></style:paragraph-properties></style:style>
<style:style style:name="First10" style:family="paragraph" style:parent-style-name="Body10"><style:paragraph-properties fo:text-indent="0cm"><style:drop-cap style:lines="3" style:length="1" style:distance="0.08cm"/></style:paragraph-properties></style:style>
<style:style style:name="Title" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.15cm"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="26pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Byline" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.1cm"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="9pt" fo:font-style="italic"/></style:style>
<style:style style:name="Head" style:family="paragraph"><style:paragraph-properties fo:border-bottom="0.6pt solid #000000" fo:padding-bottom="0.05cm"><style:tab-stops><style:tab-stop style:position="26.7cm" style:type="right"/></style:tab-stops></style:paragraph-properties><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="8pt"/></style:style>
<style:style style:name="Foot" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-family="'Liberation Serif'" fo:font-size="9pt"/></style:style>
<style:style style:name="Caption" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.1cm"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="8pt" fo:font-style="italic"/></style:style>
<style:style style:name="Quote" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/><style:text-properties fo:font-family="'Liberation Serif'" fo:font-size="14pt" fo:font-style="italic"/></style:style>
<style:style style:name="Sub" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.2cm" fo:margin-bottom="0.1cm" fo:keep-with-next="always"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="12pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Mast" style:family="paragraph"><style:paragraph-properties fo:text-align="center" fo:border-bottom="2pt solid #000000" fo:padding-bottom="0.1cm" fo:margin-bottom="0.3cm"/><style:text-properties fo:font-family="'Liberation Serif'" fo:font-size="30pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Note" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.08cm"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="8.5pt"/></style:style>
<style:style style:name="NoteHead" style:family="paragraph"><style:paragraph-properties fo:margin-bottom="0.1cm"/><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="10pt" fo:font-weight="bold"/></style:style>
<style:style style:name="Cell" style:family="paragraph"><style:text-properties fo:font-family="'Liberation Sans'" fo:font-size="8.5pt"/></style:style>
</office:styles>'''
def graphic(name, props):
    parent = "Graphics" if name == "asChar" else "Frame"
    return f'<style:style style:name="{name}" style:family="graphic" style:parent-style-name="{parent}"><style:graphic-properties {props}/></style:style>'
def page(w, h, m, cols, gap, extra, header=True, footer=True):
    hs = '<style:header-style><style:header-footer-properties fo:min-height="0cm" fo:margin-bottom="0.35cm"/></style:header-style>' if header else ''
    fs = '<style:footer-style><style:header-footer-properties fo:min-height="0cm" fo:margin-top="0.35cm"/></style:footer-style>' if footer else ''
    orient = ' style:print-orientation="landscape"' if w > h else ''
    return f'''<office:automatic-styles>
<style:style style:name="Sect" style:family="section"><style:section-properties><style:columns fo:column-count="{cols}" fo:column-gap="{gap}"/></style:section-properties></style:style>
<style:style style:name="P1" style:family="paragraph" style:parent-style-name="{extra['first']}" style:master-page-name="Standard"><style:paragraph-properties style:page-number="{extra.get('pageno', 1)}"/></style:style>
{"".join(graphic(k, v) for k, v in extra['graphics'].items())}
<style:style style:name="Tab" style:family="table"><style:table-properties style:width="5.6cm" table:align="center" fo:margin-top="0.2cm" fo:margin-bottom="0.2cm"/></style:style>
<style:style style:name="TC" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000" fo:padding="0.05cm"/></style:style>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="{w}" fo:page-height="{h}"{orient} fo:margin-top="{m}" fo:margin-bottom="{m}" fo:margin-left="{m}" fo:margin-right="{m}"/>{hs}{fs}</style:page-layout>
</office:automatic-styles>'''
def doc(auto, master, body):
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document {NS} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
{STYLES}{auto}<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1">{master}</style:master-page></office:master-styles>
<office:body><office:text>{body}</office:text></office:body></office:document>'''
NFR = 0
def image(p, w, h, style="asChar"):
    return f'<draw:frame draw:style-name="{style}" text:anchor-type="as-char" svg:width="{w}" svg:height="{h}"><draw:image><office:binary-data>{b64(p)}</office:binary-data></draw:image></draw:frame>'
def textframe(style, anchor, x, y, w, inner, h=None, z=1):
    pos = f' svg:x="{x}" svg:y="{y}"' if x is not None else ''
    hh = f' fo:min-height="{h}"' if h else ''
    global NFR
    NFR += 1
    return f'<draw:frame draw:style-name="{style}" draw:name="Frame{NFR}" text:anchor-type="{anchor}"{pos} svg:width="{w}" draw:z-index="{z}"><draw:text-box{hh}>{inner}</draw:text-box></draw:frame>'
P = lambda n, s="Body": f'<text:p text:style-name="{s}">{para(n)}</text:p>'
PAGEPOS = 'style:horizontal-pos="from-left" style:horizontal-rel="page" style:vertical-pos="from-top" style:vertical-rel="page"'
PLAIN = 'fo:border="none" fo:padding="0cm" style:run-through="foreground"'

# e: A4 landscape, margins 1.5cm, four columns of 6.3cm with 0.5cm gaps: x = 1.5, 8.3, 15.1, 21.9 cm.
e_graphics = {
    "asChar": 'style:vertical-pos="top" style:vertical-rel="baseline" fo:border="none"',
    "titleF": f'style:wrap="none" {PAGEPOS} {PLAIN}',
    "photoF": f'style:wrap="none" {PAGEPOS} {PLAIN}',
    "quoteF": 'style:wrap="none" style:horizontal-pos="center" style:horizontal-rel="paragraph" fo:border-top="1.5pt solid #000000" fo:border-bottom="1.5pt solid #000000" fo:border-left="none" fo:border-right="none" fo:padding="0.2cm" fo:margin-top="0.2cm" fo:margin-bottom="0.2cm" style:run-through="foreground"',
}
e_head = ('<style:header><text:p text:style-name="Head">THE HARBOUR COURIER · Saturday, 19 December'
          '<text:tab/>Page <text:page-number text:select-page="current">7</text:page-number></text:p></style:header>')
title = textframe("titleF", "page", "1.5cm", "2.3cm", "13.1cm",
                  '<text:p text:style-name="Title">New quay to open before the spring tides</text:p>'
                  '<text:p text:style-name="Byline">By Martha Quill, harbour correspondent</text:p>', h="2.6cm")
photo = textframe("photoF", "page", "15.1cm", "8.2cm", "13.1cm",
                  f'<text:p text:style-name="Caption">{image("coffee.png", "13.1cm", "7.2cm")}</text:p>'
                  '<text:p text:style-name="Caption">Coffee at the fish market stall, where traders meet before dawn.</text:p>', h="8.2cm")
quote = textframe("quoteF", "paragraph", None, None, "6.3cm",
                  '<text:p text:style-name="Quote">“The stone is sound, but the pier will need care before the tides.”</text:p>')
e_body = (f'<text:p text:style-name="P1">{title}{photo}</text:p>' if False else '') + \
    '<text:section text:style-name="Sect" text:name="S1">' + \
    f'<text:p text:style-name="P1">{title}{photo}{para(90)}</text:p>' + P(70) + P(80) + P(60) + P(70) + \
    f'<text:p text:style-name="Body">{quote}{para(75)}</text:p>' + P(85) + P(70) + P(90) + P(65) + P(80) + P(50) + '</text:section>'
open("e.fodt", "w").write(doc(page("29.7cm", "21cm", "1.5cm", 4, "0.5cm", {"graphics": e_graphics, "pageno": 7, "first": "First"}, footer=False),
                              e_head, e_body))

# f: A4 portrait, margins 2cm, two columns of 8.1cm with 0.8cm gap: x = 2.0 and 10.9 cm; the photo sits on the gutter.
f_graphics = {
    "asChar": 'style:vertical-pos="top" style:vertical-rel="baseline" fo:border="none"',
    "photoF": f'style:wrap="parallel" style:number-wrapped-paragraphs="no-limit" fo:margin-left="0.3cm" fo:margin-right="0.3cm" fo:margin-top="0.2cm" fo:margin-bottom="0.2cm" {PAGEPOS} {PLAIN}',
}
f_foot = '<style:footer><text:p text:style-name="Foot">Shore Life · Winter <text:s text:c="3"/>— <text:page-number text:select-page="current">24</text:page-number> —</text:p></style:footer>'
fphoto = textframe("photoF", "page", "6.5cm", "11.0cm", "8.0cm",
                   f'<text:p text:style-name="Caption">{image("chelsea.png", "8.0cm", "5.3cm")}</text:p>'
                   '<text:p text:style-name="Caption">Tabby, the harbour master\'s cat, keeps watch over the nets.</text:p>', h="6.3cm")
f_body = ('<text:p text:style-name="P1">A winter on the quay</text:p>'
          '<text:p text:style-name="Byline">Words by Tom Reed · Photographs by Ann Lowe</text:p>'
          '<text:section text:style-name="Sect" text:name="S1">' +
          f'<text:p text:style-name="First10">{fphoto}{para(80)}</text:p>' + P(70, "Body10") + P(90, "Body10") + P(60, "Body10") +
          P(80, "Body10") + P(75, "Body10") + P(85, "Body10") + P(70, "Body10") + P(80, "Body10") + P(90, "Body10") + P(40, "Body10") + '</text:section>')
open("f.fodt", "w").write(doc(page("21cm", "29.7cm", "2cm", 2, "0.8cm", {"graphics": f_graphics, "pageno": 24, "first": "Title"}, header=False)
                              .replace('fo:column-gap="0.8cm"', 'fo:column-gap="0.8cm"'), f_foot, f_body))

# g: A4 portrait, margins 1.8cm, three columns: masthead across, heads inside columns, a grey boxed note in column 3, a table in column 2.
g_graphics = {
    "asChar": 'style:vertical-pos="top" style:vertical-rel="baseline" fo:border="none"',
    "noteF": 'style:wrap="none" style:horizontal-pos="center" style:horizontal-rel="paragraph" fo:border="1pt solid #000000" fo:background-color="#dddddd" fo:padding="0.25cm" fo:margin-top="0.2cm" fo:margin-bottom="0.2cm" style:run-through="foreground"',
}
g_foot = '<style:footer><text:p text:style-name="Foot">Harbour Newsletter · No. 12 <text:s text:c="3"/>Page <text:page-number text:select-page="current">3</text:page-number></text:p></style:footer>'
rows = [("Berth", "Boats", "Length"), ("North", "14", "9 m"), ("Middle", "22", "12 m"), ("South", "9", "7 m"), ("Slip", "5", "6 m")]
tbl = '<table:table table:name="T1" table:style-name="Tab"><table:table-column table:number-columns-repeated="3"/>' + "".join(
    "<table:table-row>" + "".join(f'<table:table-cell table:style-name="TC" office:value-type="string"><text:p text:style-name="Cell">{c}</text:p></table:table-cell>' for c in r) + "</table:table-row>" for r in rows) + "</table:table>"
note = textframe("noteF", "paragraph", None, None, "5.2cm",
                 '<text:p text:style-name="NoteHead">Dates for the diary</text:p>'
                 '<text:p text:style-name="Note">Board meeting: first Monday, 7 pm, in the fish market hall.</text:p>'
                 '<text:p text:style-name="Note">Spring tides: 14 to 17 March. Keep the slip clear.</text:p>'
                 '<text:p text:style-name="Note">Dues are paid at the harbour office by the end of January.</text:p>')
S = lambda t: f'<text:p text:style-name="Sub">{t}</text:p>'
g_body = ('<text:p text:style-name="P1">The Harbour Newsletter</text:p>'
          '<text:section text:style-name="Sect" text:name="S1">' +
          S("The new quay") + P(70) + P(60) + P(65) + P(50) + P(70) + P(60) + S("Berths for the winter") + P(55) + P(60) + P(70) +
          '<text:p text:style-name="Caption">Table 1. Boats at each berth.</text:p>' + tbl + P(60) + P(55) +
          S("From the market") + P(65) + f'<text:p text:style-name="Body">{note}{para(60)}</text:p>' + P(55) + P(40) + '</text:section>')
open("g.fodt", "w").write(doc(page("21cm", "29.7cm", "1.8cm", 3, "0.6cm", {"graphics": g_graphics, "pageno": 3, "first": "Mast"}, header=False)
                              .replace('style:width="5.6cm"', 'style:width="5.0cm"'), g_foot, g_body))
