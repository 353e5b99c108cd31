/*
 * Runs a modal file dialog as a loop over one shared State: each pass takes a key or a mouse
 * reading, lets a handler change the state, and redraws when something changed. Keys and clicks
 * end in the same few operations, which open a directory, move the selection or accept the name
 * field. Handlers that can close the dialog return true to do so, with the answer in result, where
 * an empty string means cancelled. Paths are built by appending names straight to dir, so dir has
 * to end in "/".
 */
#include "platform/ui/file_selector.hh"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>

#include "platform/clock.hh"
#include "platform/dos.hh"
#include "platform/files.hh"
#include "platform/input.hh"
#include "platform/keys.hh"
#include "platform/log.hh"
#include "platform/screen.hh"
#include "platform/ui/file_selector_view.hh"

namespace vellux::platform {

namespace {

using selector::Entry;
using selector::Hit;
using selector::Part;
using selector::State;

constexpr int double_click_ticks = 9;  // about half a second
constexpr int repeat_ticks = 2;        // a held scroll arrow moves on this often
// The low byte is zero, so this key carries no character.
constexpr int key_alt_h = 0x2300;

// Dotted names stay out unless hidden is on or the mask itself starts with a dot, so ".*" finds
// ".profile" either way. "*.*" is taken as everything, because fnmatch would demand a dot and drop
// "README".
bool lets_through(const State& s, const std::string& name) {
  if (name[0] == '.' && !s.hidden && (s.pattern.empty() || s.pattern[0] != '.')) return false;
  if (s.pattern.empty() || s.pattern == "*" || s.pattern == "*.*") return true;
  return fnmatch(s.pattern.c_str(), name.c_str(), 0) == 0;
}

// Case-blind order, the exact bytes deciding between equals.
bool before(const Entry& a, const Entry& b) {
  // Directories come before files, and a name that begins another comes first, as "ab" before
  // "abc". The last comparison keeps "A" and "a" from counting as equal.
  if (a.directory != b.directory) return a.directory;
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 could
    // give.
    const int ca = std::tolower(static_cast<unsigned char>(a.name[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b.name[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

int entry_count(const State& s) { return static_cast<int>(s.entries.size()); }

// The selection is clamped first, so callers may pass an index past either end. The view then
// moves no further than needed: with 10 rows showing from 0, selecting entry 12 puts top at 3. In
// an empty list both become 0, so callers must still check for entries before indexing.
void keep_visible(State& s) {
  s.selected = std::clamp(s.selected, 0, std::max(0, entry_count(s) - 1));
  if (s.selected < s.top) s.top = s.selected;
  if (s.selected >= s.top + selector::list_rows) s.top = s.selected - selector::list_rows + 1;
  s.top = std::clamp(s.top, 0, std::max(0, entry_count(s) - selector::list_rows));
}

// Moves the view only. The selection may leave the visible rows until the next select brings it
// back.
void scroll(State& s, int rows) {
  s.top = std::clamp(s.top + rows, 0, std::max(0, entry_count(s) - selector::list_rows));
}

// Reads `path` into the list, with `select` chosen when it is there. A
// directory that cannot be read leaves the list as it was, with a message.
bool open_directory(State& s, const std::string& path, const std::string& select) {
  // Reading into a local list is what keeps the old one intact on failure.
  std::vector<DirectoryEntry> found;
  FileError error;
  if (!list_directory(path, found, error)) {
    s.message = "Cannot read " + path + ": " + error.message;
    return false;
  }
  s.dir = path;
  s.entries.clear();
  // The mask applies to files alone, so directories can still be entered whatever it says.
  for (const DirectoryEntry& d : found)
    if (d.directory ? d.name[0] != '.' || s.hidden : lets_through(s, d.name))
      s.entries.push_back({d.name, d.directory});
  std::sort(s.entries.begin(), s.entries.end(), before);
  // Added after the sort so that it stays on top. The root has no parent to offer.
  if (s.dir != "/") s.entries.insert(s.entries.begin(), Entry{"..", true});
  // The first entry stays selected when no name matches.
  s.selected = 0;
  for (size_t i = 0; i < s.entries.size(); ++i)
    if (s.entries[i].name == select) s.selected = static_cast<int>(i);
  s.top = 0;
  keep_visible(s);
  s.message.clear();
  return true;
}

// The selected name is copied because the entries are cleared during the read. If a new mask or
// the hidden setting drops that name, the selection goes to the first entry.
void reload(State& s) {
  const std::string keep = s.entries.empty() ? "" : s.entries[static_cast<size_t>(s.selected)].name;
  open_directory(s, s.dir, keep);
}

void go_up(State& s) {
  if (s.dir == "/") return;
  // For "/usr/lib/" this cuts the last slash and keeps "lib", so the parent opens with the
  // directory just left selected.
  std::string child = s.dir.substr(0, s.dir.size() - 1);
  child = child.substr(child.rfind('/') + 1);
  open_directory(s, normalise_path("../", s.dir), child);
}

void set_field(State& s, const std::string& text) {
  s.field = text;
  s.caret = s.field.size();
}

// Choosing a file copies its name into the field; choosing a directory leaves what was typed
// there.
void select(State& s, int index) {
  s.selected = index;
  keep_visible(s);
  if (!s.entries.empty() && !s.entries[static_cast<size_t>(s.selected)].directory)
    set_field(s, s.entries[static_cast<size_t>(s.selected)].name);
}

// Opens the selected directory or chooses the selected file.
bool activate(State& s, std::string& result) {
  if (s.entries.empty()) return false;
  const Entry& e = s.entries[static_cast<size_t>(s.selected)];
  if (e.name == "..") {
    go_up(s);
  } else if (e.directory) {
    // The path is a new string, so it survives the clearing of the entries that e refers to.
    open_directory(s, s.dir + e.name + "/", "..");
  } else {
    result = s.dir + e.name;
    return true;
  }
  return false;
}

// The name field's text: a directory to go to, a mask for the list, or the
// file chosen.
bool accept_field(State& s, std::string& result) {
  std::string text = s.field;
  if (text.empty()) {
    s.message = "Type a name or choose a file.";
    return false;
  }
  // A lone "~" has one character, so min keeps the start of substr within the string; "~/a" loses
  // its first two.
  if (text == "~" || text.starts_with("~/")) text = home_directory() + text.substr(std::min<size_t>(2, text.size()));
  const size_t slash = text.rfind('/');
  const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
  if (name.find_first_of("*?[") != std::string::npos) {
    if (slash != std::string::npos) {
      const std::string dir = normalise_path(text.substr(0, slash + 1), s.dir);
      // Checked before dir is replaced, so a mistyped directory leaves the list and mask as they
      // were.
      if (!is_directory(dir)) {
        s.message = "No such directory: " + dir;
        return false;
      }
      s.dir = dir;
    }
    s.pattern = name;
    set_field(s, "");
    reload(s);
    return false;
  }
  const std::string path = normalise_path(text, s.dir);
  if (is_directory(path)) {
    const std::string dir = path.back() == '/' ? path : path + "/";
    if (open_directory(s, dir, "..")) set_field(s, "");
    return false;
  }
  // A trailing slash asks for a directory, so a missing one is reported rather than returned as a
  // file name.
  if (text.back() == '/') {
    s.message = "No such directory: " + path;
    return false;
  }
  // Nothing checks that the file exists, so a new name can be given.
  result = path;
  return true;
}

// The caret stays between 0 and the field's size, where the size means after the last character.
void edit_field(State& s, int key) {
  const int ascii = key & 255;
  switch (key) {
    case keycode::left: if (s.caret > 0) --s.caret; return;
    case keycode::right: if (s.caret < s.field.size()) ++s.caret; return;
    case keycode::home: s.caret = 0; return;
    case keycode::end: s.caret = s.field.size(); return;
    case keycode::del: if (s.caret < s.field.size()) s.field.erase(s.caret, 1); return;
    case keycode::backspace:
      if (s.caret > 0) s.field.erase(--s.caret, 1);
      return;
    default: break;
  }
  // Ctrl-Backspace is named here so that its code is never inserted as text.
  if (ascii >= 32 && ascii != 127 && key != keycode::ctrl_backspace) {
    s.field.insert(s.caret++, 1, static_cast<char>(ascii));
  }
}

// One key; true when the dialog closes, with `result` its answer.
bool take_key(State& s, int key, std::string& result) {
  const int ascii = key & 255;
  // Cleared before the key is handled, so that a message set by the handler survives to the
  // redraw.
  s.message.clear();
  if (ascii == 13) return s.list_focus ? activate(s, result) : accept_field(s, result);
  switch (key) {
    case keycode::esc: result.clear(); return true;
    case keycode::tab: case keycode::shift_tab: s.list_focus = !s.list_focus; return false;
    // Up, down and the page keys move the list from either focus, while Home, End and Backspace
    // act on the list only when it has the focus and otherwise edit the field. Steps past an end
    // are clamped by select.
    case keycode::up: s.list_focus = true; select(s, s.selected - 1); return false;
    case keycode::down: s.list_focus = true; select(s, s.selected + 1); return false;
    case keycode::page_up: s.list_focus = true; select(s, s.selected - selector::list_rows); return false;
    case keycode::page_down: s.list_focus = true; select(s, s.selected + selector::list_rows); return false;
    case key_alt_h: s.hidden = !s.hidden; reload(s); return false;
    default: break;
  }
  if (s.list_focus) {
    switch (key) {
      case keycode::home: select(s, 0); return false;
      case keycode::end: select(s, entry_count(s) - 1); return false;
      case keycode::backspace: go_up(s); return false;
      default: break;
    }
    // Keys without a printable character must stop here, or they would clear the field below.
    if (ascii < 32 || ascii == 127) return false;
    // Typing starts a new name.
    s.list_focus = false;
    set_field(s, "");
  }
  edit_field(s, key);
  return false;
}

struct Mouse {
  bool released_once = false;  // the button that opened the dialog has been let go
  bool holding = false;
  // Where the press began, not where the mouse is now, so scrolling goes on if the mouse slides
  // off the arrow.
  Hit held;
  int64_t repeat_at = 0;
  int last_click = -1;  // the entry clicked last, for the double click
  int64_t last_click_tick = 0;
};

// The left button went down on `hit`.
bool press(State& s, Mouse& m, const Hit& hit, std::string& result) {
  const int64_t now = timer_ticks();
  s.message.clear();
  switch (hit.part) {
    case Part::row: {
      const int index = s.top + hit.index;
      // Rows below the last entry do nothing.
      if (index >= entry_count(s)) return false;
      s.list_focus = true;
      // Worked out before the last click is overwritten below. Both clicks must hit the same entry
      // within 9 ticks.
      const bool twice = index == m.last_click && now - m.last_click_tick <= double_click_ticks;
      select(s, index);
      m.last_click = index;
      m.last_click_tick = now;
      if (twice) {
        // Forgotten so that a third quick click does not count as another double click, perhaps on
        // the same index in a newly opened directory.
        m.last_click = -1;
        return activate(s, result);
      }
      return false;
    }
    case Part::field:
      s.list_focus = false;
      // The hit gives a column in the visible part of the field, so the scrolled-off characters
      // are added. A click beyond the text puts the caret at its end.
      s.caret = std::min(s.field_left + static_cast<size_t>(hit.index), s.field.size());
      return false;
    case Part::scroll_up: scroll(s, -1); break;
    case Part::scroll_down: scroll(s, 1); break;
    case Part::page_up: scroll(s, -selector::list_rows); break;
    case Part::page_down: scroll(s, selector::list_rows); break;
    // These only go down here; release does their work.
    case Part::ok: case Part::cancel: case Part::hidden: s.pressed_button = hit.index; return false;
    case Part::none: return false;
  }
  // Only the scrolling parts get here. The first repeat waits 6 ticks, the later ones 2, so a
  // short click moves once.
  m.repeat_at = now + repeat_ticks * 3;
  return false;
}

// The left button came up over `hit`.
bool release(State& s, const Hit& hit, std::string& result) {
  const int pressed = s.pressed_button;
  // Cleared before anything else, so the button comes up even when the mouse was let go elsewhere
  // and nothing is done.
  s.pressed_button = -1;
  if (pressed < 0 || hit.index != pressed) return false;
  switch (hit.part) {
    case Part::ok: return s.list_focus ? activate(s, result) : accept_field(s, result);
    case Part::cancel: result.clear(); return true;
    case Part::hidden: s.hidden = !s.hidden; reload(s); return false;
    default: return false;
  }
}

// A button held on a scroll arrow or the trough goes on scrolling.
void hold(State& s, Mouse& m) {
  const int64_t now = timer_ticks();
  if (now < m.repeat_at) return;
  // Counted from now rather than from the missed time, so a slow pass is not followed by a burst
  // of scrolling.
  m.repeat_at = now + repeat_ticks;
  switch (m.held.part) {
    case Part::scroll_up: scroll(s, -1); break;
    case Part::scroll_down: scroll(s, 1); break;
    case Part::page_up: scroll(s, -selector::list_rows); break;
    case Part::page_down: scroll(s, selector::list_rows); break;
    default: break;
  }
}

void start(State& s, std::string_view title, std::string_view mask, std::string_view default_name) {
  s.title = title;
  const std::string m(mask);
  const size_t slash = m.rfind('/');
  std::string dir = slash == std::string::npos ? "" : m.substr(0, slash + 1);
  s.pattern = slash == std::string::npos ? m : m.substr(slash + 1);
  const std::string base = current_directory();
  dir = dir.empty() ? base : normalise_path(dir, base);
  if (dir.back() != '/') dir += '/';
  set_field(s, std::string(default_name));
  if (!open_directory(s, dir, s.field)) {
    // An unreadable directory still opens the dialog, with the message showing and ".." as a way
    // out unless it is the root.
    s.dir = dir;
    s.entries.clear();
    if (dir != "/") s.entries.push_back({"..", true});
  }
}

}  // namespace

std::string file_selector(std::string_view title, std::string_view mask, std::string_view default_name) {
  State s;
  start(s, title, mask, default_name);

  const SavedDrawingState saved_drawing;
  const std::string backdrop =
      save_rect(selector::box_x1, selector::box_y1, selector::box_x2, selector::box_y2);
  selector::draw(s);

  Mouse m;
  m.released_once = !(mouse_state().buttons & 1);
  std::string result;
  bool done = false;
  while (!done) {
    bool changed = false;
    // A waiting key is handled before the mouse is read, one per pass.
    if (int key = read_key_nowait()) {
      done = take_key(s, key, result);
      changed = true;
    } else {
      const MouseReading r = read_mouse();
      const Hit hit = selector::hit_test(s, r.x, r.y);
      if (r.buttons & 1) {
        if (!m.released_once) continue;
        if (!m.holding) {
          m.holding = true;
          m.held = hit;
          done = press(s, m, hit, result);
          changed = true;
        } else {
          const int top = s.top;
          hold(s, m);
          // At either end of the list the view cannot move, so holding an arrow there causes no
          // redraw.
          changed = s.top != top;
        }
      } else {
        if (m.holding) {
          done = release(s, hit, result);
          changed = true;
        }
        m.holding = false;
        m.released_once = true;
      }
    }
    // No redraw once done, since the saved screen is about to cover the box.
    if (changed && !done) selector::draw(s);
  }

  restore_rect(selector::box_x1, selector::box_y1, backdrop);
  log_event("file_selector",
            {{"title", title}, {"mask", mask}, {"default", default_name}, {"result", result}});
  return result;
}

}  // namespace vellux::platform
