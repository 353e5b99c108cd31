/*
 * Builds the window title from the last title and a temporary print announcement, and converts
 * text going to and coming from the desktop. set_title and announce_printed change the shared
 * state and both send through send_title. The announcement goes away only when expire_announcement
 * is called after its time, so that call has to be made regularly.
 */
#include "platform/desktop.hh"

#include "platform/codepage.hh"
#include "platform/host.hh"
#include "platform/keys.hh"
#include "platform/notification.hh"

namespace vellux::platform {

namespace {
std::string last_title;
// Tells "nothing sent yet" from an empty title, so a first empty title still goes out.
bool title_sent = false;
std::string announcement;  // UTF-8, shown before the title while it lasts
int64_t announced_at = 0;  // timer ticks
constexpr int64_t announcement_ticks = 91;  // 5 seconds

void send_title() {
  if (!has_host()) return;
  std::string utf8 = cp437_to_utf8(last_title);
  if (!announcement.empty()) utf8 = utf8.empty() ? announcement : announcement + " - " + utf8;
  host().set_title(utf8);
}

// A path's bytes as UTF-8: as they are when they are UTF-8, else read as
// code page 437.
std::string path_as_utf8(const std::string& path) {
  // Decoding and encoding again gives the same bytes only if nothing was malformed or overlong; a
  // lone E9 would come back as EF BF BD.
  std::string again;
  for (size_t at = 0; at < path.size();) append_utf8(again, next_utf8(path, at));
  return again == path ? path : cp437_to_utf8(path);
}
}  // namespace

void set_title(const std::string& title) {
  if (title_sent && title == last_title) return;
  last_title = title;
  title_sent = true;
  send_title();
}

void announce_printed(const std::string& pdf_path) {
  if (!has_host()) return;
  // A second announcement replaces the first and starts the time again.
  announcement = "Printed to " + path_as_utf8(pdf_path);
  announced_at = host().ticks();
  send_title();
  if (host().on_desktop()) notify_desktop(announcement);
}

void expire_announcement() {
  if (announcement.empty() || !has_host()) return;
  const int64_t now = host().ticks();
  // The clock goes back to 0 at midnight.
  if (now >= announced_at && now - announced_at < announcement_ticks) return;
  // Cleared before sending, so that send_title composes the plain title.
  announcement.clear();
  send_title();
  reap_notifications();
}

bool has_clipboard() { return has_host() && host().has_clipboard(); }

void set_clipboard_text(const std::string& text) {
  if (has_clipboard()) host().set_clipboard(cp437_to_utf8(text));
}

std::vector<int> keys_for_pasted_text(const std::string& utf8, int& skipped) {
  std::vector<int> keys;
  skipped = 0;
  size_t at = 0;
  while (at < utf8.size()) {
    char32_t c = next_utf8(utf8, at);
    if (c == U'\r') {
      // CR LF is one line end: "a\r\nb" gives three keys, not four.
      if (at < utf8.size() && utf8[at] == '\n') ++at;
      keys.push_back(keycode::enter);
    } else if (c == U'\n') {
      keys.push_back(keycode::enter);
    } else if (c == U'\t') {
      keys.push_back(keycode::tab);
    } else {
      int code = c < 32 || c == 127 ? -1 : unicode_to_cp437(c);
      // Catches -1 and also the picture codes 1 to 31, which would otherwise be typed as control
      // characters: U+2665 is counted as skipped.
      if (code < 32) {
        ++skipped;
        continue;
      }
      keys.push_back(bios_code_for_char(static_cast<unsigned char>(code)));
    }
  }
  return keys;
}

// `announced_at` may stay, since it is read only while there is an announcement.
void reset_desktop() {
  last_title.clear();
  title_sent = false;
  announcement.clear();
}

}  // namespace vellux::platform
