/*
 * Runs a one-line text entry inside a raised panel. Each key read goes through edit_field, which
 * changes nothing but the InputField it is given; the caller's loop redraws the field after an
 * edit, rings the bell on a refusal and ends on acceptance. The screen under the panel lives in
 * the shared panel_backdrop from opening to closing, so one panel can be open at a time.
 */
#include <algorithm>

#include "platform/console.hh"
#include "platform/input.hh"
#include "platform/keys.hh"
#include "platform/screen.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"

namespace vellux {

FieldKey edit_field(InputField& field, int key_code, int32_t limit, bool insert_lock) {
  std::string& text = field.text;
  const int size = static_cast<int>(text.size());
  int& cursor = field.cursor;
  // erase and insert throw for a position past the end, so a cursor set out of range by a caller
  // is pulled back to 0..size first.
  cursor = std::clamp(cursor, 0, size);
  // A zero low byte marks an extended key, which is told apart by its whole code; otherwise the
  // low byte is the character.
  const int ascii = key_code & 255;
  if (ascii == 0) {
    switch (key_code) {
      case platform::keycode::del:
        if (cursor < size) text.erase(static_cast<size_t>(cursor), 1);
        break;
      case platform::keycode::left: cursor = std::max(cursor - 1, 0); break;
      case platform::keycode::right: cursor = std::min(cursor + 1, size); break;
      case platform::keycode::home:
      case platform::keycode::up: cursor = 0; break;
      case platform::keycode::end:
      case platform::keycode::down: cursor = size; break;
      default: break;  // other extended keys, Ins among them
    }
    return FieldKey::edited;
  }
  if (ascii == 13 || ascii == 10) return FieldKey::accepted;
  // Esc empties the field but does not leave it: Enter is still needed, and then returns an empty
  // text.
  if (ascii == 27) {
    text.clear();
    cursor = 0;
  } else if (ascii == 8) {
    if (cursor > 0) text.erase(static_cast<size_t>(--cursor), 1);
  } else if (ascii >= 32) {
    const char c = static_cast<char>(ascii);
    if (insert_lock) {
      // Replacing: past the end the character is appended while there is room.
      if (cursor < size) {
        text[static_cast<size_t>(cursor++)] = c;
      } else if (size < limit) {
        text += c;
        ++cursor;
      }
    } else {
      // A full field refuses the character and stays unchanged. With the lock on, a character
      // typed at the end of a full field is dropped without the bell.
      if (size >= limit) return FieldKey::refused;
      text.insert(static_cast<size_t>(cursor++), 1, c);
    }
  }
  return FieldKey::edited;
}

namespace {

// The field on text row 3 from `column`: the text in yellow on red and the
// cell under the cursor in red on yellow; every cell up to one past the limit
// is drawn, so a cell freed by a deletion is blanked.
void draw_field(const InputField& field, int column, int32_t limit, bool with_cursor) {
  const int y = 3 * 16 - 1;
  for (int i = 0; i <= limit && column + i <= platform::console_columns; ++i) {
    const bool under_cursor = with_cursor && i == field.cursor;
    platform::set_colours(under_cursor ? colour_red : colour_yellow, under_cursor ? colour_yellow : colour_red);
    const char c = i < static_cast<int>(field.text.size()) ? field.text[static_cast<size_t>(i)] : ' ';
    platform::draw_text((column + i - 1) * 8, y, std::string_view(&c, 1));
  }
  platform::set_colours(colour_yellow, colour_red);
}

}  // namespace

std::string input_line(std::string_view prompt, std::string_view initial, int32_t limit) {
  limit = std::max(limit, 0);
  // Two spare cells each side of the prompt and field set the width: a prompt of 10 with a limit
  // of 6 gives w = 20, the panel from x = 232 to 392 and the prompt from column 31, which is x =
  // 240.
  const int w = static_cast<int>(prompt.size()) + limit + 4;
  return input_line_at(prompt, initial, limit, 312 - 4 * w, 312 + 4 * w, 41 - w / 2);
}

std::string input_line_at(std::string_view prompt, std::string_view initial, int32_t limit, int x1, int x2,
                          int column) {
  // The limit is cast to size_t below, where a negative one would become huge and let the whole
  // initial text in.
  limit = std::max(limit, 0);
  attention_signal();
  open_panel(x1, 20, x2, 54, colour_red);
  platform::set_colours(colour_yellow, colour_red);
  platform::console_locate(3, column);
  platform::console_write(prompt);
  const int field_column = column + static_cast<int>(prompt.size());

  InputField field{std::string(initial.substr(0, static_cast<size_t>(limit))), 0};
  draw_field(field, field_column, limit, true);
  for (;;) {
    const FieldKey result = edit_field(field, platform::read_key(), limit, platform::insert_lock());
    if (result == FieldKey::accepted) break;
    if (result == FieldKey::refused) platform::console_write("\a");
    draw_field(field, field_column, limit, true);
  }
  draw_field(field, field_column, limit, false);
  // The corner must be the one draw_raised_frame saved from, 4 pixels up and left of the panel,
  // hence 16 for a top of 20.
  platform::restore_rect(x1 - 4, 16, panel_backdrop);
  panel_backdrop.clear();
  return field.text;
}

}  // namespace vellux
