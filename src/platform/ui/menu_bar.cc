#include "platform/ui/menu_bar.hh"

#include <algorithm>

#include "platform/events.hh"
#include "platform/input.hh"
#include "platform/keys.hh"
#include "platform/screen.hh"
#include "platform/ui/frame.hh"
#include "platform/ui/ui_colours.hh"

namespace vellux::platform {

namespace {

constexpr int bar_bottom = 19;     // the bar's lower edge
constexpr int title_bottom = 18;   // titles take clicks on y 0..18
constexpr int text_baseline = 18;  // the bottom pixel row of the bar's text
constexpr int menu_top = 20;
constexpr int item_height = 16;
constexpr int separator_height = 8;
constexpr int text_inset = 8;      // item text starts one cell right of the menu's edge

struct Menu {
  int title;                 // table index of the title entry
  int x1, x2;                // the title on the bar
  std::vector<int> entries;  // table indices of its items and separators
};

std::vector<std::string> table;
std::vector<Menu> menus;
bool installed = false;

bool is_separator(int index) { return !table[index].empty() && table[index][0] == '~'; }

void build_menus() {
  menus.clear();
  int x = 8;
  size_t i = 0;
  while (i < table.size() && !table[i].empty()) {
    Menu m;
    m.title = static_cast<int>(i);
    m.x1 = x;
    m.x2 = x + static_cast<int>(menu_label(table[i]).text.size()) * 8 - 1;
    x = m.x2 + 1;
    for (++i; i < table.size() && !table[i].empty(); ++i) m.entries.push_back(static_cast<int>(i));
    ++i;  // the menu's empty end entry
    menus.push_back(std::move(m));
  }
}

int menu_of_title(int title) {
  for (size_t m = 0; m < menus.size(); ++m)
    if (menus[m].title == title) return static_cast<int>(m);
  return -1;
}

int menu_of_entry(int index) {
  for (size_t m = 0; m < menus.size(); ++m)
    for (int e : menus[m].entries)
      if (e == index) return static_cast<int>(m);
  return -1;
}

Rect frame_of(const Menu& m) {
  size_t longest = 0;
  int height = 0;
  for (int e : m.entries) {
    longest = std::max(longest, menu_label(table[e]).text.size());
    height += is_separator(e) ? separator_height : item_height;
  }
  const int width = static_cast<int>(longest) * 8 + 2 * text_inset;
  const int x1 = std::max(0, std::min(m.x1, screen_width - width));
  return {x1, menu_top, std::min(x1 + width - 1, screen_width - 1), menu_top + 2 + height + 1};
}

// A label with its hot key underlined; y is the bottom pixel row of the cells.
void draw_label(int x, int y, const MenuLabel& label, UiColour colours) {
  set_colours(colours.fg, colours.bg);
  draw_text(x, y, label.text);
  if (label.hot_position >= 0) {
    const int ux = x + label.hot_position * 8;
    draw_line(ux, y, ux + 7, y);
  }
}

void draw_title(const Menu& m, bool selected) {
  const UiColour colours = ui_colour_table[selected ? ui_menu_choice : ui_menu_bar];
  fill_box({m.x1, 1, m.x2, bar_bottom - 1}, colours.bg);
  draw_label(m.x1, text_baseline, menu_label(table[m.title]), colours);
}

void draw_entry(int index, bool selected) {
  const Rect r = menu_entry_rect(index);
  const UiColour edge = ui_colour_table[ui_edges];
  if (is_separator(index)) {
    const WidgetDrawing recorded;
    fill_box(r, ui_colour_table[ui_menu].bg);
    record_widget(r, WidgetRole::separator, edge.fg, ui_colour_table[ui_menu].bg);
    const int y = r.y1 + separator_height / 2 - 1;
    set_foreground(edge.bg);
    draw_line(r.x1 + 2, y, r.x2 - 2, y);
    set_foreground(edge.fg);
    draw_line(r.x1 + 2, y + 1, r.x2 - 2, y + 1);
    return;
  }
  const UiColour colours = ui_colour_table[selected ? ui_menu_choice : ui_menu];
  fill_box(r, colours.bg);
  draw_label(r.x1 - 2 + text_inset, r.y1 + item_height - 1, menu_label(table[index]), colours);
}

void draw_drop_down(const Menu& m, int selected) {
  const Rect f = frame_of(m);
  const UiColour edge = ui_colour_table[ui_edges];
  fill_box(f, ui_colour_table[ui_menu].bg);
  draw_bevel(f, edge.fg, edge.bg);
  for (int e : m.entries) draw_entry(e, e == selected);
}

// The entry of the open menu under (x, y), or -1.
int entry_at(const Menu& m, int x, int y) {
  for (int e : m.entries) {
    const Rect r = menu_entry_rect(e);
    if (r.contains(x, y)) return e;
  }
  return -1;
}

// The next item from `from` in direction `step`, passing over separators and
// round the ends; from -1 the first (or, going up, the last) item.
int next_item(const Menu& m, int from, int step) {
  const int n = static_cast<int>(m.entries.size());
  if (n == 0) return -1;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (m.entries[i] == from) at = i;
  if (at < 0) at = step > 0 ? n - 1 : 0;
  for (int tries = 0; tries < n; ++tries) {
    at = (at + step + n) % n;
    if (!is_separator(m.entries[at])) return m.entries[at];
  }
  return -1;
}

int fold(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// One open drop-down menu with its selected item, drawn over a saved picture.
class OpenMenu {
 public:
  OpenMenu(int menu, int selected) { open(menu, selected); }
  ~OpenMenu() { close(); }

  void open(int menu, int selected) {
    menu_ = menu;
    selected_ = selected;
    const Menu& m = menus[menu_];
    draw_title(m, true);
    const Rect f = frame_of(m);
    picture_ = save_rect(f.x1, f.y1, f.x2, f.y2);
    draw_drop_down(m, selected_);
  }
  void close() {
    if (menu_ < 0) return;
    const Rect f = frame_of(menus[menu_]);
    restore_rect(f.x1, f.y1, picture_);
    draw_title(menus[menu_], false);
    menu_ = -1;
  }
  void switch_to(int menu, int selected) {
    if (menu == menu_) {
      select(selected);
      return;
    }
    close();
    open(menu, selected);
  }
  void select(int entry) {
    if (entry == selected_) return;
    if (selected_ >= 0) draw_entry(selected_, false);
    selected_ = entry;
    if (selected_ >= 0) draw_entry(selected_, true);
  }
  const Menu& menu() const { return menus[menu_]; }
  int index() const { return menu_; }
  int selected() const { return selected_; }

 private:
  int menu_ = -1;
  int selected_ = -1;
  std::string picture_;
};

// What a key does in the open menu: the chosen entry, -2 to close, -1 to go on.
int menu_key(OpenMenu& open, int key) {
  const Menu& m = open.menu();
  const int count = static_cast<int>(menus.size());
  const int ascii = key & 255;
  switch (key) {
    case keycode::esc: return -2;
    case keycode::left:
    case keycode::right: {
      const int to = (open.index() + (key == keycode::right ? 1 : count - 1)) % count;
      open.switch_to(to, next_item(menus[to], -1, 1));
      return -1;
    }
    case keycode::up:
    case keycode::down: open.select(next_item(m, open.selected(), key == keycode::down ? 1 : -1)); return -1;
    default: break;
  }
  if (ascii == 13) return open.selected() >= 0 ? open.selected() : -1;
  if (ascii > 32) {
    for (int e : m.entries) {
      if (is_separator(e)) continue;
      const int hot = menu_label(table[e]).hot_key;
      if (hot && fold(hot) == fold(ascii)) return e;
    }
  }
  return -1;
}

}  // namespace

MenuLabel menu_label(std::string_view entry) {
  MenuLabel label;
  for (size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == '_') {
      if (label.hot_position < 0 && i + 1 < entry.size()) {
        label.hot_position = static_cast<int>(label.text.size());
        label.hot_key = static_cast<unsigned char>(entry[i + 1]);
      }
      continue;
    }
    label.text += entry[i];
  }
  return label;
}

Rect menu_entry_rect(int index) {
  const int m = menu_of_entry(index);
  if (m < 0) return {0, 0, -1, -1};
  const Rect f = frame_of(menus[m]);
  int y = f.y1 + 2;
  for (int e : menus[m].entries) {
    const int h = is_separator(e) ? separator_height : item_height;
    if (e == index) return {f.x1 + 2, y, f.x2 - 2, y + h - 1};
    y += h;
  }
  return {0, 0, -1, -1};
}

namespace {
// F1 and presses on the titles reach the menu bar through the event poll.
const MenuBarHooks event_hooks = {menu_title_at, menu_open};
}  // namespace

void menu_install(const std::vector<std::string>& entries) {
  table = entries;
  build_menus();
  installed = true;
  set_menu_bar_hooks(&event_hooks);
  menu_draw();
}

void menu_remove() {
  table.clear();
  menus.clear();
  installed = false;
  set_menu_bar_hooks(nullptr);
}

bool menu_installed() { return installed; }

void menu_draw() {
  if (!installed) return;
  const SavedDrawingState saved;
  const UiColour bar = ui_colour_table[ui_menu_bar], edge = ui_colour_table[ui_edges];
  fill_box({0, 0, screen_width - 1, bar_bottom}, bar.bg);
  set_foreground(edge.fg);
  draw_line(0, 0, screen_width - 1, 0);
  set_foreground(edge.bg);
  draw_line(0, bar_bottom, screen_width - 1, bar_bottom);
  for (const Menu& m : menus) draw_title(m, false);
}

int menu_title_at(int x, int y) {
  if (!installed || y < 0 || y > title_bottom) return -1;
  for (const Menu& m : menus)
    if (x >= m.x1 && x <= m.x2) return m.title;
  return -1;
}

// Keys: Left/Right change menus, Up/Down the item, Enter or the hot letter
// chooses, Esc closes. Mouse: a press on a title opens its menu; releasing the
// button on an item chooses it, on a title or inside the menu keeps it open,
// anywhere else closes it.
int menu_open(int title, bool from_keyboard) {
  if (!installed) return -1;
  const int first = menu_of_title(title);
  if (first < 0) return -1;
  const SavedDrawingState saved;
  int choice = -1;
  {
    OpenMenu open(first, from_keyboard ? next_item(menus[first], -1, 1) : -1);
    bool pressed = mouse_state().buttons != 0;
    for (;;) {
      if (int key = read_key_nowait()) {
        const int result = menu_key(open, key);
        if (result == -2) break;
        if (result >= 0) {
          choice = result;
          break;
        }
        continue;
      }
      const MouseReading m = read_mouse();
      const int over_title = menu_title_at(m.x, m.y);
      const int over_entry = entry_at(open.menu(), m.x, m.y);
      const bool over_item = over_entry >= 0 && !is_separator(over_entry);
      if (m.buttons) {
        pressed = true;
        if (over_title >= 0) {
          if (menu_of_title(over_title) != open.index()) open.switch_to(menu_of_title(over_title), -1);
        } else {
          open.select(over_item ? over_entry : -1);
        }
      } else if (pressed) {
        pressed = false;
        if (over_item) {
          choice = over_entry;
          break;
        }
        if (over_title < 0 && !frame_of(open.menu()).contains(m.x, m.y)) break;
      }
    }
  }
  // The release of the last press must not reach the editor.
  while (read_mouse().buttons) {
  }
  return choice;
}

}  // namespace vellux::platform
