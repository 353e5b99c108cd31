/*
 * Drives the editor inside the test process: text goes straight into the global line store, keys
 * go through on_key, and results come back from the log lines and the screen's pixels. The helpers
 * share the editor's global state, so each one works on what the calls before it left.
 * as_ordinary_user stands apart and runs its check in a forked child.
 */
#include "support/test_support.hh"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "core/menu.hh"
#include "core/startup.hh"
#include "platform/keys.hh"
#include "platform/screen.hh"
#include "text/buffer.hh"

namespace vellux::test {

void set_text(const std::vector<std::string>& lines) {
  // One slot more than max_lines, so that the line after a full text can still be read. The cursor
  // and the block marks stay as they were.
  text_lines.reset(max_lines + 1);
  for (size_t i = 0; i < lines.size(); ++i) text_lines.set(static_cast<int>(i) + 1, lines[i]);
  lines_used = lines.empty() ? 1 : static_cast<int32_t>(lines.size());
}

std::vector<std::string> text() {
  std::vector<std::string> out;
  for (int32_t n = 1; n <= lines_used; ++n) out.push_back(text_lines.get(n));
  return out;
}

void press(const std::string& keys) {
  size_t at = 0;
  while (at < keys.size()) {
    size_t end = keys.find(' ', at);
    if (end == std::string::npos) end = keys.size();
    std::string name = keys.substr(at, end - at);
    at = end + 1;
    // Doubled blanks between key names give empty names.
    if (name.empty()) continue;
    int code = platform::parse_key_name(name);
    if (code < 0) throw std::runtime_error("unknown key " + name);
    on_key(code);
  }
}

void type(const std::string& typed) {
  for (unsigned char c : typed) on_key(platform::bios_code_for_char(c));
}

std::vector<nlohmann::json> events(const std::string& name) {
  std::vector<nlohmann::json> out;
  for (const std::string& line : log_lines()) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j["event"] == name) out.push_back(j);
  }
  return out;
}

void expect_alert(const nlohmann::json& got, const Alert& want) {
  EXPECT_EQ(got["text"], "VELLUX v4.0" + want.text);
  EXPECT_EQ(got["buttons"], want.buttons);
  EXPECT_EQ(got["icon"], want.icon);
  EXPECT_EQ(got["default"], want.default_button);
}

int pixel(int x, int y) { return platform::get_pixel(x, y); }

std::vector<unsigned char> screen_pixels() {
  const auto* p = &platform::screen.pixels[0][0];
  return std::vector<unsigned char>(p, p + platform::screen_width * platform::screen_height);
}

std::string text_at(int x, int y_bottom, int length, int fg, int height) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    // Room for 16 rows, so `height` may be 16 at most.
    unsigned char rows[16] = {};
    for (int r = 0; r < height; ++r)
      for (int b = 0; b < 8; ++b)
        if (pixel(x + i * 8 + b, y_bottom - height + 1 + r) == fg) rows[r] |= 0x80 >> b;
    int found = -1;
    for (int code : {32}) // the blank first, then every glyph
      if (std::memcmp(platform::glyph(height, code), rows, height) == 0) found = code;
    for (int code = 0; code < 256 && found < 0; ++code)
      if (std::memcmp(platform::glyph(height, static_cast<unsigned char>(code)), rows, height) == 0)
        found = code;
    out += static_cast<char>(found < 0 ? '?' : found);
  }
  return out;
}

// Row 1 has its bottom at pixel row 15, row 30 at 479.
std::string row_text(int row, int fg) { return text_at(0, row * 16 - 1, 80, fg); }

int as_ordinary_user(int (*check)()) {
  // Output still buffered would otherwise be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The group goes first, because a process that has given up root may no longer change it. 125
    // tells a failed change of user from a result of the check.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    _exit(check());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vellux::test
