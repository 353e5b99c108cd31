// The widgets recorded beside the pixels, drawn on terminal cells: each the
// same cells at every one of the 16 pixel rows it may start on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/menu.hh"
#include "platform/codepage.hh"
#include "platform/host.hh"
#include "platform/hosts/terminal/picture.hh"
#include "platform/hosts/terminal/widgets.hh"
#include "platform/screen.hh"
#include "platform/ui/frame.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "tools/about.hh"

namespace vellux::platform {
namespace {

using vellux::draw_separator;
using vellux::open_panel;

void text(int x, int y_top, std::string_view s, int fg, int bg) {
  set_colours(fg, bg);
  draw_text(x, y_top + 15, s);
}

// A button as the alert draws it: a raised edge, the label, its hot letter's line.
void button(int x, int y, std::string_view label, bool is_default) {
  const Rect b{x, y, x + static_cast<int>(label.size()) * 8 + 23, y + 23};
  draw_bevel(b, 15, 8);
  if (is_default) draw_outline(b.inset(-2), 0);
  record_widget(b, is_default ? WidgetRole::default_button : WidgetRole::button, 0, 7);
  text(x + 12, y + 4, label, 0, 7);
  set_foreground(0);
  draw_line(x + 12, y + 20, x + 19, y + 20);
}

// Each widget drawn with its top edge at y.
const struct {
  const char* name;
  std::function<void(int)> draw;
} widgets[] = {
    {"alert",
     [](int y) {
       const Rect box{164, y, 451, y + 101};
       fill_box(box, 7);
       draw_bevel(box, 15, 8);
       draw_bevel(box.inset(1), 15, 8);
       record_widget({178, y + 16, 210, y + 48}, WidgetRole::icon, 0, 7, 1);
       text(224, y + 16, "Data in memory!", 0, 7);
       text(224, y + 32, "Quit ...", 0, 7);
       button(200, y + 64, "Save", true);
       button(268, y + 64, "No save", false);
     }},
    {"menu",
     [](int y) {
       const Rect f{8, y, 111, y + 4 + 16 * 3 + 8 * 2 - 1};
       fill_box(f, 1);
       draw_bevel(f, 15, 0);
       int at = y + 2;
       for (const char* item : {"Read", "~", "Text mode", "~", "Exit"}) {
         const Rect r{10, at, 109, at + (item[0] == '~' ? 7 : 15)};
         if (item[0] == '~') {
           const WidgetDrawing recorded;
           fill_box(r, 1);
           record_widget(r, WidgetRole::separator, 15, 1);
         } else {
           fill_box(r, item[0] == 'T' ? 8 : 1);
           text(16, at, item, 14, item[0] == 'T' ? 8 : 1);
         }
         at = r.y2 + 1;
       }
     }},
    {"panel",
     [](int y) {
       open_panel(200, y, 440, y + 104, 9);
       text(260, y + 12, "VELLUX - Status", 4, 9);
       text(230, y + 36, "lines used: 2", 1, 9);
       draw_separator(202, y + 80, 438, y + 80);
       text(224, y + 86, "Press any key!", 15, 9);
     }},
};

// The cells of the box drawn, from its top left corner, as text with the
// underlined letters marked by "_".
std::string box_cells(const CellGrid& cells) {
  int top = -1, left = -1;
  for (int i = 0; i < cell_columns * cell_rows && top < 0; ++i)
    if (cells[static_cast<size_t>(i)].ch == U'┌') {
      top = i / cell_columns;
      left = i % cell_columns;
    }
  if (top < 0) return "no box";
  auto at = [&](int column, int row) { return cells[static_cast<size_t>(row * cell_columns + column)].ch; };
  int right = left + 1, bottom = top + 1;
  while (right + 1 < cell_columns && at(right, top) != U'┐') ++right;
  while (bottom + 1 < cell_rows && at(left, bottom) != U'└') ++bottom;
  std::string out;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      const TerminalCell& c = cells[static_cast<size_t>(row * cell_columns + column)];
      if (c.underline) out += '_';
      append_utf8(out, c.ch);
      out += static_cast<char>('a' + c.fg);
      out += static_cast<char>('a' + c.bg);
    }
    out += '\n';
  }
  return out;
}

TEST(TerminalWidgets, EachWidgetGivesTheSameCellsAtEachOfItsSixteenPixelRows) {
  for (const auto& w : widgets) {
    std::string first;
    for (int dy = 0; dy < 16; ++dy) {
      set_video_mode(mode_graphics);
      set_font_height(16);
      clear_screen(3);
      w.draw(96 + dy);
      CellPicture picture;
      CellGrid cells = picture.update(screen.pixels);
      WidgetCells layer;
      layer.apply(screen.pixels, drawn_widgets(), cells);
      const std::string got = box_cells(cells);
      if (dy == 0) {
        first = got;
        EXPECT_NE(got, "no box") << w.name;
      } else {
        EXPECT_EQ(got, first) << w.name << " drawn " << dy << " pixels lower";
      }
    }
  }
}

// The screen's cells with the widgets drawn on them, worked out by searching
// every cell's pixels and with the cells the widgets give left unsearched.
struct BothWays {
  CellGrid searched, given;
  int given_cells = 0;
};

void give_widgets(CellMarks& marks) { WidgetCells::given(screen.pixels, drawn_widgets(), marks); }

BothWays both_ways(CellPicture& picture) {
  BothWays out;
  CellPicture searching;
  searching.reuse_found(false);
  out.searched = searching.update(screen.pixels);
  WidgetCells().apply(screen.pixels, drawn_widgets(), out.searched);
  out.given = picture.update(screen.pixels, give_widgets);
  WidgetCells().apply(screen.pixels, drawn_widgets(), out.given);
  CellMarks marks;
  give_widgets(marks);
  for (bool m : marks) out.given_cells += m;
  return out;
}

// The first cell where two grids differ, as "column,row".
std::string first_difference(const CellGrid& a, const CellGrid& b) {
  for (int i = 0; i < cell_columns * cell_rows; ++i)
    if (!(a[static_cast<size_t>(i)] == b[static_cast<size_t>(i)]))
      return std::to_string(i % cell_columns) + "," + std::to_string(i / cell_columns);
  return "none";
}
TEST(TerminalWidgets, TheCellsTheWidgetsGiveNeedNoSearchAndComeOutTheSame) {
  for (const auto& w : widgets)
    for (int dy = 0; dy < 16; ++dy) {
      set_video_mode(mode_graphics);
      set_font_height(16);
      clear_screen(3);
      w.draw(96 + dy);
      CellPicture picture;
      const BothWays both = both_ways(picture);
      EXPECT_GT(both.given_cells, 40) << w.name << " " << dy;
      EXPECT_EQ(first_difference(both.searched, both.given), "none") << w.name << " drawn " << dy << " pixels lower";
    }
}

// The editor's first screen (the about box over the empty window), and the
// screen the box leaves: the cells it gave and that show the pixels again
// are searched then.
CellPicture* kept_picture = nullptr;
BothWays first_screen;
std::string take_first_screen() {
  if (kept_picture) first_screen = both_ways(*kept_picture);
  return "{}";
}

TEST(TerminalWidgets, TheFirstScreenFromTheWidgetsIsTheSameAsSearched) {
  CellPicture picture;
  kept_picture = &picture;
  test::fresh_editor(std::string(test::capture_step) + "key space\n");
  read_menu();
  install_menu();
  redraw_window();
  set_state_writer(take_first_screen);
  show_about_box();
  set_state_writer(nullptr);
  kept_picture = nullptr;
  EXPECT_GT(first_screen.given_cells, 250);
  EXPECT_EQ(first_difference(first_screen.searched, first_screen.given), "none");
  const BothWays after = both_ways(picture);
  EXPECT_LT(after.given_cells, 50);
  EXPECT_EQ(first_difference(after.searched, after.given), "none");
}

}  // namespace
}  // namespace vellux::platform
