/*
 * Turns titles and copied text from code page 437 into UTF-8 for the host, and pasted UTF-8 into
 * key codes for the editor. The last title is remembered so that a repeat costs nothing until
 * reset_desktop forgets it.
 */
#include "platform/desktop.hh"

#include "platform/codepage.hh"
#include "platform/host.hh"
#include "platform/keys.hh"

namespace vellux::platform {

namespace {
std::string last_title;
bool title_sent = false;
}  // namespace

void set_title(const std::string& title) {
  // The flag lets an empty first title through, which would otherwise equal the initial
  // last_title.
  if (title_sent && title == last_title) return;
  last_title = title;
  title_sent = true;
  const std::string utf8 = cp437_to_utf8(title);
  if (has_host()) host().set_title(utf8);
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
      // CR LF counts as one line end, so it gives one Enter.
      if (at < utf8.size() && utf8[at] == '\n') ++at;
      keys.push_back(keycode::enter);
    } else if (c == U'\n') {
      keys.push_back(keycode::enter);
    } else if (c == U'\t') {
      keys.push_back(keycode::tab);
    } else {
      int code = c < 32 || c == 127 ? -1 : unicode_to_cp437(c);
      // Catches both -1, no code, and the control glyphs, whose codes below 32 would act as
      // control keys.
      if (code < 32) {
        ++skipped;
        continue;
      }
      keys.push_back(bios_code_for_char(static_cast<unsigned char>(code)));
    }
  }
  return keys;
}

void reset_desktop() {
  last_title.clear();
  title_sent = false;
}

}  // namespace vellux::platform
