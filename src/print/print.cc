#include "print/print.hh"

namespace vellux {

// Printing comes with its own work.
void print_text_command() {}
void print_block_command() {}

}  // namespace vellux
