#include <algorithm>
#include <string>

#include "edit/rows.hh"
#include "platform/host.hh"
#include "platform/pointer.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "search/replace.hh"
#include "search/scan.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "text/fold.hh"

namespace vellux {

namespace {

constexpr int32_t string_limit = 44;  // characters of the search and replacement fields
constexpr int32_t found_row = 15;     // the found line stands on the window's 13th row

// The redraws a DrawnWhenShown has held back: the window as find_next draws
// it, and the cursor line as replace_match draws it after that.
enum class Held { nothing, window, window_and_line };
int drawn_when_shown = 0;
Held held = Held::nothing;

RunSearch run_search;  // keeps its line tables from one Find step to the next

bool hold_drawing() { return drawn_when_shown > 0 && !platform::present_due(); }

// Draws what was held back. The full redraw and the cursor line drawn from
// the present state give the very pixels the held-back steps would have left:
// the full redraw covers every row, and only the cursor line changed since.
void draw_held() {
  if (held == Held::nothing) return;
  const Held what = held;
  held = Held::nothing;
  redraw_window();
  if (what == Held::window_and_line) {
    redraw_cursor_line();
    show_cursor();
  }
}

void not_found_alert() {
  draw_held();
  show_alert(Sound::bell, 1, "||String not found! |Matches: " + std::to_string(match_count), 1, "_Abort");
}

// The cursor on an occurrence a step found, the found line on the window's
// 13th row (or the text from its first line).
void put_cursor(int line, size_t at) {
  cur_col = static_cast<int32_t>(at) + 1;
  cur_line = line;
  cur_row = std::clamp(found_row, window_first_row, window_last_row);
  cur_row = std::min(cur_row, cur_line + 2);
}

// A successful search step: counted, the cursor there, the window redrawn.
void show_found(int line, size_t at) {
  ++match_count;
  put_cursor(line, at);
  if (hold_drawing()) {
    held = Held::window;
  } else {
    held = Held::nothing;
    redraw_window();
    if (drawn_when_shown > 0) platform::present_if_due();
  }
}

bool line_length_question() {
  draw_held();
  show_alert(Sound::bell, 2, "||CHR$ from line end | will be lost!", 2, "_OK!|_Abort");
  return alert_choice == 1;
}

// Replace All's steps as find_next and replace_match take them. The clock is
// looked at every few lines only: a frame falls due rarely, and looking
// costs more than replacing.
class EditorSteps final : public ReplaceSteps {
 public:
  bool one_by_one() override {
    if (++lines_ < clock_lines) return false;
    lines_ = 0;
    return platform::present_due();
  }
  void found(int line, size_t at) override { show_found(line, at); }
  bool cut() override {
    platform::set_pointer_shape(platform::pointer_arrow);
    const bool ok = line_length_question();
    platform::set_pointer_shape(platform::pointer_busy);
    return ok;
  }
  void replaced(int /*line*/, size_t next, bool changed) override {
    if (!changed) return;  // the occurrence stays and so does the cursor
    cur_col = static_cast<int32_t>(next);
    if (held != Held::nothing) {
      held = Held::window_and_line;
      return;
    }
    redraw_cursor_line();
    show_cursor();
  }
  void replaced_unseen(int line, int count, size_t at, size_t next) override {
    match_count += count;
    put_cursor(line, at);
    cur_col = static_cast<int32_t>(next);
    held = Held::window_and_line;
  }

 private:
  static constexpr int clock_lines = 64;
  int lines_ = clock_lines;  // the first line looks
};

}  // namespace

DrawnWhenShown::DrawnWhenShown() { ++drawn_when_shown; }

DrawnWhenShown::~DrawnWhenShown() {
  if (--drawn_when_shown == 0) draw_held();
}

void ask_find_text() {
  show_alert(Sound::attention, 2, "||Case sensitive? ", 2, "_Yes|_No");
  case_sensitive = alert_choice == 1;
  find_text = input_line("Find: ", find_text, string_limit);
}

void find_next() {
  if (find_text.empty()) {
    match_found = false;
    sound_bell();
    return;
  }
  match_found = true;
  platform::set_pointer_shape(platform::pointer_busy);
  if (!case_sensitive) find_text = upper_fold(find_text);
  const LineScanner scanner(find_text, !case_sensitive);
  // On the cursor line the search starts at the character after the cursor.
  LineHit hit{};
  const bool found = run_search.find(text_lines, scanner, cur_line, static_cast<size_t>(std::max(cur_col, 0)),
                                     lines_used, hit);
  platform::set_pointer_shape(platform::pointer_arrow);

  if (!found) {
    match_found = false;
    not_found_alert();
    match_count = 0;
    return;
  }
  show_found(hit.line, hit.at);
}

void replace_match() {
  if (!match_found) return;
  // The first cur_col - 1 characters, the replacement, and the line after the
  // occurrence (nothing is removed for an empty search string), built in a
  // buffer kept from one step to the next.
  static std::string changed;
  if (!replaced_line(text_lines.view(cur_line), static_cast<size_t>(cur_col - 1), find_text.size(), replace_text,
                     changed)) {
    if (!line_length_question()) return;  // the occurrence stays and so does the cursor
    changed.resize(text_columns);
  }
  text_lines.set(cur_line, changed);
  cur_col += static_cast<int32_t>(replace_text.size());
  if (held != Held::nothing) {
    cur_col = std::min(cur_col, static_cast<int32_t>(text_columns));  // as show_cursor holds it
    held = Held::window_and_line;
    return;
  }
  redraw_cursor_line();
  show_cursor();
}

// In one pass of the run scan, the busy pointer shown throughout but for the
// questions.
void replace_all() {
  if (find_text.empty()) {  // the first find_next would fail so
    match_found = false;
    sound_bell();
    return;
  }
  DrawnWhenShown drawing;
  platform::set_pointer_shape(platform::pointer_busy);
  if (!case_sensitive) find_text = upper_fold(find_text);
  const LineScanner scanner(find_text, !case_sensitive);
  EditorSteps steps;
  replace_all_in(text_lines, run_search, scanner, replace_text, cur_line, static_cast<size_t>(std::max(cur_col, 0)),
                 lines_used, steps);
  platform::set_pointer_shape(platform::pointer_arrow);
  match_found = false;
  not_found_alert();
  match_count = 0;
}

void find_command() {
  if (lines_used <= 1) {
    show_alert(Sound::bell, 1, "||Nothing to Find!", 1, "_Abort");
    return;
  }
  ask_find_text();
  find_next();
}

void replace_command() {
  if (lines_used <= 1) {
    show_alert(Sound::bell, 1, "||Nothing to Find/Replace!", 1, "_Abort");
    return;
  }
  ask_find_text();
  replace_text = input_line("Replace: ", replace_text, string_limit);
  if (find_text.empty()) {
    // The replacement goes in at the cursor, without a question or a count.
    match_found = true;
    replace_match();
    return;
  }
  show_alert(Sound::attention, 2, "||Replace All or Next?    ", 1, "_All|_Next|_Cancel");
  if (alert_choice == 1) {
    replace_all();
  } else if (alert_choice == 2) {
    find_next();
    replace_match();
  }
}

}  // namespace vellux
