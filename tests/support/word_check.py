#!/usr/bin/env python3
"""Reads a Word file with python-docx, as a user's program would, and tells what it holds.

    word_check.py DOCX [PDF FIRST LAST]

prints one JSON object: the count of body paragraphs (and the text of those that hold any), tables
(and each table's rows and columns), sections and pictures, a table of contents' entries (title, tab, page number) and the paragraphs
that are only a page number, the first section's header and footer (page number fields as "#"),
the East Asian fonts its runs name, the faces of its runs (family, weight
and slant), and, given the PDF and its page range, how alike the Word text is to pdftotext's text
of those pages (whitespace folded; each CJK character a token, other text split at white space)
and how many CJK characters the Word text lacks or has more of (pdftotext's marks of
right-to-left stretches, which are no text, left out), what keeps a re-flowed text from reading
as prose (prose_faults), how many of pdftotext's words the Word text holds (all of them, and
those of the text read through, without running heads and page numbers), and the text itself.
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


def unbroken(text):
    return re.sub("([a-z])[-\u00ad\u2010]\n([a-z])", r"\1\2", text)


def tokens(text):
    """The text's words, each CJK character one; a table of contents' leader ". . ." is none."""
    out = []
    for piece in text.split():
        if set(piece) <= {".", "\u2026"}:
            continue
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


def recall(expected, found):
    """The share of the expected tokens the found ones hold (each as often as it is expected)."""
    if not expected:
        return 1.0
    missing = collections.Counter(expected) - collections.Counter(found)
    return 1 - sum(missing.values()) / len(expected)


def is_page_number(text):
    return re.fullmatch(r"\s*(\d{1,4}|[ivxlc]{1,6}|[IVXLC]{1,6})\s*", text) is not None


def fold(line):
    return re.sub(r"\d+", "#", " ".join(line.split()))


def page_lines(expected):
    return [[line.strip() for line in page.splitlines() if line.strip()]
            for page in expected.split("\f")]


def running_lines(expected):
    """pdftotext's running matter: each page's first or last line when it is a page number, and
    its first two and last two lines that stand (numbers aside) at an end of another page too."""
    pages = page_lines(expected)
    ends = [set(lines[:2] + lines[-2:]) for lines in pages]
    pages_of = collections.Counter(fold(line) for lines in ends for line in set(map(fold, lines)))
    running = {line for lines in ends for line in lines
               if not is_page_number(line) and len(fold(line)) > 3 and pages_of[fold(line)] >= 2}
    numbers = {line for lines in pages for line in lines[:1] + lines[-1:] if is_page_number(line)}
    return running | numbers


def without_running(expected):
    running = running_lines(expected)
    return "\n".join(line for line in expected.splitlines() if line.strip() not in running)


def running_in_body(paragraphs, expected):
    """The paragraphs that are running matter: a page number beyond as many as pdftotext's text
    holds elsewhere than at a page's end (a table of contents' numbers), and a running head beyond
    as many as it holds away from the pages' ends (a title page's title, which a book's running
    head repeats)."""
    running = running_lines(expected)
    folded = {fold(line) for line in running if not is_page_number(line)}
    pages = page_lines(expected)
    elsewhere = collections.Counter(line for lines in pages
                                    for line in lines[1:-1] if line in running)
    elsewhere_heads = collections.Counter(fold(line) for lines in pages
                                          for line in lines[2:-2] if fold(line) in folded)
    numbers = collections.Counter()
    heads = collections.Counter()
    for p in paragraphs:
        text = " ".join(p.text.split())
        if is_page_number(text) and text in running:
            numbers[text] += 1
        elif fold(text) in folded:
            heads[fold(text)] += 1
    return (sum(max(0, count - elsewhere_heads[h]) for h, count in heads.items())
            + sum(max(0, count - elsewhere[n]) for n, count in numbers.items()))


def prose_faults(document, expected, text):
    """What keeps a re-flowed text from reading as prose: a word broken at a line's end joined
    with its hyphen and a space ("tradi- tional"), a space between two CJK characters that
    pdftotext's lines hold together, a running head or page number in a body paragraph, and a
    heading that is only a number."""
    # Without line ends, a stretch of pdftotext's text lies within one of its lines.
    within_lines = expected
    hyphens = sum(1 for m in re.finditer(r"([a-z]{2,})- ([a-z]{2,})", text)
                  if m.group(0) not in within_lines)
    cjk_spaces = 0
    for m in re.finditer(r"[\u2e80-\u9fff\uff00-\uffef](?= [\u2e80-\u9fff\uff00-\uffef])",
                         text):
        pair = text[m.start():m.start() + 3]
        if pair not in within_lines:
            cjk_spaces += 1
    paragraphs = [p for p in document.paragraphs if p.text.strip()]
    return {
        "hyphenJoins": hyphens,
        "cjkSpaces": cjk_spaces,
        "runningInBody": running_in_body(paragraphs, expected),
        "pageNumberHeadings": sum(1 for p in paragraphs if is_page_number(p.text)
                                  and p.style is not None and p.style.name.startswith("Heading")),
        "headings": sum(1 for p in paragraphs
                        if p.style is not None and p.style.name.startswith("Heading")),
    }


def contents_entries(document):
    """A table of contents' entries: paragraphs of a title, a tab and a page number, whose tab
    stop sets the number at the right after a dotted leader; the paragraphs that are only a page
    number; and the entries' left indents in points."""
    entries = []
    indents = []
    numbers = 0
    for p in document.paragraphs:
        if is_page_number(p.text):
            numbers += 1
        properties = p._p.pPr
        tabs = [] if properties is None else properties.findall(qn("w:tabs") + "/" + qn("w:tab"))
        dotted = any(t.get(qn("w:val")) == "right" and t.get(qn("w:leader")) == "dot" for t in tabs)
        if dotted and re.fullmatch(r"\S.*\t(\d{1,4}|[ivxlc]{1,6})", p.text):
            entries.append(p.text)
            indent = p.paragraph_format.left_indent
            indents.append(round(indent.pt) if indent is not None else 0)
    return entries, numbers, indents


def running_part(part):
    """A header's or footer's text, its page number fields as "#"; None when there is none."""
    if part.is_linked_to_previous:
        return None
    text = ""
    for element in part._element.iter():
        if element.tag == qn("w:fldSimple") and "PAGE" in (element.get(qn("w:instr")) or ""):
            text += "#"
        elif element.tag == qn("w:t") and element.getparent().getparent().tag != qn("w:fldSimple"):
            text += element.text or ""
        elif element.tag == qn("w:tab") and element.getparent().tag == qn("w:r"):
            text += "\t"
    return text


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
        "paragraphTexts": [p.text for p in document.paragraphs if p.text.strip()],
        "tables": len(document.tables),
        "tableShapes": [[len(t.rows), len(t.columns)] for t in document.tables],
        "tableCells": [[[" ".join(c.text.split()) for c in row.cells] for row in t.rows]
                       for t in document.tables],
        "sections": len(document.sections),
        "frames": sum(1 for _ in body.iter(qn("w:framePr"))),
        "pictures": pictures,
        "imageParts": image_parts,
        "eastAsiaFonts": sorted(east_asia),
        "faces": faces(body),
        "rightToLeftParagraphs": sum(1 for p in body.iter(qn("w:p"))
                                     if p.find(qn("w:pPr")) is not None
                                     and p.find(qn("w:pPr")).find(qn("w:bidi")) is not None),
        "styles": sorted({p.style.name for p in document.paragraphs if p.style is not None}),
        "characters": len("".join(text.split())),
        "header": running_part(document.sections[0].header),
        "footer": running_part(document.sections[0].footer),
        "contentsEntries": contents_entries(document)[0],
        "numberParagraphs": contents_entries(document)[1],
        "contentsIndents": contents_entries(document)[2],
        "headingFont": document.styles["Heading 1"].font.name
        if "Heading 1" in [s.name for s in document.styles] else None,
    }
    if len(sys.argv) == 5:
        pdf, first, last = sys.argv[2:5]
        expected = BIDI_CONTROLS.sub("", subprocess.run(
            ["pdftotext", "-q", "-f", first, "-l", last, pdf, "-"],
            capture_output=True, text=True, check=True).stdout)
        # A word broken over two lines by a hyphen counts as the whole word on both sides.
        expected, text = unbroken(expected), unbroken(text)
        a, b = tokens(expected), tokens(text)
        report["similarity"] = difflib.SequenceMatcher(None, a, b, autojunk=False).ratio()
        body = tokens(without_running(expected))
        report["bodySimilarity"] = difflib.SequenceMatcher(None, body, b, autojunk=False).ratio()
        wanted = collections.Counter(c for c in expected if is_cjk(c))
        found = collections.Counter(c for c in text if is_cjk(c))
        report["cjkExpected"] = sum(wanted.values())
        # Lost from the text read through: a re-flowed document leaves the running heads out.
        body_wanted = collections.Counter(c for c in without_running(expected) if is_cjk(c))
        report["cjkLost"] = sum((body_wanted - found).values())
        report["cjkExtra"] = sum((found - wanted).values())
        report["wordRecall"] = recall(a, b)
        # The words of the text read through, without the running heads and page numbers.
        report["bodyRecall"] = recall(body, b)
        report.update(prose_faults(document, expected, text))
        report["text"] = " ".join(text.split())
    print(json.dumps(report, ensure_ascii=False))


if __name__ == "__main__":
    main()
