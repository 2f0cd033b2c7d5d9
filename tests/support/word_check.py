#!/usr/bin/env python3
"""Reads a Word file with python-docx, as a user's program would, and tells what it holds.

    word_check.py DOCX [PDF FIRST LAST]

prints one JSON object: the count of body paragraphs, tables (and each table's rows and columns),
sections and pictures, the East Asian fonts its runs name, the faces of its runs (family, weight
and slant), and, given the PDF and its page range, how alike the Word text is to pdftotext's text
of those pages (whitespace folded; each CJK character a token, other text split at white space)
and how many CJK characters the Word text lacks or has more of (pdftotext's marks of
right-to-left stretches, which are no text, left out), and the text itself.
"""
import collections
import difflib
import json
import re
import subprocess
import sys

import docx
import docx.table
import docx.text.paragraph
from docx.oxml.ns import qn


def is_cjk(c):
    o = ord(c)
    return (0x2E80 <= o <= 0x9FFF or 0xAC00 <= o <= 0xD7AF or 0xF900 <= o <= 0xFAFF
            or 0xFF00 <= o <= 0xFFEF or 0x20000 <= o <= 0x2FFFF)


def tokens(text):
    out = []
    for piece in text.split():
        word = ""
        for c in piece:
            if is_cjk(c):
                if word:
                    out.append(word)
                    word = ""
                out.append(c)
            else:
                word += c
        if word:
            out.append(word)
    return out


# The directional marks, embeddings and isolates pdftotext puts around right-to-left stretches.
BIDI_CONTROLS = re.compile("[\u200e\u200f\u202a-\u202e\u2066-\u2069]")


def body_text(document):
    """The text of the body's paragraphs and tables' cells in document order."""
    parts = []
    for child in document.element.body.iterchildren():
        if child.tag == qn("w:p"):
            parts.append(docx.text.paragraph.Paragraph(child, document).text)
        elif child.tag == qn("w:tbl"):
            table = docx.table.Table(child, document)
            for row in table.rows:
                for cell in row.cells:
                    parts.append(cell.text)
    return "\n".join(parts)


def faces(body):
    """Each run's face as "family", "family bold", "family italic" or "family bold italic"."""
    found = set()
    for run in body.iter(qn("w:r")):
        properties = run.find(qn("w:rPr"))
        fonts = None if properties is None else properties.find(qn("w:rFonts"))
        if fonts is None:
            continue
        name = fonts.get(qn("w:ascii")) or fonts.get(qn("w:eastAsia"))
        if properties.find(qn("w:b")) is not None:
            name += " bold"
        if properties.find(qn("w:i")) is not None:
            name += " italic"
        found.add(name)
    return sorted(found)


def main():
    document = docx.Document(sys.argv[1])
    body = document.element.body
    east_asia = set()
    for fonts in body.iter(qn("w:rFonts")):
        value = fonts.get(qn("w:eastAsia"))
        if value:
            east_asia.add(value)
    pictures = sum(1 for _ in body.iter(qn("a:blip")))
    image_parts = sum(1 for rel in document.part.rels.values() if "image" in rel.reltype)
    text = body_text(document)
    report = {
        "paragraphs": len(document.paragraphs),
        "tables": len(document.tables),
        "tableShapes": [[len(t.rows), len(t.columns)] for t in document.tables],
        "sections": len(document.sections),
        "pictures": pictures,
        "imageParts": image_parts,
        "eastAsiaFonts": sorted(east_asia),
        "faces": faces(body),
        "rightToLeftParagraphs": sum(1 for p in body.iter(qn("w:p"))
                                     if p.find(qn("w:pPr")) is not None
                                     and p.find(qn("w:pPr")).find(qn("w:bidi")) is not None),
        "styles": sorted({p.style.name for p in document.paragraphs if p.style is not None}),
        "characters": len("".join(text.split())),
        "headingFont": document.styles["Heading 1"].font.name
        if "Heading 1" in [s.name for s in document.styles] else None,
    }
    if len(sys.argv) == 5:
        pdf, first, last = sys.argv[2:5]
        expected = BIDI_CONTROLS.sub("", subprocess.run(
            ["pdftotext", "-q", "-f", first, "-l", last, pdf, "-"],
            capture_output=True, text=True, check=True).stdout)
        a, b = tokens(expected), tokens(text)
        report["similarity"] = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()
        wanted = collections.Counter(c for c in expected if is_cjk(c))
        found = collections.Counter(c for c in text if is_cjk(c))
        report["cjkExpected"] = sum(wanted.values())
        report["cjkLost"] = sum((wanted - found).values())
        report["cjkExtra"] = sum((found - wanted).values())
        report["text"] = " ".join(text.split())
    print(json.dumps(report, ensure_ascii=False))


if __name__ == "__main__":
    main()
