// The file selector's state, its picture and where the mouse hits it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.hh"

namespace vellux::platform::selector {

// The dialog on the 640 x 480 screen.
constexpr int box_x1 = 80, box_y1 = 64, box_x2 = 559, box_y2 = 415;
constexpr int title_y2 = box_y1 + 21;
constexpr int dir_baseline = box_y1 + 42;
constexpr int label_x = box_x1 + 12;
constexpr int field_x1 = box_x1 + 60, field_y1 = box_y1 + 50, field_x2 = box_x2 - 12, field_y2 = box_y1 + 73;
constexpr int field_text_x = field_x1 + 4, field_baseline = field_y1 + 19;
constexpr int field_columns = (field_x2 - field_text_x - 4) / 8;
constexpr int list_rows = 12;
constexpr int list_x1 = box_x1 + 12, list_y1 = box_y1 + 80, list_x2 = box_x2 - 31;
constexpr int list_y2 = list_y1 + 3 + list_rows * 16;
constexpr int list_text_x = list_x1 + 4, list_text_y = list_y1 + 2;  // top of row 0
constexpr int list_columns = (list_x2 - list_text_x - 4) / 8;
constexpr int bar_x1 = list_x2 + 2, bar_x2 = box_x2 - 12;  // the scroll bar
constexpr int arrow_height = 18;
constexpr int message_baseline = list_y2 + 20;
constexpr int button_y1 = box_y2 - 36, button_y2 = box_y2 - 13;

struct Entry {
  std::string name;
  bool directory = false;
};

struct State {
  std::string title;
  std::string dir;      // absolute, ends with "/"
  std::string pattern;  // the name part of the mask; "*" or "*.*" lets every name through
  std::vector<Entry> entries;
  int selected = 0;
  int top = 0;          // the entry on the list's first row
  bool list_focus = false;
  bool hidden = false;  // names beginning with "." are listed
  std::string field;
  size_t caret = 0;
  size_t field_left = 0;  // the field's first shown character
  std::string message;    // shown inside the dialog, "" for none
  int pressed_button = -1;  // a button held down by the mouse
};

enum class Part { none, row, field, scroll_up, scroll_down, page_up, page_down, ok, cancel, hidden };
struct Hit {
  Part part = Part::none;
  int index = 0;  // row: the list row; field: the column
};

constexpr int button_count = 3;  // OK, Cancel, the hidden names switch

Hit hit_test(const State& s, int x, int y);
void draw(State& s);

}  // namespace vellux::platform::selector
