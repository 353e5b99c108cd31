/*
 * Holds the print layout and lets the user change it in a panel. layout_dialog polls keys and
 * mouse, turns a click into a row and a direction, has layout_step change the value and then shows
 * all the values again. The steps write straight to the shared variables, so changes take effect
 * at once and leaving with Esc keeps them. The limits of one value often depend on another, which
 * is why they are tested at each step.
 */
#include "print/layout.hh"

#include <algorithm>

#include "platform/input.hh"
#include "platform/pointer.hh"
#include "platform/screen.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "text/program.hh"

namespace vellux {

int32_t top_margin, page_length, left_margin, print_page;
bool fanfold, nlq, pica;

void reset_print_layout() {
  text_width = 0;
  top_margin = 2;
  text_length = 60;
  page_length = 66;
  left_margin = 8;
  print_page = 1;
  fanfold = true;
  nlq = false;
  pica = false;
}

namespace {
// The layout holds its defaults from the start, before any initialise().
[[maybe_unused]] const bool layout_set = (reset_print_layout(), true);
}  // namespace

namespace {

// The panel, its rows (row k has its baseline at 160 + 16k) and the arrow columns.
constexpr int panel_x1 = 200, panel_y1 = 120, panel_x2 = 440, panel_y2 = 330;
constexpr int first_row_y = 160;
constexpr int down_arrow_x = 208, up_arrow_x = 416;

// The order is shared with show_layout_values, layout_row_at and layout_step; a new or moved row
// has to change in all of them.
constexpr const char* labels[8] = {"Text width:", "Page length:", "Text length:", "Top margin:",
                                   "Left margin:", "Paper type:", "Print quality:", "Print type:"};

int row_y(int row) { return first_row_y + 16 * row; }

bool in_down_column(int x) { return x > 203 && x < 221; }
bool in_up_column(int x) { return x > 411 && x < 429; }
bool in_instructions(int x, int y) { return x > 200 && x < 440 && y > 276 && y < 330; }

void step_text_width(bool up) {
  if (!up) {
    // Going down stops at 19, so the 0 set by reset_print_layout can only be raised.
    if (text_width > 19) --text_width;
  } else if (pica ? text_width + left_margin < 79 : left_margin < 17 && text_width < 79) {
    ++text_width;
  }
}

void step_left_margin(bool up) {
  if (!up) {
    // The test before the decrement lets the margin reach 0 but not go below it.
    if (left_margin >= 1) --left_margin;
  } else if (pica ? text_width + left_margin < 80 : left_margin < 16 && text_width < 80) {
    ++left_margin;
  }
}

// Pica needs a wide text and a margin that fits beside it; elite has its own
// fixed pair.
void flip_pica() {
  // Going to pica, a width of 60 becomes 76 with margin 2, and 79 stays with margin 0. Going back
  // to elite drops whatever was set before.
  pica = !pica;
  if (pica) {
    text_width = std::max(text_width, int32_t{76});
    left_margin = (80 - text_width) / 2;
  } else {
    text_width = 79;
    left_margin = 8;
  }
}

void draw_panel() {
  open_panel(panel_x1, panel_y1, panel_x2, panel_y2, colour_light_blue);
  platform::set_font_height(16);
  platform::set_bold(false);
  platform::set_colours(colour_red, colour_light_blue);
  text_centred(title_text + " - Layout", 140);
  for (int row = 0; row < 8; ++row) {
    platform::set_foreground(colour_blue);
    label_right(labels[row], row_y(row));
    platform::set_foreground(colour_yellow);
    platform::draw_text(down_arrow_x, row_y(row), "\x1f");
    platform::draw_text(up_arrow_x, row_y(row), "\x1e");
  }
  draw_separator(202, 276, 438, 276);
  platform::set_colours(colour_white, colour_light_blue);
  text_centred("Click here or press <Esc>", 296);
  text_centred("when done; click on \x1e/\x1f", 312);
  text_centred("to change!", 328);
}

}  // namespace

// Gives exactly two characters, so a new number covers the old one: 9 becomes " 9", and of a
// longer number the last two digits remain.
std::string two_columns(int32_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) return std::string(2 - s.size(), ' ') + s;
  return s.substr(s.size() - 2);
}

void show_layout_values() {
  platform::set_colours(colour_black, colour_light_blue);
  const int32_t numbers[5] = {text_width, page_length, text_length, top_margin, left_margin};
  for (int row = 0; row < 5; ++row) value_left(two_columns(numbers[row]), row_y(row));
  // The blanks bring both words of a pair to the same length, so the shorter one covers the
  // longer.
  value_left(fanfold ? "fanfold" : "single ", row_y(5));
  value_left(nlq ? "NLQ  " : "Draft", row_y(6));
  value_left(pica ? "Pica " : "Elite", row_y(7));
}

// The bands join without gaps, each about one text line ending near the row's baseline: y 161 to
// 176 is row 1. Elsewhere the result is -1, which layout_step ignores.
int layout_row_at(int y) {
  if (y > 143 && y < 161) return 0;
  if (y > 160 && y < 177) return 1;
  if (y > 176 && y < 193) return 2;
  if (y > 192 && y < 209) return 3;
  if (y > 208 && y < 225) return 4;
  if (y > 224 && y < 241) return 5;
  if (y > 240 && y < 257) return 6;
  if (y > 256 && y < 272) return 7;
  return -1;
}

void layout_step(int row, bool up) {
  switch (row) {
    case 0: step_text_width(up); break;
    case 1:
      if (!up && page_length > text_length) --page_length;
      if (up && page_length < 99) ++page_length;
      break;
    case 2:
      if (!up && text_length > 1) --text_length;
      // Text and top margin share the page: with a page of 66 and a margin of 2 the text grows to
      // 64, and with a text of 60 the margin grows to 6.
      if (up && text_length < page_length - top_margin) ++text_length;
      break;
    case 3:
      if (!up && top_margin >= 1) --top_margin;
      if (up && top_margin < page_length - text_length) ++top_margin;
      break;
    case 4: step_left_margin(up); break;
    // This row and the two after it have two states, so either arrow flips them.
    case 5: fanfold = !fanfold; break;
    case 6: nlq = !nlq; break;
    case 7: flip_pica(); break;
    default: break;
  }
}

void layout_dialog() {
  draw_panel();
  show_layout_values();
  attention_signal();
  platform::set_pointer_shape(platform::pointer_hand);
  bool done = false;
  while (!done) {
    // Only the low byte is compared with Esc; other keys are read and dropped.
    if ((platform::read_key_nowait() & 0xFF) == 27) done = true;
    const platform::MouseReading mouse = platform::read_mouse();
    if (!mouse.buttons) continue;
    // The arrow columns run through this area too, but layout_row_at gives -1 there, so such a
    // click closes the panel without changing a value.
    if (in_instructions(mouse.x, mouse.y)) done = true;
    const bool down = in_down_column(mouse.x), up = in_up_column(mouse.x);
    if (down || up) {
      // Any click in an arrow column redraws the values, changed or not.
      layout_step(layout_row_at(mouse.y), up);
      show_layout_values();
    }
    // One click is one step: holding the button does not repeat.
    while (platform::read_mouse().buttons) {
    }
  }
  platform::set_pointer_shape(platform::pointer_arrow);
  // The saved picture starts 4 pixels left of and above the panel, at (196, 116), and must be put
  // back before the string is cleared.
  platform::restore_rect(panel_x1 - 4, panel_y1 - 4, panel_backdrop);
  panel_backdrop.clear();
}

}  // namespace vellux
