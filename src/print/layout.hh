// The page layout settings and the Layout panel that steps them. Two of them,
// text_width and text_length, are in text/document.hh for the layers below.
#pragma once

#include <cstdint>
#include <string>

#include "text/document.hh"

namespace vellux {

extern int32_t top_margin;   // "Top margin:", blank lines at the top of a printed page
extern int32_t page_length;  // "Page length:", lines a sheet
extern int32_t left_margin;  // "Left margin:" in columns
extern int32_t print_page;   // the number printed on the next page
extern bool fanfold;         // paper: fanfold (true) or single sheets
extern bool nlq;             // quality: NLQ (true) or draft
extern bool pica;            // type: pica, 10 a inch (true) or elite, 12 a inch

// Ctrl+L: the panel, clicks until Esc or a click on its instructions, and the
// screen under it put back.
// The print layout's defaults, for a fresh start.
void reset_print_layout();

void layout_dialog();
// The eight values drawn into the open panel.
void show_layout_values();

// One click on an arrow of panel row 0..7 (the order of the panel), `up` for
// the right-hand arrow: a number steps by one where its limits allow, a
// choice flips (both arrows alike).
void layout_step(int row, bool up);
// The panel row under a click at y in an arrow column, or -1.
int layout_row_at(int y);
// A number as the panel shows it: right-aligned in two characters, only the
// last two of a longer one.
std::string two_columns(int32_t n);

}  // namespace vellux
