// Printing, centring a line and flipping the case of a letter.
#pragma once

#include "print/layout.hh"

namespace vellux {

void print_text_command();   // Ctrl+P
void print_block_command();  // F8
void centre_line();          // Ctrl+C
void case_flip();            // Alt+X

}  // namespace vellux
