#!/usr/bin/env python3
"""Checks the widgets in a tmux pane read with `capture-pane -e -p` (standard input).

    pane_widgets.py [BOXES] [BUTTON...]

Every frame must be a closed box (four corners, unbroken sides), and no box
drawing or block character may stand outside a box but in a separator row
(a run of "─" alone on its row). BOXES, when given, is the least number of
boxes. Each BUTTON ("_Save", ">_Save" for the default one) must be shown as
"[ Save ]" (the default "[>Save<]" in bold), its "_" letter
underlined. Prints what is wrong and ends with 1 if anything is.
"""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def attributes(line, state):
    """Each character of a line with (underline, bold)."""
    out, i = [], 0
    while i < len(line):
        m = SGR.match(line, i) if line[i] == "\x1b" else None
        if m:
            params = m.group(1).split(";") if m.group(1) else ["0"]
            k = 0
            while k < len(params):
                p = params[k].split(":")[0]
                if p in ("38", "48"):  # colours: skip their arguments
                    k += 3 if k + 1 < len(params) and params[k + 1] == "5" else 5
                    continue
                if p in ("0", ""):
                    state = {"u": False, "r": False}
                elif p == "4":
                    state["u"] = True
                elif p == "24":
                    state["u"] = False
                elif p == "1":
                    state["r"] = True
                elif p == "22":
                    state["r"] = False
                k += 1
            i = m.end()
            continue
        if line[i] == "\x1b":  # another escape sequence: skipped
            j = i + 1
            while j < len(line) and not line[j].isalpha():
                j += 1
            i = j + 1
            continue
        out.append((line[i], state["u"], state["r"]))
        i += 1
    return out, state


def is_drawing(ch):
    return 0x2500 <= ord(ch) <= 0x259F


def main():
    args = sys.argv[1:]
    least = int(args.pop(0)) if args and args[0].isdigit() else 0
    state = {"u": False, "r": False}
    grid = []
    for line in sys.stdin.read().split("\n"):
        row, state = attributes(line, state)
        grid.append(row)
    width = max((len(r) for r in grid), default=0)
    for r in grid:
        r.extend([(" ", False, False)] * (width - len(r)))
    ch = lambda r, c: grid[r][c][0] if 0 <= r < len(grid) and 0 <= c < width else " "
    problems, boxes = [], []
    for r in range(len(grid)):
        for c in range(width):
            if ch(r, c) != "┌":
                continue
            c2 = c + 1
            while ch(r, c2) == "─":
                c2 += 1
            r2 = r + 1
            while ch(r2, c) in "│├":
                r2 += 1
            closed = (ch(r, c2) == "┐" and ch(r2, c) == "└" and ch(r2, c2) == "┘"
                      and all(ch(r2, k) == "─" for k in range(c + 1, c2))
                      and all(ch(k, c2) in "│┤" for k in range(r + 1, r2)))
            if not closed:
                problems.append(f"the box at row {r + 1}, column {c + 1} is not closed")
            else:
                boxes.append((r, c, r2, c2))
    if len(boxes) < least:
        problems.append(f"{len(boxes)} boxes, not at least {least}")
    inside = lambda r, c: any(b[0] <= r <= b[2] and b[1] <= c <= b[3] for b in boxes)
    for r, row in enumerate(grid):
        text = "".join(x[0] for x in row).strip()
        separator = len(text) >= 10 and set(text) == {"─"}
        for c, (x, _, _) in enumerate(row):
            if is_drawing(x) and not inside(r, c) and not separator:
                problems.append(f"'{x}' outside any box at row {r + 1}, column {c + 1}")
                break
    lines = ["".join(x[0] for x in row) for row in grid]
    for want in args:
        default = want.startswith(">")
        label = want.lstrip(">")
        hot = label.find("_")
        plain = label.replace("_", "")
        shown = ("[>" + plain + "<]") if default else ("[ " + plain + " ]")
        found = False
        for r, line in enumerate(lines):
            c = line.find(shown)
            if c < 0:
                continue
            first = c + 2
            ok = hot < 0 or grid[r][first + hot][1]
            if default:
                ok = ok and all(grid[r][first + k][2] for k in range(len(plain)))
            found = found or ok
        if not found:
            problems.append(f"no button {shown}" + (" with its hot letter underlined" if hot >= 0 else ""))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
