/*
 * Turns the dialog's State into pixels and mouse positions back into parts of the dialog. Both
 * directions use the same layout constants, button table and thumb calculation, so a change of
 * geometry there moves the picture and its click areas together. draw sets the write mode, weight
 * and font height that its helpers rely on, then paints from the box inwards. It repaints the
 * whole dialog, and while doing so draw_field may scroll the name field by changing field_left.
 */
#include "platform/ui/file_selector_view.hh"

#include <algorithm>

#include "platform/screen.hh"
#include "platform/ui/frame.hh"
#include "platform/ui/ui_colours.hh"

namespace vellux::platform::selector {

namespace {

// Both x edges belong to the button. Its place in the table matters too: pressed_button and the
// labels use the same index, and index 0 gets the default's second outline.
struct Button {
  int x1, x2;
  Part part;
};
// The dialog, the name field, the list and its scroll bar, each with its edges.
constexpr Rect box = {box_x1, box_y1, box_x2, box_y2};
constexpr Rect field = {field_x1, field_y1, field_x2, field_y2};
constexpr Rect list = {list_x1, list_y1, list_x2, list_y2};
constexpr Rect bar = {bar_x1, list_y1, bar_x2, list_y2};

constexpr Button buttons[button_count] = {
    {168, 247, Part::ok}, {264, 343, Part::cancel}, {360, 471, Part::hidden}};

// A text cut to `columns` characters; a cut text shows "»" at its end, a
// path cut at its front shows "..." there.
std::string fitted(const std::string& text, size_t columns) {
  // The mark takes one of the columns, so 60 characters in 56 columns become 55 and the mark;
  // columns must be at least 1.
  if (text.size() <= columns) return text;
  return text.substr(0, columns - 1) + "\xaf";
}
std::string fitted_front(const std::string& text, size_t columns) {
  // The dots take three columns: at 45 the last 42 characters stay. columns must be at least 3.
  if (text.size() <= columns) return text;
  return "..." + text.substr(text.size() - (columns - 3));
}

constexpr int trough_y1 = list_y1 + arrow_height + 2, trough_y2 = list_y2 - arrow_height - 2;

// The thumb of the scroll bar; false when the list fits without scrolling.
bool thumb(const State& s, int& y1, int& y2) {
  const int n = static_cast<int>(s.entries.size());
  if (n <= list_rows) return false;
  const int span = trough_y2 - trough_y1;
  // Twelve rows out of 48 entries give 155 * 12 / 48 = 38 pixels; very long lists keep a thumb of
  // 8.
  const int height = std::max(8, span * list_rows / n);
  // Needs top within 0 to n - list_rows to stay in the trough. With 48 entries, top 36 gives y1 =
  // 164 + 117 and y2 = 319, exactly the trough's end. The early return above also keeps this
  // divisor from being zero.
  y1 = trough_y1 + (span - height) * s.top / (n - list_rows);
  y2 = y1 + height;
  return true;
}

std::string shown_name(const Entry& e) { return e.name == ".." || !e.directory ? e.name : e.name + "/"; }

void draw_field(State& s, const UiColour& body, const UiColour& mark) {
  const bool focus = !s.list_focus;
  const UiColour c = focus ? mark : body;
  fill_box(field.inset(1), c.bg);
  draw_outline(field, body.fg);
  // The shown part follows the caret.
  const size_t columns = field_columns;
  // Scrolls just far enough to show the caret: with 49 columns, caret 60 and field_left 0, the
  // field moves to 12 and the caret stands in the last column, 48.
  if (s.caret < s.field_left) s.field_left = s.caret;
  if (s.caret >= s.field_left + columns) s.field_left = s.caret - columns + 1;
  set_colours(c.fg, c.bg);
  // substr throws when its start lies past the end of the text; the min rules that out.
  draw_text(field_text_x, field_baseline, s.field.substr(std::min(s.field_left, s.field.size()), columns));
  if (focus) {
    const int x = field_text_x + static_cast<int>(s.caret - s.field_left) * 8;
    fill_box({x, field_baseline + 1, x + 7, field_baseline + 2}, c.fg);
  }
}

void draw_list(const State& s, const UiColour& body, const UiColour& mark) {
  fill_box(list.inset(1), body.bg);
  draw_outline(list, body.fg);
  for (int row = 0; row < list_rows; ++row) {
    const int i = s.top + row;
    if (i >= static_cast<int>(s.entries.size())) break;
    const int y = list_text_y + row * 16;
    UiColour c = body;
    // Without the focus the selection stays visible in swapped body colours.
    if (i == s.selected) c = s.list_focus ? mark : UiColour{body.bg, body.fg};
    fill_box({list_x1 + 2, y, list_x2 - 2, y + 15}, c.bg);
    set_colours(c.fg, c.bg);
    draw_text(list_text_x, y + 15, fitted(shown_name(s.entries[static_cast<size_t>(i)]), list_columns));
  }

  // The scroll bar: two arrows and the thumb in its trough.
  draw_outline(bar, body.fg);
  fill_box(bar.inset(1), body.bg);
  draw_outline({bar_x1, list_y1, bar_x2, list_y1 + arrow_height}, body.fg);
  draw_outline({bar_x1, list_y2 - arrow_height, bar_x2, list_y2}, body.fg);
  set_colours(body.fg, body.bg);
  draw_text(bar_x1 + 5, list_y1 + 16, "\x18");
  draw_text(bar_x1 + 5, list_y2 - 2, "\x19");
  int y1, y2;
  if (thumb(s, y1, y2)) fill_box({bar_x1 + 3, y1, bar_x2 - 3, y2}, body.fg);
}

void draw_buttons(const State& s, const UiColour& body, const UiColour& mark) {
  const char* labels[button_count] = {"OK", "Cancel", s.hidden ? "[x] Hidden" : "[ ] Hidden"};
  for (int i = 0; i < button_count; ++i) {
    const Button& b = buttons[i];
    const UiColour c = s.pressed_button == i ? mark : body;
    const Rect edge = {b.x1, button_y1, b.x2, button_y2};
    fill_box(edge, c.bg);
    draw_outline(edge, body.fg);
    if (i == 0) draw_outline(edge.inset(-2), body.fg);  // the default
    record_widget(edge, i == 0 ? WidgetRole::default_button : WidgetRole::button, body.fg, c.bg);
    const std::string label = labels[i];
    set_colours(c.fg, c.bg);
    // Centres the label at 8 pixels a character: "OK" starts at 208 - 8 = 200.
    draw_text((b.x1 + b.x2 + 1) / 2 - 4 * static_cast<int>(label.size()), button_y2 - 4, label);
  }
}

}  // namespace

// Rows and columns are counted on the screen, so the caller has to add top or field_left. For
// example, y 200 gives row (200 - 146) / 16 = 3. Rows below the last entry are returned as well
// and need a check against the entries.
Hit hit_test(const State& s, int x, int y) {
  if (field.inset(1).contains(x, y))
    return {Part::field, std::max(0, (x - field_text_x) / 8)};
  if (x > list_x1 && x < list_x2 && y >= list_text_y && y < list_text_y + list_rows * 16)
    return {Part::row, (y - list_text_y) / 16};
  if (bar.contains(x, y)) {
    if (y <= list_y1 + arrow_height) return {Part::scroll_up, 0};
    if (y >= list_y2 - arrow_height) return {Part::scroll_down, 0};
    int y1, y2;
    // With no thumb there is nothing to page through, though the arrows above still answer.
    if (!thumb(s, y1, y2)) return {};
    if (y < y1) return {Part::page_up, 0};
    if (y > y2) return {Part::page_down, 0};
    return {};
  }
  if (y >= button_y1 && y <= button_y2)
    for (int i = 0; i < button_count; ++i)
      if (x >= buttons[i].x1 && x <= buttons[i].x2) return {buttons[i].part, i};
  return {};
}

void draw(State& s) {
  const UiColour body = ui_colour_table[ui_selector], mark = ui_colour_table[ui_selector_mark];
  set_write_mode(WriteMode::replace);
  set_bold(false);
  set_font_height(16);

  fill_box(box, body.bg);
  draw_outline(box, body.fg);
  draw_outline(box.inset(2), body.fg);

  fill_box({box_x1 + 3, box_y1 + 3, box_x2 - 3, title_y2}, mark.bg);
  const std::string title = fitted(s.title, 56);
  set_colours(mark.fg, mark.bg);
  draw_text(320 - 4 * static_cast<int>(title.size()), title_y2 - 3, title);

  set_colours(body.fg, body.bg);
  draw_text(label_x, dir_baseline, "Directory: " + fitted_front(s.dir, 45));
  draw_text(label_x, field_baseline, "Name:");
  draw_field(s, body, mark);
  draw_list(s, body, mark);
  if (!s.message.empty()) {
    const std::string text = fitted(s.message, 56);
    set_colours(mark.fg, mark.bg);
    draw_text(label_x, message_baseline, text);
  }
  draw_buttons(s, body, mark);
}

}  // namespace vellux::platform::selector
