// Printing, centring a line and flipping the case of a letter.
#pragma once

#include <cstdint>
#include <string_view>

#include "print/layout.hh"

namespace vellux {

extern bool printer_ok;  // the readiness test of the latest job passed

void print_text_command();   // Ctrl+P
void print_block_command();  // F8
void centre_line();          // Ctrl+C
void case_flip();            // Alt+X

// Lines first_line..last_line as pages laid out by the layout settings; at
// least first_line is printed. Sets printer_ok and moves print_page on.
void print_lines(int32_t first_line, int32_t last_line);
// The readiness test over printer numbers 0..3.
bool printer_ready();

}  // namespace vellux
