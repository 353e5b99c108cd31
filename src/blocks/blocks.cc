#include "blocks/blocks.hh"

namespace vellux {

bool block_marked = false;
int32_t block_begin = 0;
int32_t block_end = 0;
bool paste_filled = false;
std::vector<std::string> paste_lines(2);
int32_t paste_count = 0;

void unmark_block() {
  block_marked = false;
  block_begin = 0;
  block_end = 0;
}

// The block commands come with their own work.
void mark_begin() {}
void mark_end() {}
void copy_block() {}
void paste_block() {}
void delete_block() {}
void remove_block_lines() {}
void begin_command() {}
void end_command() {}
void unmark_command() {}
void sort_command() {}
void align_command() {}

void reset_block_globals() {
  unmark_block();
  paste_filled = false;
  paste_lines.assign(2, std::string());
  paste_count = 0;
}

}  // namespace vellux
