#!/usr/bin/python3
"""The peer table finder of the table benchmark: the Debian package
python3-rows, whose PDF reader cuts the words of each page into the lines and
cells of one table, with each of its extraction algorithms.

Usage: peer_tables.py born|scan PDF...

For each PDF it writes PDF's name with ".peer.tsv": one line per found cell,
"algorithm<TAB>page<TAB>row<TAB>column<TAB>text". A scanned PDF (road "scan")
is read first by Tesseract into a PDF with its words (pdfimages takes the
page picture out unchanged), as a user of the peer reads a scan.
"""
import os
import subprocess
import sys
import tempfile

import rows.plugins.plugin_pdf as rows_pdf

ALGORITHMS = ["y-groups", "header-position", "rects-boundaries"]


def with_words(pdf, folder):
    """A PDF of the scan's words, from Tesseract reading its page pictures."""
    subprocess.run(["pdfimages", "-png", pdf, os.path.join(folder, "page")], check=True)
    pictures = sorted(name for name in os.listdir(folder) if name.endswith(".png"))
    listing = os.path.join(folder, "pictures.txt")
    with open(listing, "w") as out:
        out.write("".join(os.path.join(folder, name) + "\n" for name in pictures))
    base = os.path.join(folder, "read")
    subprocess.run(["tesseract", listing, base, "--dpi", "300", "pdf"], check=True, capture_output=True)
    return base + ".pdf"


def pages_lines(pdf, algorithm):
    """Per page the lines the peer finds, each a list of cell texts."""
    source = rows_pdf.Source.from_file(pdf, plugin_name="pdf", mode="rb")
    count = rows_pdf.get_backend(rows_pdf.default_backend())(source).number_of_pages
    found = []
    for page in range(1, count + 1):
        source = rows_pdf.Source.from_file(pdf, plugin_name="pdf", mode="rb")
        try:
            found.append(list(rows_pdf.pdf_table_lines(source, [page], algorithm=algorithm)))
        except Exception as error:  # the peer fails on some pages: it finds no table there
            print(f"peer {algorithm} on {pdf} page {page}: {error!r}", file=sys.stderr)
            found.append([])
    return found


def clean(text):
    return " ".join(str(text or "").split())


def main():
    road, files = sys.argv[1], sys.argv[2:]
    for pdf in files:
        with tempfile.TemporaryDirectory() as folder:
            read = with_words(pdf, folder) if road == "scan" else pdf
            out_lines = []
            for algorithm in ALGORITHMS:
                for page, lines in enumerate(pages_lines(read, algorithm)):
                    for row, line in enumerate(lines):
                        for column, text in enumerate(line):
                            if clean(text):
                                out_lines.append(f"{algorithm}\t{page}\t{row}\t{column}\t{clean(text)}\n")
        with open(os.path.splitext(pdf)[0] + ".peer.tsv", "w") as out:
            out.write("".join(out_lines))


if __name__ == "__main__":
    main()
