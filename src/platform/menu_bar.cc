/*
 * Keeps a copy of the entry table and works the title positions out from it for every draw and
 * every hit test, so the two agree. Installing draws the bar at once; removing only clears the
 * state and leaves the pixels as they are. Without an installed table nothing is drawn and no
 * title is found.
 */
#include "platform/menu_bar.hh"

#include "platform/screen.hh"
#include "platform/ui_colours.hh"

namespace vellux::platform {

namespace {

std::vector<std::string> table;
bool installed = false;

struct Title {
  int index;  // table index of the title entry
  int x1, x2;
};

// Title positions along the bar: each title's text as written, side by side
// from x = 8.
std::vector<Title> titles() {
  std::vector<Title> out;
  int x = 8;
  size_t i = 0;
  while (i < table.size() && !table[i].empty()) {
    // The hot key mark takes no room: "_File" is 4 characters or 32 pixels, x 8 to 39, and the
    // next title starts at 40.
    int width = 0;
    for (char c : table[i])
      if (c != '_') width += 8;
    out.push_back({static_cast<int>(i), x, x + width - 1});
    x += width;
    while (i < table.size() && !table[i].empty()) ++i;  // the items
    // If another empty entry follows, the outer loop ends there.
    ++i;                                                // the menu's end
  }
  return out;
}

}  // namespace

void menu_install(const std::vector<std::string>& entries) {
  table = entries;
  installed = true;
  menu_draw();
}

void menu_remove() {
  table.clear();
  installed = false;
}

bool menu_installed() { return installed; }

void menu_draw() {
  if (!installed) return;
  const int saved_fg = foreground(), saved_bg = background();
  set_foreground(ui_colour_table[0].bg);
  fill_rect(0, 0, screen_width - 1, 19);
  set_colours(ui_colour_table[0].fg, ui_colour_table[0].bg);
  for (const Title& t : titles()) {
    std::string shown;
    for (char c : table[t.index])
      if (c != '_') shown += c;
    draw_text(t.x1, 15, shown);
  }
  set_colours(saved_fg, saved_bg);
}

int menu_title_at(int x, int y) {
  if (!installed || y < 0 || y > 19) return -1;
  for (const Title& t : titles())
    if (x >= t.x1 && x <= t.x2) return t.index;
  return -1;
}

int menu_open(int, bool) { return -1; }

}  // namespace vellux::platform
