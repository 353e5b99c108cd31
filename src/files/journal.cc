// The recovery file: while the text has changes that no save holds, a copy
// of it (with its file name, its form and the cursor) is kept in the state
// directory, written in the background every few seconds, so that a kill, a
// crash or a power cut loses at most those seconds. A normal end or a save
// of the whole text removes it; the next start for the same file (or for no
// file) offers it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/program.hh"
#include "files/files.hh"
#include "files/text_form.hh"
#include "platform/background_file.hh"
#include "platform/clock.hh"
#include "platform/dos.hh"
#include "platform/files.hh"
#include "platform/host.hh"
#include "platform/log.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

namespace {

constexpr std::string_view journal_mark = "VELLUX RECOVERY 1\n";
constexpr std::string_view journal_suffix = ".recovery";
// A copy at most every two seconds, and for a large text no more bytes than
// 100 MB every 30 seconds, so that the disk is never kept busy by it.
constexpr int64_t shortest_wait = 37;  // timer ticks
constexpr double bytes_per_tick = 100e6 / (30 * platform::ticks_per_second);
constexpr int64_t ticks_per_day = 1573040;

bool keeping = false;            // the editor's own run keeps a recovery file
uint64_t clean_changes = 0;      // the text's change count when it matched its file
uint64_t written_changes = 0;    // the change count of the copy last handed over
int64_t last_written_tick = 0;
int64_t wait_ticks_now = shortest_wait;
std::string written_path;        // the recovery file of this run, "" while none

std::string absolute(const std::string& path) {
  return path.empty() ? path : platform::normalise_path(path, platform::current_directory());
}

// 64-bit FNV-1a: the file's path as a short, fixed name.
std::string path_key(const std::string& path) {
  if (path.empty()) return "untitled";
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : path) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = "0123456789abcdef"[hash & 15];
  hex[16] = 0;
  return hex;
}

std::string current_path() { return file_name.empty() ? std::string() : absolute(file_dir + file_name); }

std::string journal_path_for(const std::string& dir, const std::string& path, long pid) {
  return dir + path_key(path) + "-" + std::to_string(pid) + std::string(journal_suffix);
}

// The copy: a header of named fields, then every line as its length and
// its bytes.
std::string snapshot() {
  std::string out(journal_mark);
  out += "file " + current_path() + "\n";
  out += "form " + form_words(text_form) + "\n";
  out += "cursor " + std::to_string(cur_line) + " " + std::to_string(cur_col) + "\n";
  out += "lines " + std::to_string(lines_used) + "\n";
  size_t bytes = out.size();
  for (int32_t i = 1; i <= lines_used; ++i) bytes += text_lines.view(i).size() + 8;
  out.reserve(bytes);
  for (int32_t i = 1; i <= lines_used; ++i) {
    const std::string_view line = text_lines.view(i);
    out += std::to_string(line.size());
    out += ' ';
    out += line;
    out += '\n';
  }
  out += "end\n";
  return out;
}

struct Recovered {
  std::string path;  // the journal itself
  std::string file;  // the text's file, "" for none
  std::string form;
  int32_t line = 1, col = 1;
  std::vector<std::string> lines;
};

bool read_field(std::string_view& rest, std::string_view name, std::string_view& value) {
  const size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  if (!field.starts_with(name) || field.size() < name.size() + 1 || field[name.size()] != ' ') return false;
  value = field.substr(name.size() + 1);
  return true;
}

bool read_number(std::string_view& text, long long& number, char end) {
  const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || at == text.data() + text.size() || *at != end || number < 0) return false;
  text.remove_prefix(static_cast<size_t>(at - text.data()) + 1);
  return true;
}

bool parse(const std::string& bytes, Recovered& out) {
  std::string_view rest = bytes;
  if (!rest.starts_with(journal_mark)) return false;
  rest.remove_prefix(journal_mark.size());
  std::string_view file, form, cursor, count;
  if (!read_field(rest, "file", file) || !read_field(rest, "form", form) || !read_field(rest, "cursor", cursor) || !read_field(rest, "lines", count))
    return false;
  long long line = 0, col = 0, lines = 0;
  std::string cursor_text = std::string(cursor) + "\n";
  std::string_view c = cursor_text;
  if (!read_number(c, line, ' ') || !read_number(c, col, '\n')) return false;
  std::string count_text = std::string(count) + "\n";
  std::string_view n = count_text;
  if (!read_number(n, lines, '\n') || lines < 1) return false;
  out.file = file;
  out.form = form;
  out.line = static_cast<int32_t>(line);
  out.col = static_cast<int32_t>(col);
  for (long long i = 0; i < lines; ++i) {
    long long length = 0;
    if (!read_number(rest, length, ' ') || static_cast<size_t>(length) + 1 > rest.size() ||
        rest[static_cast<size_t>(length)] != '\n')
      return false;
    out.lines.emplace_back(rest.substr(0, static_cast<size_t>(length)));
    rest.remove_prefix(static_cast<size_t>(length) + 1);
  }
  return rest == "end\n";
}

bool process_alive(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// The newest recovery file for `path` that no running editor keeps.
bool find_recovery(const std::string& path, Recovered& found) {
  const std::string dir = platform::state_directory();
  if (dir.empty()) return false;
  std::vector<platform::DirectoryEntry> entries;
  platform::FileError error;
  if (!platform::list_directory(dir, entries, error)) return false;
  const std::string prefix = path_key(path) + "-";
  long long newest = -1;
  for (const platform::DirectoryEntry& entry : entries) {
    const std::string_view name = entry.name;
    if (!entry.directory && name.size() > journal_suffix.size() + 7 &&
        name.substr(name.size() - journal_suffix.size() - 7, journal_suffix.size() + 1) == std::string(journal_suffix) + ".")
      platform::remove_unheld_file(dir + entry.name);  // a copy a kill cut short
    if (entry.directory || !name.starts_with(prefix) || !name.ends_with(journal_suffix)) continue;
    const std::string_view pid_text = name.substr(prefix.size(), name.size() - prefix.size() - journal_suffix.size());
    long pid = 0;
    const auto [at, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
    if (ec != std::errc() || at != pid_text.data() + pid_text.size() || process_alive(pid)) continue;
    const platform::FileStamp stamp = platform::file_stamp(dir + entry.name);
    const long long when = stamp.change_seconds * 1000000000LL + stamp.change_nanoseconds;
    if (when <= newest) continue;
    std::string bytes;
    Recovered candidate;
    if (!platform::read_file_start(dir + entry.name, static_cast<size_t>(stamp.size), bytes) ||
        !parse(bytes, candidate) || candidate.file != path)
      continue;
    candidate.path = dir + entry.name;
    found = std::move(candidate);
    newest = when;
  }
  return newest >= 0;
}

void take_text(const Recovered& r) {
  reset_text();
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(r.lines.size()), max_lines);
  for (int32_t i = 0; i < count; ++i) text_lines.set(i + 1, r.lines[static_cast<size_t>(i)]);
  lines_used = std::max<int32_t>(count, 1);
  form_from_words(r.form, text_form);
  cur_line = std::clamp<int32_t>(r.line, 1, lines_used);
  cur_col = std::clamp<int32_t>(r.col, 1, 79);
  cur_row = window_first_row;
  if (!r.file.empty()) {
    const size_t slash = r.file.rfind('/');
    file_dir = r.file.substr(0, slash + 1);
    file_name = r.file.substr(slash + 1);
    note_file_read(r.file, true, true);
  }
}

// In a scripted run the clock is the script's: the copy is written before
// the next step, so that the run goes the same way each time.
bool scripted() { return std::string_view(platform::host().name()) == "headless"; }

void write_now() {
  const std::string dir = platform::made_state_directory();
  if (dir.empty()) return;
  const std::string path = journal_path_for(dir, current_path(), static_cast<long>(getpid()));
  std::string bytes = snapshot();
  const size_t size = bytes.size();
  // The next copy waits as long as this one's bytes take at the set rate.
  wait_ticks_now = std::max<int64_t>(shortest_wait, static_cast<int64_t>(static_cast<double>(size) / bytes_per_tick));
  platform::write_in_background(path, std::move(bytes));
  if (!written_path.empty() && written_path != path) platform::remove_background_file(written_path);
  written_path = path;
  if (scripted()) platform::finish_background_writes();
  platform::log_event("recovery", {{"bytes", static_cast<long long>(size)}, {"lines", static_cast<long long>(lines_used)},
                                   {"ticks", static_cast<long long>(platform::timer_ticks())}});
}

}  // namespace

void start_recovery_file() {
  keeping = true;
  clean_changes = written_changes = text_lines.changes();
  last_written_tick = platform::timer_ticks();
}

void keep_recovery_file() {
  if (!keeping) return;
  const uint64_t changes = text_lines.changes();
  if (changes == clean_changes || changes == written_changes) return;
  int64_t waited = platform::timer_ticks() - last_written_tick;
  if (waited < 0) waited += ticks_per_day;  // past midnight
  if (waited < wait_ticks_now || platform::background_write_busy()) return;
  written_changes = changes;
  last_written_tick = platform::timer_ticks();
  write_now();
}

void text_matches_its_file() {
  clean_changes = written_changes = text_lines.changes();
  if (!written_path.empty()) platform::remove_background_file(written_path);
  written_path.clear();
}

void end_recovery_file() {
  if (!keeping) return;
  text_matches_its_file();
  keeping = false;
}

bool offer_recovery(const std::string& file) {
  Recovered found;
  const std::string path = absolute(file);
  if (!find_recovery(path, found)) return false;
  const std::string name = path.empty() ? "untitled" : path.substr(path.rfind('/') + 1);
  switch (show_alert(Sound::attention, 2, "||A newer copy of '" + name + "'|was kept when VELLUX|ended. Use it?", 1,
                     "_Use|_Delete|_Keep")) {
    case 1: {
      take_text(found);
      // The text differs from its file: this run's copy takes the old one's place.
      const std::string dir = platform::state_directory();
      const std::string mine = journal_path_for(dir, path, static_cast<long>(getpid()));
      if (std::rename(found.path.c_str(), mine.c_str()) == 0) written_path = mine;
      written_changes = text_lines.changes();
      clean_changes = ~written_changes;
      return true;
    }
    case 2: std::remove(found.path.c_str()); return false;
    default: return false;
  }
}

}  // namespace vellux
