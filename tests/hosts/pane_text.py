#!/usr/bin/env python3
"""Finds texts in a tmux pane read with `capture-pane -e -p` (standard input).

    pane_text.py TEXT...

A "_" in a TEXT marks the next character as one that must be underlined (SGR
4), "__" stands for an underscore; every other character of the TEXT must not
be underlined. Each TEXT must stand on one
line of the pane. Prints the texts that are missing and ends with 1 if any is.
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER = re.compile(r"\x1b(\[[0-9;:?]*[A-Za-z]|\][^\x07\x1b]*(\x07|\x1b\\)|.)")


def cells(line, underline):
    """The characters of a line and whether each is underlined."""
    out = []
    i = 0
    while i < len(line):
        if line[i] == "\x1b":
            m = SGR.match(line, i)
            if m:
                params = m.group(1).split(";") if m.group(1) else ["0"]
                k = 0
                while k < len(params):
                    p = params[k].split(":")[0]
                    k += 1
                    if p in ("38", "48", "58"):  # a colour: its arguments are no codes
                        k += 2 if k < len(params) and params[k] == "5" else 4
                        continue
                    if p in ("0", ""):
                        underline = False
                    elif p == "4":
                        underline = True
                    elif p == "24":
                        underline = False
                i = m.end()
                continue
            m = OTHER.match(line, i)
            i = m.end() if m else i + 1
            continue
        out.append((line[i], underline))
        i += 1
    return out, underline


def wanted(text):
    chars, marks, hot = [], [], False
    for ch in text:
        if ch == "_" and not hot:
            hot = True
            continue
        if ch == "_":  # "__" is an underscore itself
            chars.append(ch)
            marks.append(False)
        else:
            chars.append(ch)
            marks.append(hot)
        hot = False
    return "".join(chars), marks


def main():
    lines = []
    underline = False
    for raw in sys.stdin.read().split("\n"):
        row, underline = cells(raw, underline)
        lines.append(row)
    missing = []
    for text in sys.argv[1:]:
        chars, marks = wanted(text)
        found = False
        for row in lines:
            plain = "".join(c for c, _ in row)
            start = plain.find(chars)
            while start >= 0 and not found:
                found = all(row[start + k][1] == marks[k] for k in range(len(chars)) if chars[k] != " ")
                start = plain.find(chars, start + 1)
            if found:
                break
        if not found:
            missing.append(text)
    for text in missing:
        print(f"missing: {text!r}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
