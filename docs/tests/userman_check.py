#!/usr/bin/env python3
"""Checks the rendered user's manual against its source and against the station program.

  userman_check.py --manual docs/userman.md --pdf userman.pdf --program bin/vardolin

- The PDF's text (pdftotext) holds every chapter heading, every heading of the source and
  every caption the manual quotes, with the Finnish letters intact.
- The PDF opens with a table of contents ("Sisällys") that lists the chapters in order, each
  with the page its heading is printed on.
- Every caption the manual quotes in double quotes is a text of the program: it is found in
  the station's executable as the end of a string literal, in UTF-8 (plain C strings) or in
  UTF-16 (Qt string literals), with a menu's '&' accelerator marks ignored, or as two such
  literals one after the other (a title the program puts together). A caption the
  windows do not show (a typo, a renamed button, a made-up name) fails here.
"""
import argparse
import re
import subprocess
import sys

# The chapters an operator looks for; each must stay in the manual under this heading.
CHAPTERS = [
    "Ensimmäinen käynnistys ja ensimmäinen kamera",
    "Kuvanäkymä ja pikkukuvaruudukko",
    "Tallennustavat ja tuntitiedostot",
    "Liiketunnistus",
    "Maskit ja ansalangat",
    "Hälytykset ja hälytysviestit",
    "Tallenteiden soitin",
    "Tulostus ja AVI-vienti",
    "Tallenteet-välilehti ja aikajanahaku",
    "Levyrajat ja varmuuskopiointi",
    "Aikataulut",
    "PTZ ja partiointi",
    "Monikameranäkymä",
    "Näyttöikkunat ja kamerapalkki",
    "Etäkatselijat",
    "Kahden aseman pari (Online/Standby)",
    "Salasanat",
    "Lokit",
    "Kun kamera ei käynnisty",
]


def squeeze(text):
    return re.sub(r"\s+", " ", text).strip()


def source_headings(markdown):
    return [squeeze(re.sub(r"^\d+\.\s*", "", m)) for m in re.findall(r"^#+\s+(.*)$", markdown, re.M)]


def quoted_captions(markdown):
    # Code spans hold addresses and file names, never captions.
    prose = re.sub(r"`[^`]*`", "", markdown)
    if prose.count('"') % 2:
        raise SystemExit("userman.md: an unpaired double quote")
    return sorted({squeeze(c) for c in re.findall(r'"([^"]+)"', prose)})


def begins_heading(page, heading):
    lines = [squeeze(line) for line in page.split("\n")] + [""]
    return any(line and heading.startswith(line) and squeeze(line + " " + lines[j + 1]).startswith(heading)
               for j, line in enumerate(lines[:-1]))


def contents_faults(layout_pages):
    """The contents' entries against the pages the chapter headings stand on."""
    faults = []
    start = next((i for i, page in enumerate(layout_pages) if "Sisällys" in page), None)
    if start is None:
        return ["the PDF has no table of contents (\"Sisällys\")"]
    entry = re.compile(r"^\s*(\d+)\.\s+(.+?)\s{2,}(\d+)\s*$")
    listed = []
    for page in layout_pages[start:start + 2]:
        for line in page.split("\n"):
            m = entry.match(line)
            if m:
                listed.append((int(m.group(1)), squeeze(m.group(2)), int(m.group(3))))
    wanted = [(n, chapter) for n, chapter in enumerate(CHAPTERS, 1)]
    if [(n, title) for n, title, _ in listed] != wanted:
        faults.append(f"the contents list {[(n, t) for n, t, _ in listed]}, not the chapters in order")
        return faults
    last = start + 2  # the first page after the contents
    for n, title, page in listed:
        heading = f"{n}. {title}"
        # The first page after the contents where a line begins the heading (a long one runs
        # on to the next line).
        found = next((i + 1 for i, text in enumerate(layout_pages)
                      if i + 1 >= last and begins_heading(text, heading)), None)
        if found != page:
            faults.append(f"contents: \"{heading}\" on page {page}, its heading is on page {found}")
        if found:
            last = found
    return faults


def bare(text):
    # pdftotext breaks lines where the page did and drops a hyphen that ends a line.
    return re.sub(r"[\s-]+", "", text)


def literal(images, text):
    utf8, utf16 = images
    return (text.encode("utf-8") + b"\0") in utf8 or \
        (text.encode("utf-16-le") + b"\0\0") in utf16


def program_has(images, caption):
    # A window title may be made of two texts of the program (a viewer's title is the log's
    # name followed by "Näyttö").
    return literal(images, caption) or any(
        literal(images, caption[:i]) and literal(images, caption[i:])
        for i in range(3, len(caption) - 2))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manual", required=True)
    ap.add_argument("--pdf", required=True)
    ap.add_argument("--program", required=True)
    args = ap.parse_args()

    with open(args.manual, encoding="utf-8") as f:
        markdown = f.read()
    pages = subprocess.run(["pdftotext", "-enc", "UTF-8", args.pdf, "-"], check=True,
                           capture_output=True).stdout.decode("utf-8").split("\f")
    # Each page ends in its number; a sentence that runs on to the next page reads on without it.
    pdf_text = bare(" ".join(re.sub(r"\n\s*\d+\s*$", "\n", page) for page in pages))
    with open(args.program, "rb") as f:
        binary = f.read()
    images = (binary.replace(b"&", b""), binary.replace(b"&\0", b""))

    faults = []
    layout_pages = subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", args.pdf, "-"],
                                  check=True, capture_output=True).stdout.decode("utf-8").split("\f")
    faults += contents_faults(layout_pages)
    headings = source_headings(markdown)
    for chapter in CHAPTERS:
        if chapter not in headings:
            faults.append(f"chapter missing from userman.md: {chapter}")
    for heading in headings:
        if bare(heading) not in pdf_text:
            faults.append(f"heading missing from the PDF text: {heading}")
    # Mangled UTF-8 (ä read as Latin-1 gives "Ã¤") or glyphs without a character.
    for bad in ("Ã", "\ufffd"):
        if bad in pdf_text:
            faults.append(f"the PDF text holds {bad!r}: its letters did not come out right")

    captions = quoted_captions(markdown)
    if not captions:
        faults.append("userman.md quotes no captions")
    for caption in captions:
        if not program_has(images, caption):
            faults.append(f"quoted caption is no text of {args.program}: \"{caption}\"")
        if bare(caption) not in pdf_text:
            faults.append(f"quoted caption missing from the PDF text: \"{caption}\"")

    for fault in faults:
        print(fault)
    print(f"{len(CHAPTERS)} chapters, {len(headings)} headings, {len(captions)} captions checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
