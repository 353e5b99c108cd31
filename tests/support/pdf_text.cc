/*
 * Reads the words of a PDF and their positions by running pdftotext and scanning the tagged text
 * it prints. A page tag opens a new entry and each word tag after it is added to the latest page,
 * so words keep the order of the output. A separate step rebuilds one printed line from a page by
 * the words' bottom edge.
 */
#include "support/pdf_text.hh"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

extern char** environ;

namespace vellux::test {

namespace {

// Runs a program and returns its standard output; `status` its exit status.
std::string capture(const std::vector<std::string>& args, int& status) {
  int ends[2];
  if (pipe(ends) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading: while it is open, read() never reports
  // the end of the output and the loop would hang.
  close(ends[1]);
  std::string out;
  if (failed == 0) {
    char buffer[65536];
    ssize_t n;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    // Waited for only after the output is drained, since a child blocked on a full pipe could not
    // exit.
    waitpid(pid, &status, 0);
  } else {
    status = -1;
  }
  close(ends[0]);
  return out;
}

double attribute(const std::string& tag, const std::string& name) {
  size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return -1;
  // The 3 covers the leading space, the equals sign and the opening quote: for width the number
  // starts at + 5 + 3. strtod stops at the closing quote.
  return std::strtod(tag.c_str() + at + name.size() + 3, nullptr);
}

std::string unescape(std::string s) {
  // The ampersand comes last, so that &amp;lt; becomes the text &lt; and is not decoded again to
  // <.
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (auto [from, to] : entities)
    for (size_t at; (at = s.find(from)) != std::string::npos;)
      s.replace(at, std::char_traits<char>::length(from), to);
  return s;
}

}  // namespace

std::vector<PdfPageText> pdf_text(const std::string& path, bool* ok) {
  int status = 0;
  std::string html = capture({"pdftotext", "-bbox", path, "-"}, status);
  std::vector<PdfPageText> pages;
  if (ok) *ok = status == 0;
  if (status != 0) return pages;
  for (size_t at = 0; (at = html.find('<', at)) != std::string::npos;) {
    size_t end = html.find('>', at);
    if (end == std::string::npos) break;
    std::string tag = html.substr(at, end - at + 1);
    if (tag.rfind("<page ", 0) == 0) {
      pages.push_back(PdfPageText{attribute(tag, "width"), attribute(tag, "height"), {}});
    } else if (tag.rfind("<word ", 0) == 0 && !pages.empty()) {
      size_t close = html.find("</word>", end);
      pages.back().words.push_back(PdfWord{attribute(tag, "xMin"), attribute(tag, "yMin"),
                                           attribute(tag, "xMax"), attribute(tag, "yMax"),
                                           unescape(html.substr(end + 1, close - end - 1))});
    }
    at = end + 1;
  }
  return pages;
}

std::string pdf_line(const PdfPageText& page, double y_max) {
  std::vector<const PdfWord*> words;
  // Half a unit of tolerance absorbs rounding in the coordinates: 100.3 belongs to the line at
  // 100, 100.5 does not.
  for (const PdfWord& w : page.words)
    if (std::fabs(w.y_max - y_max) < 0.5) words.push_back(&w);
  std::sort(words.begin(), words.end(), [](auto a, auto b) { return a->x_min < b->x_min; });
  std::string line;
  for (const PdfWord* w : words) line += (line.empty() ? "" : " ") + w->text;
  return line;
}

}  // namespace vellux::test
