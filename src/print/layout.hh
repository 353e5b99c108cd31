// The page layout settings.
#pragma once

#include <cstdint>

namespace vellux {

extern int32_t text_width;   // "Text width:" in columns
extern int32_t top_margin;   // "Top margin:"
extern int32_t text_length;  // "Text length:", lines of text a printed page
extern int32_t page_length;  // "Page length:"
extern int32_t left_margin;  // "Left margin:"
extern int32_t print_page;   // page counter for printing
extern bool fanfold;         // paper: fanfold (true) or single sheets
extern bool nlq;             // quality: NLQ (true) or draft
extern bool pica;            // type: pica (true) or elite

void layout_dialog();

}  // namespace vellux
