/*
 * Draws the right end of the menu bar, where the cursor position and a live clock share one
 * 26-character strip starting at x 432. Drawing the position also refreshes the desktop title, so
 * a changed file name or form shows at the next status draw. The clock takes over the strip while
 * a mouse button is down, then has the position drawn again. Both build their strip text in the
 * shared scratch_text, overwriting what it held.
 */
#include "screen/status.hh"

#include <string>

#include "platform/clock.hh"
#include "platform/desktop.hh"
#include "platform/dos.hh"
#include "platform/input.hh"
#include "platform/pointer.hh"
#include "platform/screen.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "text/document.hh"
#include "text/form.hh"
#include "text/program.hh"

namespace vellux {

void draw_status_line() {
  scratch_text = text_mode ? "Page:     Line:    Col:   " : "      Line:        Col:   ";
  platform::set_font_height(16);
  platform::set_colours(colour_red, colour_blue);
  platform::draw_text(432, 18, scratch_text);
  platform::set_foreground(colour_white);
  if (text_mode) {
    const int32_t length = text_length < 1 ? 1 : text_length;
    platform::draw_text(476, 18, std::to_string((cur_line - 1) / length + 1));
    platform::draw_text(556, 18, std::to_string((cur_line - 1) % length + 1));
  } else {
    platform::draw_text(524, 18, std::to_string(cur_line));
  }
  platform::draw_text(620, 18, std::to_string(cur_col));
  show_title();
}

void show_title() {
  // The desktop's title names the file once one is loaded or saved, and the
  // form the text is written in.
  platform::set_title(file_name.empty() ? title_text
                                        : title_text + " - " + file_name + " (" + form_text(text_form) + ")");
}

namespace {

// Keeps only the last two digits: 5 gives "05", 123 gives "23".
std::string two_digits(int n) {
  return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

std::string clock_text(const platform::DateTime& now, const std::string& date) {
  std::string text = two_digits(now.hour) + ":" + two_digits(now.minute) + ":" + two_digits(now.second);
  text += "   " + date;
  // Time and gap take 11 characters and a date such as "Sat, Dec 21/02" 14, so one space is added;
  // a longer date would be cut.
  text.resize(26, ' ');
  return text;
}

void show_clock() {
  platform::hide_pointer();
  scratch_text = std::string(26, ' ');
  platform::set_font_height(16);
  platform::set_colours(colour_white, colour_blue);
  // The time is read afresh at every turn, so the seconds run while the
  // button is held; the date stays the one of start-up.
  do {
    scratch_text = clock_text(platform::date_time_now(), date_text);
    // Drawn before the button is tested, so the clock appears at least once.
    platform::draw_text(432, 18, scratch_text);
  } while (platform::read_mouse().buttons);
  platform::show_pointer();
  draw_status_line();
}

std::string make_date_text() {
  const platform::DateTime t = platform::date_time_now();
  static const char days[] = "SunMonTueWedThuFriSat";
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // Names are three letters each and weekday counts from 0 for Sunday, so 5 starts at offset 15,
  // "Fri"; months count from 1.
  std::string text(days + t.weekday * 3, 3);
  text += ", ";
  text.append(months + (t.month - 1) * 3, 3);
  text += " " + std::to_string(t.day) + "/";
  const int yy = t.year % 100;
  text += static_cast<char>('0' + yy / 10);
  text += static_cast<char>('0' + yy % 10);
  return text;
}

std::string current_directory_text() { return platform::current_directory(); }

}  // namespace vellux
