#include "print/print.hh"

namespace vellux {

int32_t text_width = 0;
int32_t top_margin = 2;
int32_t text_length = 60;
int32_t page_length = 66;
int32_t left_margin = 8;
int32_t print_page = 1;
bool fanfold = true;
bool nlq = false;
bool pica = false;

// The layout panel and printing come with their own work.
void layout_dialog() {}
void print_text_command() {}
void print_block_command() {}
void centre_line() {}
void case_flip() {}

}  // namespace vellux
