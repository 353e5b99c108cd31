// What the seven utilities share: questions asked in plain lines, answers of
// any bytes (spaces included), the system's message, name patterns with * and
// ?, and the key that ends every run so that its report can be read.
#pragma once

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace utility {

// Writes all of `text` to standard output, unbuffered, so that the words
// stand on the screen before the next question waits.
inline void say(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

inline void say_line(std::string_view text) {
  say(text);
  say("\n");
}

inline std::string system_message(int error) { return std::strerror(error); }

// Asks a question and reads the answer up to its line end, byte for byte
// (one byte at a time, so that nothing after the line is taken from the
// input). A carriage return before the line end is dropped. False at the
// end of the input.
inline bool ask(std::string_view question, std::string& answer) {
  say(question);
  answer.clear();
  for (;;) {
    char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      say("\n");
      return !answer.empty();
    }
    if (c == '\n') break;
    answer += c;
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  return true;
}

// A question whose empty answer (or the end of the input) means that
// nothing is to be done, which is then said.
inline bool ask_name(std::string_view question, std::string& answer) {
  if (ask(question, answer) && !answer.empty()) return true;
  say_line("Nothing done.");
  return false;
}

// A yes-or-no question: true only for an answer starting with Y or y.
inline bool ask_yes(std::string_view question) {
  std::string answer;
  if (!ask(question, answer)) return false;
  const size_t first = answer.find_first_not_of(' ');
  return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
}

inline bool has_wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// The directory part of a name ("" for none, else ending in "/") and the rest.
inline void split_name(const std::string& name, std::string& dir, std::string& leaf) {
  const size_t slash = name.rfind('/');
  dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  leaf = slash == std::string::npos ? name : name.substr(slash + 1);
}

// The names a pattern stands for, sorted. A name that exists as written is
// itself, wildcards or not; otherwise * and ? of its last part match the
// entries of its directory (names starting with "." only when the pattern
// does). Empty, with the reason in `error`, when nothing matches.
inline std::vector<std::string> expand_pattern(const std::string& pattern, std::string& error) {
  struct stat st;
  if (::lstat(pattern.c_str(), &st) == 0) return {pattern};
  std::string dir, leaf;
  split_name(pattern, dir, leaf);
  if (!has_wildcards(leaf)) {
    error = pattern + ": " + system_message(errno);
    return {};
  }
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) {
    error = (dir.empty() ? std::string(".") : dir) + ": " + system_message(errno);
    return {};
  }
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (::fnmatch(leaf.c_str(), e->d_name, FNM_PERIOD | FNM_NOESCAPE) == 0) names.push_back(dir + e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  if (names.empty()) error = "no file matches " + pattern;
  return names;
}

// Asks for a name or a pattern and gives the names it stands for; false,
// with the reason said, when there are none.
inline bool ask_names(std::string_view question, std::vector<std::string>& names) {
  std::string pattern, error;
  if (!ask_name(question, pattern)) return false;
  names = expand_pattern(pattern, error);
  if (names.empty()) say_line(error);
  return !names.empty();
}

inline bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The last line of every run: one key, taken without waiting for Enter on
// a terminal, then the editor's screen comes back.
inline int finish(int code) {
  say("\nPress a key to return to the editor.");
  termios saved;
  const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char c;
  while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
  }
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  say("\n");
  return code;
}

}  // namespace utility
