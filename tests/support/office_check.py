#!/usr/bin/env python3
"""Reads a PDF as pdftotext -bbox-layout lays out its text and tells whether lines lie on lines.

    office_check.py PDF [FIRST LAST]

prints one JSON object: the count of pages and of text lines and, over all of them (or pages
FIRST to LAST), the pairs of text lines that overlap, with a few of them as examples. Made for LibreOffice's
rendering of a Word document: text drawn over other text is what a reader cannot read.
"""
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

NAMESPACE = "{http://www.w3.org/1999/xhtml}"


def is_mark(text):
    """A mark of one character that is no letter or digit (a bullet, a dash): a face draws it
    small within its box, whose height is the face's whole height, so that its box is no measure
    of where it is drawn; pdftotext puts a bullet beside two lines into either."""
    return len(text) == 1 and not text.isalnum()


def lines_of(page):
    out = []
    for line in page.iter(NAMESPACE + "line"):
        words = [w for w in line.iter(NAMESPACE + "word") if not is_mark(w.text or "")]
        if not words:
            continue
        boxes = [[float(w.get(k)) for k in ("xMin", "yMin", "xMax", "yMax")] for w in words]
        box = [min(b[0] for b in boxes), min(b[1] for b in boxes),
               max(b[2] for b in boxes), max(b[3] for b in boxes)]
        out.append((box, " ".join(w.text or "" for w in words)))
    return out


def overlapping(a, b):
    """Pieces of one row of text (pdftotext splits a row where its spacing changes) may touch:
    they overlap only when one is drawn over half the other. Lines of different rows overlap
    when a third of the lower one's height lies under the other."""
    width = min(a[2], b[2]) - max(a[0], b[0])
    height = min(a[3], b[3]) - max(a[1], b[1])
    shorter = min(a[3] - a[1], b[3] - b[1])
    if width <= 2 or shorter <= 0:
        return False
    if abs((a[1] + a[3]) - (b[1] + b[3])) / 2 < 0.3 * shorter:
        return width > 0.5 * min(a[2] - a[0], b[2] - b[0])
    return height > shorter / 3


def main():
    pages = ["-f", sys.argv[2], "-l", sys.argv[3]] if len(sys.argv) == 4 else []
    layout = subprocess.run(["pdftotext", "-q", "-bbox-layout", *pages, sys.argv[1], "-"],
                            capture_output=True, text=True, check=True).stdout
    # pdftotext writes the characters of the text as they are, some of which XML does not allow.
    layout = re.sub("[\x00-\x08\x0b\x0c\x0e-\x1f]", "", layout)
    root = ElementTree.fromstring(layout)
    pages = list(root.iter(NAMESPACE + "page"))
    overlaps = 0
    count = 0
    examples = []
    for number, page in enumerate(pages, 1):
        lines = lines_of(page)
        count += len(lines)
        for i in range(len(lines)):
            for j in range(i + 1, len(lines)):
                if overlapping(lines[i][0], lines[j][0]):
                    overlaps += 1
                    if len(examples) < 5:
                        examples.append([number, lines[i][1][:40], lines[j][1][:40]])
    print(json.dumps({"pages": len(pages), "lines": count, "overlaps": overlaps,
                      "examples": examples}, ensure_ascii=False))


if __name__ == "__main__":
    main()
