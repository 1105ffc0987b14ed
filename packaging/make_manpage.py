#!/usr/bin/env python3
"""Makes the manual page zelt(1) from its frame (zelt.1.in) and the README.

The README is where a reader of the repository learns what the program does
when it runs; the manual page says the same to a user of the installed
package. So that the two cannot drift apart, the words exist once: the
README marks its blocks with

    <!-- zelt.1 NAME -->
    ...Markdown...
    <!-- /zelt.1 -->

and the frame holds the manual page's own parts (NAME, SYNOPSIS, section
headings) with a line `@NAME@` where block NAME goes. `@VALUE@` inside a
line takes a value given with --value NAME=TEXT (version, date, summary).

The blocks may hold paragraphs, lists ("- ") and tables of two columns;
inline they may hold code spans only. Anything else (headings, links,
emphasis, code fences, wider tables) stops the build with the README line
that has it: the Markdown would otherwise reach the manual page as stray
characters. Every block must be used and every placeholder filled.

Usage: make_manpage.py README FRAME OUTPUT [--value NAME=TEXT]...
"""
import argparse
import re
import string
import sys

START = re.compile(r"^<!-- zelt\.1 ([a-z][a-z-]*) -->$")
END = "<!-- /zelt.1 -->"


class ReadmeError(Exception):
    """What the README has that the page cannot take, and on which line."""

    def __init__(self, line, message):
        super().__init__(f"{line}: {message}")


def blocks_of(readme):
    """{name: [(line number, text), ...]} of the marked blocks."""
    blocks, current, name = {}, None, None
    for number, line in enumerate(readme.splitlines(), 1):
        stripped = line.strip()
        start = START.match(stripped)
        if start:
            if current is not None:
                raise ReadmeError(number, f"block {start.group(1)} starts inside block {name}")
            name = start.group(1)
            if name in blocks:
                raise ReadmeError(number, f"a second block {name}")
            current = blocks[name] = []
        elif stripped == END:
            if current is None:
                raise ReadmeError(number, "end of a block that was not started")
            current = None
        elif stripped.startswith("<!-- zelt.1"):
            raise ReadmeError(number, f"unreadable marker {stripped!r}")
        elif current is not None:
            current.append((number, line))
    if current is not None:
        raise ReadmeError(len(readme.splitlines()), f"block {name} is not ended")
    return blocks


def escape_char(ch):
    if ch == "\\":
        return "\\e"
    if ord(ch) > 127:
        # Named by code point, so the page is plain ASCII whatever man's
        # input encoding is.
        return f"\\[u{ord(ch):04X}]"
    return ch


# Characters that roff would set typographically, as the plain ASCII ones
# that literal text needs: a copied name, path or message must work as it is.
LITERAL = {"-": "\\-", "'": "\\(aq", "`": "\\(ga", "~": "\\(ti", "^": "\\(ha"}


def code_span(text):
    """Literal text, bold as a manual page sets what is typed or printed as
    it stands; a <placeholder> in it is italic, as what stands for a value.
    No word of it is hyphenated at a line's end (\\%)."""
    out = []
    for part in re.split(r"(<[^<>]+>)", text):
        escaped = "".join(LITERAL.get(ch) or escape_char(ch) for ch in part)
        escaped = escaped.replace(" ", " \\%")
        out.append(f"\\fI{escaped}\\fB" if part.startswith("<") and part.endswith(">") else escaped)
    return "\\fB\\%" + "".join(out) + "\\fR"


def inline(text, line):
    """Markdown inline text (code spans only) as roff text on one line."""
    out, pos = [], 0
    while pos < len(text):
        if text[pos] == "`":
            ticks = re.match(r"`+", text[pos:]).group(0)
            close = text.find(ticks, pos + len(ticks))
            while close != -1 and text[close + len(ticks):close + len(ticks) + 1] == "`":
                close = text.find(ticks, close + 1)
            if close == -1:
                raise ReadmeError(line, "a code span that is not closed")
            body = text[pos + len(ticks):close]
            # Markdown strips one space each side when the span has both,
            # which is how a span can begin or end with a backtick.
            if len(body) > 1 and body[0] == " " and body[-1] == " ":
                body = body[1:-1]
            out.append(code_span(body))
            pos = close + len(ticks)
            continue
        ch = text[pos]
        if ch == "\\" and pos + 1 < len(text) and text[pos + 1] in string.punctuation:
            # Markdown's escape: the character stands for itself.
            out.append(escape_char(text[pos + 1]))
            pos += 2
            continue
        if ch in "*_" and (pos == 0 or not text[pos - 1].isalnum()):
            raise ReadmeError(line, "emphasis is not carried into the manual page")
        if ch == "[" and re.match(r"\[[^\]]*\]\(", text[pos:]):
            raise ReadmeError(line, "a link is not carried into the manual page")
        if ch == "<" and re.match(r"</?[A-Za-z]", text[pos:]):
            raise ReadmeError(line, "HTML is not carried into the manual page")
        out.append(escape_char(ch))
        pos += 1
    roff = "".join(out)
    # A line starting with a dot or an apostrophe would be read as a request.
    return "\\&" + roff if roff[:1] in (".", "'") else roff


def table_cells(line, number):
    row = line.strip()
    if not (row.startswith("|") and row.endswith("|")):
        raise ReadmeError(number, "a table row must start and end with |")
    # A | inside a code span, or escaped as \|, is not a column break.
    cells, cell, pos, inner = [], "", 0, row[1:-1]
    while pos < len(inner):
        if inner[pos] == "`":
            ticks = re.match(r"`+", inner[pos:]).group(0)
            close = inner.find(ticks, pos + len(ticks))
            end = len(inner) if close == -1 else close + len(ticks)
        elif inner.startswith("\\|", pos):
            cell += "|"
            pos += 2
            continue
        elif inner[pos] == "|":
            cells.append(cell.strip())
            cell, pos = "", pos + 1
            continue
        else:
            end = pos + 1
        cell += inner[pos:end]
        pos = end
    cells.append(cell.strip())
    if len(cells) != 2:
        raise ReadmeError(number, f"a table row of {len(cells)} columns; the manual page takes two")
    return cells


def convert(block):
    """A block's Markdown as roff lines: a paragraph is .PP, a list item
    .IP with a bullet, a table row .TP with its first column as the tag
    (the header row is the README's; the manual page has its own heading)."""
    roff = []
    groups, group = [], []
    for number, line in block:
        if line.strip():
            group.append((number, line))
        elif group:
            groups.append(group)
            group = []
    if group:
        groups.append(group)
    for group in groups:
        first = group[0][1].lstrip()
        number = group[0][0]
        if group[0][1].startswith(("    ", "\t")):
            raise ReadmeError(number, "an indented code block is not carried into the manual page")
        if first.startswith(("#", "```", ">")) or re.match(r"\d+\. ", first):
            raise ReadmeError(number, f"{first.split()[0]!r} is not carried into the manual page")
        if first.startswith("|"):
            if len(group) < 2 or not re.fullmatch(r"\|[-:| ]+\|", group[1][1].strip()):
                raise ReadmeError(number, "a table without its separator row")
            for row_number, row in group[2:]:
                tag, text = table_cells(row, row_number)
                roff += [".TP", inline(tag, row_number), inline(text, row_number)]
        elif first.startswith("- "):
            items = []
            for item_number, line in group:
                if line.startswith("- "):
                    items.append((item_number, [line[2:].strip()]))
                elif line.startswith("  "):
                    items[-1][1].append(line.strip())
                else:
                    raise ReadmeError(item_number, "a list item's next line must be indented")
            for item_number, words in items:
                roff += [".IP \\(bu 2", inline(" ".join(words), item_number)]
        else:
            for line_number, line in group[1:]:
                if line.lstrip().startswith(("- ", "|", "#")):
                    raise ReadmeError(line_number, "a list, table or heading needs a blank line "
                                      "before it")
            roff += [".PP", inline(" ".join(line.strip() for _, line in group), number)]
    return roff


def render(readme, frame, values):
    blocks = blocks_of(readme)
    used = set()
    out = []
    for number, line in enumerate(frame.splitlines(), 1):
        whole = re.fullmatch(r"@([a-z][a-z-]*)@", line)
        if whole and whole.group(1) in blocks:
            name = whole.group(1)
            if name in used:
                raise SystemExit(f"frame line {number}: block {name} used twice")
            used.add(name)
            converted = convert(blocks[name])
            # A block right after a heading starts its section: no .PP there.
            if converted[:1] == [".PP"] and out and out[-1].startswith((".SH", ".SS")):
                converted = converted[1:]
            out += converted
            continue

        def value(match):
            if match.group(1) not in values:
                raise SystemExit(f"frame line {number}: nothing for @{match.group(1)}@")
            return values[match.group(1)]
        out.append(re.sub(r"@([A-Za-z][A-Za-z-]*)@", value, line))
    unused = sorted(set(blocks) - used)
    if unused:
        raise SystemExit(f"README blocks the frame does not place: {', '.join(unused)}")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    parser.add_argument("frame")
    parser.add_argument("output")
    parser.add_argument("--value", action="append", default=[], metavar="NAME=TEXT")
    args = parser.parse_args()
    values = dict(item.split("=", 1) for item in args.value)
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    with open(args.frame, encoding="utf-8") as f:
        frame = f.read()
    try:
        page = render(readme, frame, values)
    except ReadmeError as error:
        raise SystemExit(f"{args.readme}:{error}")
    with open(args.output, "w", encoding="ascii") as f:
        f.write(page)


if __name__ == "__main__":
    sys.exit(main())
