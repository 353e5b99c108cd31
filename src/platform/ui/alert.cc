/*
 * Puts a message box on the screen and blocks until one of its buttons is chosen. alert_box splits
 * the text and button list at "|", computes one layout, saves the pixels under the box, draws,
 * waits for keys or mouse, then puts the pixels back and logs the choice. The layout's rectangles
 * and the parsed buttons run in parallel by index, and drawing and hit testing share those
 * rectangles, so both must come from the same parse. Indexes count from 0 inside; button numbers
 * passed in and returned count from 1, leaving 0 for "none".
 */
#include "platform/ui/alert.hh"

#include <algorithm>
#include <cctype>

#include "platform/input.hh"
#include "platform/keys.hh"
#include "platform/log.hh"
#include "platform/screen.hh"
#include "platform/ui/frame.hh"
#include "platform/ui/ui_colours.hh"

namespace vellux::platform {

// An empty part is kept: "a||b" gives "a", "" and "b", and empty text gives one empty line. The
// result therefore holds at least one entry, which the gap count in lay_out_alert relies on.
std::vector<std::string> split_alert_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    lines.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return lines;
}

std::vector<AlertButton> parse_alert_buttons(std::string_view buttons) {
  std::vector<AlertButton> out;
  for (std::string& raw : split_alert_lines(buttons)) {
    std::string_view s = raw;
    if (s.substr(0, 3) == "/w ") s.remove_prefix(3);  // a width hint, never shown
    AlertButton b{"", 0, -1};
    for (size_t i = 0; i < s.size(); ++i) {
      // Only the first "_" with a character after it marks the key; a later or trailing one stays
      // in the label. "Save _As" gives the label "Save As", hot_key 'A' and hot_position 5: the
      // label's size before the letter is added, which the next pass does.
      if (s[i] == '_' && i + 1 < s.size() && b.hot_position < 0) {
        b.hot_position = static_cast<int>(b.label.size());
        // Through unsigned char, codes of 128 and more stay positive and can equal the low byte of
        // a key.
        b.hot_key = static_cast<unsigned char>(s[i + 1]);
        continue;
      }
      b.label += s[i];
    }
    out.push_back(b);
  }
  return out;
}

namespace {

// A raised edge; a pressed button's is sunken.
void raised(const Rect& b, bool pressed) {
  // Pressing swaps the two edge colours, so drawing again with the other flag turns the look back
  // without a repaint of the face.
  const UiColour edge = ui_colour_table[ui_edges];
  if (pressed)
    draw_bevel(b, edge.bg, edge.fg);
  else
    draw_bevel(b, edge.fg, edge.bg);
}

void draw_icon(int icon, int x, int y, int colour) {
  const WidgetDrawing recorded;
  record_widget({x, y, x + 32, y + 32}, WidgetRole::icon, colour, ui_colour_table[ui_alert].bg, icon);
  set_foreground(colour);
  set_font_height(16);
  if (icon == 1) {  // a warning triangle with "!"
    draw_line(x + 16, y, x, y + 30);
    draw_line(x + 16, y, x + 32, y + 30);
    draw_line(x, y + 30, x + 32, y + 30);
    draw_line(x + 16, y + 1, x + 1, y + 30);
    draw_line(x + 16, y + 1, x + 31, y + 30);
    fill_rect(x + 15, y + 10, x + 17, y + 21);
    fill_rect(x + 15, y + 25, x + 17, y + 27);
  } else if (icon == 2) {  // a speech box with "?"
    const Rect speech = {x, y, x + 32, y + 24};
    draw_outline(speech, colour);
    draw_outline(speech.inset(1), colour);
    draw_line(x + 8, y + 24, x + 8, y + 31);
    draw_line(x + 8, y + 31, x + 15, y + 24);
    set_background(ui_colour_table[ui_alert].bg);
    draw_text(x + 12, y + 20, "?");
  } else {  // a stop sign
    const int px[9] = {10, 22, 32, 32, 22, 10, 0, 0, 10};
    const int py[9] = {0, 0, 10, 22, 32, 32, 22, 10, 0};
    for (int i = 0; i < 8; ++i) draw_line(x + px[i], y + py[i], x + px[i + 1], y + py[i + 1]);
    // Fills the octagon row by row, narrowing towards top and bottom: row 2 has inset 8 and runs
    // from x + 10 to x + 22, rows 10 to 22 run the full x + 2 to x + 30. The "!" is then cut out
    // in the box's background colour.
    for (int yy = 2; yy <= 30; ++yy) {
      int inset = yy < 10 ? 10 - yy : yy > 22 ? yy - 22 : 0;
      draw_line(x + 2 + inset, y + yy, x + 30 - inset, y + yy);
    }
    set_foreground(ui_colour_table[ui_alert].bg);
    fill_rect(x + 15, y + 7, x + 17, y + 20);
    fill_rect(x + 15, y + 24, x + 17, y + 26);
  }
}

int button_at(const std::vector<Rect>& boxes, int x, int y) {
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i].contains(x, y)) return static_cast<int>(i);
  return -1;
}

// Where the box and its buttons go: sized to the longest line and to the row
// of buttons, centred on the screen.
struct AlertLayout {
  // Corners are inclusive: x2 is x1 + width - 1.
  Rect box;
  std::vector<Rect> buttons;
};

AlertLayout lay_out_alert(const std::vector<std::string>& lines, const std::vector<AlertButton>& parsed) {
  const int count = static_cast<int>(parsed.size());
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  int buttons_width = 0;
  for (const AlertButton& b : parsed) buttons_width += static_cast<int>(b.label.size()) * 8 + 24;
  buttons_width += (count - 1) * 12;

  // At least 34, so that a single line of text still leaves room for the icon, which reaches 32
  // pixels below its top.
  const int text_height = std::max(static_cast<int>(lines.size()) * 16, 34);
  // Takes the wider of text and button row. One line of 20 characters needs 56 + 160 + 16 = 232;
  // "OK" and "Cancel" need 40 + 72 + 12 = 124, plus 32 for margins, so the box is 232 wide.
  int width = std::max(56 + static_cast<int>(longest) * 8 + 16, buttons_width + 32);
  width = std::min(width, screen_width - 16);
  const int height = 16 + text_height + 14 + 24 + 14;
  AlertLayout layout;
  Rect& box = layout.box;
  box = {(screen_width - width) / 2, (screen_height - height) / 2, 0, 0};
  box.x2 = box.x1 + width - 1;
  box.y2 = box.y1 + height - 1;

  int bx = box.x1 + (width - buttons_width) / 2;
  // The 24 rows of a button end 14 pixels above the bottom edge, matching the last two terms of
  // the height.
  const int by = box.y2 - 14 - 23;
  for (const AlertButton& b : parsed) {
    const int w = static_cast<int>(b.label.size()) * 8 + 24;
    layout.buttons.push_back({bx, by, bx + w - 1, by + 23});
    bx += w + 12;
  }
  return layout;
}

void draw_alert(const AlertLayout& layout, int icon, const std::vector<std::string>& lines,
                const std::vector<AlertButton>& parsed, int default_button) {
  const Rect& box = layout.box;
  const UiColour colours = ui_colour_table[ui_alert];
  fill_box(box, colours.bg);
  raised(box, false);
  raised(box.inset(1), false);
  draw_icon(icon, box.x1 + 14, box.y1 + 16, colours.fg);

  set_colours(colours.fg, colours.bg);
  for (size_t i = 0; i < lines.size(); ++i)
    draw_text(box.x1 + 60, box.y1 + 16 + static_cast<int>(i) * 16 + 15, lines[i]);

  for (size_t i = 0; i < parsed.size(); ++i) {
    const AlertButton& b = parsed[i];
    const Rect& bb = layout.buttons[i];
    raised(bb, false);
    const bool is_default = static_cast<int>(i) + 1 == default_button;
    // Two pixels outside the button, which fits in the 12 pixel gap to its neighbour.
    if (is_default) draw_outline(bb.inset(-2), colours.fg);
    record_widget(bb, is_default ? WidgetRole::default_button : WidgetRole::button, colours.fg, colours.bg);
    set_colours(colours.fg, colours.bg);
    draw_text(bb.x1 + 12, bb.y1 + 19, b.label);
    if (b.hot_position >= 0) {
      set_foreground(colours.fg);
      // Characters are 8 pixels wide, so hot_position 5 underlines the cell starting 40 pixels
      // into the label.
      int ux = bb.x1 + 12 + b.hot_position * 8;
      draw_line(ux, bb.y1 + 20, ux + 7, bb.y1 + 20);
    }
  }
}

// Waits for a choice: Enter takes the default button, Esc the only one, a
// hot key its button, a click a button pressed and let go over it. A button
// already held when the box opens counts only once it has been let go.
int choose_alert_button(const std::vector<Rect>& boxes, const std::vector<AlertButton>& parsed,
                        int default_button) {
  const int count = static_cast<int>(parsed.size());
  int choice = 0;
  int pressed = -1;
  bool released_once = !(mouse_state().buttons & 1);
  while (!choice) {
    // Waiting keys are used up before the mouse is read. Enter without a default button, or Esc
    // with several buttons, is dropped.
    if (int key = read_key_nowait()) {
      int ascii = key & 255;
      if ((ascii == 13 || ascii == 10) && default_button > 0) {
        choice = default_button;
      } else if (key == keycode::esc && count == 1) {
        choice = 1;
      } else if (ascii >= 32) {
        // Case is ignored only below 128; higher codes must match exactly. If two buttons share a
        // key, the first wins.
        auto fold = [](int c) { return c < 128 ? std::tolower(c) : c; };
        for (int i = 0; i < count && !choice; ++i)
          if (parsed[i].hot_key && fold(parsed[i].hot_key) == fold(ascii)) choice = i + 1;
      }
      continue;
    }
    MouseReading m = read_mouse();
    if (m.buttons & 1) {
      // While no button is pressed this is tried at each reading, so a press begun beside the
      // buttons takes the first one the pointer reaches. That one then stays pressed until
      // release, and letting go elsewhere cancels it.
      if (released_once && pressed < 0) {
        pressed = button_at(boxes, m.x, m.y);
        if (pressed >= 0) raised(boxes[pressed], true);
      }
    } else {
      if (pressed >= 0) {
        raised(boxes[pressed], false);
        if (button_at(boxes, m.x, m.y) == pressed) choice = pressed + 1;
      }
      pressed = -1;
      released_once = true;
    }
  }
  return choice;
}

}  // namespace

int alert_box(int icon, std::string_view text, int default_button, std::string_view buttons) {
  const std::vector<std::string> lines = split_alert_lines(text);
  const std::vector<AlertButton> parsed = parse_alert_buttons(buttons);
  // Keeps the default within the buttons there are: 5 with two buttons becomes 2, and a negative
  // number becomes 0, no default.
  default_button = std::clamp(default_button, 0, static_cast<int>(parsed.size()));
  const AlertLayout layout = lay_out_alert(lines, parsed);

  const SavedDrawingState saved_drawing;
  // Must come before draw_alert, or the box itself would be put back.
  const std::string backdrop = save_rect(layout.box.x1, layout.box.y1, layout.box.x2, layout.box.y2);
  draw_alert(layout, icon, lines, parsed, default_button);
  const int choice = choose_alert_button(layout.buttons, parsed, default_button);
  restore_rect(layout.box.x1, layout.box.y1, backdrop);

  log_event("alert", {{"icon", icon},
                      {"text", text},
                      {"buttons", buttons},
                      {"default", default_button},
                      {"choice", choice}});
  return choice;
}

}  // namespace vellux::platform
