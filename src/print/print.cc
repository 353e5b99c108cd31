#include "print/print.hh"

#include <algorithm>
#include <cstring>
#include <string>

#include "edit/modes.hh"
#include "platform/input.hh"
#include "platform/pointer.hh"
#include "platform/printer.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "text/block_marks.hh"
#include "text/buffer.hh"

namespace vellux {

bool printer_ok = false;

namespace {

constexpr char emphasis_mark = '\xf0', underline_mark = '\xe6', italic_mark = '\xf7', formfeed_char = '\x0c';
constexpr std::string_view crlf = "\r\n";
constexpr std::string_view initialise_printer = "\x1b@";

// Esc pauses the job; Abort ends it at once.
bool paused_and_aborted() {
  return show_alert(Sound::attention, 2, "||Printing paused ... ", 1, "_Cont|_Abort") == 2;
}

// Whether eight bytes may hold a marker: one of them has its high bit set or
// is a form feed.
bool may_hold_marker(const char* bytes) {
  uint64_t w;
  std::memcpy(&w, bytes, 8);
  constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  const uint64_t x = w ^ (ones * 0x0C);  // a form feed becomes a zero byte
  return ((w | ((x - ones) & ~x)) & highs) != 0;
}

// One print job: the page and marker state, the bytes not yet handed to the
// printer, and the first failure of the printer, after which nothing more is
// sent and the job ends. The bytes go to the printer in large pieces, and at
// every page end and pause.
class Job {
 public:
  Job(int32_t first, int32_t last) : next_(first), last_(last) {}

  // Runs the job from the set-up on; false when the printer failed.
  bool run();
  const std::string& error() const { return error_; }

 private:
  static constexpr size_t piece = 64 * 1024;

  bool send(std::string_view bytes) {
    out_ += bytes;
    return out_.size() < piece || flush();
  }
  bool flush() {
    if (!failed_ && !out_.empty() && !platform::printer_send(out_, error_)) failed_ = true;
    out_.clear();
    return !failed_;
  }
  bool page_end() {
    if (flush() && !platform::printer_page_end(error_)) failed_ = true;
    return !failed_;
  }
  void toggle(bool& on, std::string_view on_bytes, std::string_view off_bytes) {
    on = !on;
    out_ += on ? on_bytes : off_bytes;
  }
  // The printer's bytes for one text line and its CR LF; a forced page break
  // in Text mode puts the blank lines that fill the page before them.
  bool send_line(std::string_view line);
  bool page_number_line() {
    return send(std::string(38, ' ') + "-" + std::to_string(print_page) + "-");
  }
  bool lines_remain() const { return next_ <= last_; }

  int32_t next_, last_;
  int32_t lines_on_page_ = 0;
  bool emphasis_on_ = false, underline_on_ = false, italic_on_ = false;
  bool failed_ = false;
  std::string error_;
  std::string out_;
};

bool Job::send_line(std::string_view line) {
  const size_t line_start = out_.size();
  size_t plain = 0;  // the start of the bytes not yet copied
  for (size_t i = 0; i < line.size(); ++i) {
    // Eight bytes at a time while none can be a marker (no high bit, no
    // form feed): most text is passed over here.
    while (i + 8 <= line.size() && !may_hold_marker(line.data() + i)) i += 8;
    if (i >= line.size()) break;
    const char c = line[i];
    if (c != emphasis_mark && c != underline_mark && c != italic_mark && c != formfeed_char) continue;
    out_.append(line, plain, i - plain);
    plain = i + 1;
    switch (c) {
      case emphasis_mark: toggle(emphasis_on_, "\x1bG", "\x1bH"); break;
      case underline_mark: toggle(underline_on_, std::string_view("\x1b-\x01", 3), std::string_view("\x1b-\x00", 3)); break;
      case italic_mark: toggle(italic_on_, "\x1b" "4", "\x1b" "5"); break;
      default:  // the forced page break
        if (text_mode) {
          const int32_t blank = std::max(text_length - lines_on_page_, 0);
          out_.insert(line_start, static_cast<size_t>(blank) * 2, '\n');
          for (int32_t k = 0; k < blank; ++k) out_[line_start + 2 * static_cast<size_t>(k)] = '\r';
          lines_on_page_ += blank;
        } else {
          lines_on_page_ = text_length;
        }
        break;
    }
  }
  out_.append(line, plain);
  return send(crlf);
}

bool Job::run() {
  const char setup_pitch[] = {'\x1b', pica ? 'P' : 'M'};
  const char setup_quality[] = {'\x1b', 'x', nlq ? '\x01' : '\x00'};
  const char setup_form[] = {'\x1b', 'C', static_cast<char>(page_length), '\x1b', 'l', static_cast<char>(left_margin)};
  send(std::string_view("\x1b@\x1b~\x01\x1bO", 7));
  send(std::string_view(setup_form, sizeof setup_form));
  send(std::string_view(setup_pitch, sizeof setup_pitch));
  send(std::string_view(setup_quality, sizeof setup_quality));

  for (;;) {
    platform::set_pointer_shape(platform::pointer_busy);
    lines_on_page_ = 0;
    for (int32_t i = 0; i < top_margin; ++i) send(crlf);
    do {
      ++lines_on_page_;
      if (!send_line(text_lines.view(next_))) return false;
      // The keyboard is looked at once a line: Esc pauses the job.
      if ((platform::read_key_nowait() & 0xFF) == 27) {
        if (!flush()) return false;
        if (paused_and_aborted()) {
          platform::set_pointer_shape(platform::pointer_arrow);
          return true;
        }
      }
      ++next_;
    } while (lines_on_page_ < text_length && lines_remain());

    if (!lines_remain()) break;

    // Between pages: the page number and a form feed where the sheet has room
    // for them, and on single sheets a beep and a wait for the next sheet.
    if (page_length > text_length + top_margin) {
      if (text_mode) page_number_line();
      send("\x0c");
      ++print_page;
    }
    if (!fanfold) {
      platform::set_pointer_shape(platform::pointer_arrow);
      send("\x07");
    }
    if (!page_end()) return false;
    if (!fanfold) {
      if (show_alert(Sound::none, 3, "||Insert next sheet ... ", 1, "_Cont|_Abort") == 2) {
        send("\x0c");
        send(initialise_printer);
        return flush();
      }
      platform::set_pointer_shape(platform::pointer_busy);
    }
  }

  if (text_mode) {
    for (; lines_on_page_ < text_length; ++lines_on_page_) send(crlf);
    page_number_line();
    ++print_page;
  }
  send("\x0c");
  send(initialise_printer);
  page_end();
  platform::set_pointer_shape(platform::pointer_arrow);
  return !failed_;
}

void printer_not_ready() { show_alert(Sound::bell, 3, "||Printer NOT ready! ", 1, "_Abort"); }

// While the printer keeps the job waiting (a print command that takes no
// bytes or does not end), the keyboard is looked at as between lines.
bool keep_waiting_for_printer() { return (platform::read_key_nowait() & 0xFF) != 27 || !paused_and_aborted(); }

// A job the user stopped while the printer kept it waiting fails without a message.
void report_printer_error(const std::string& error) {
  if (!error.empty()) show_alert(Sound::bell, 3, "||Printer error: |" + error + " ", 1, "_Abort");
}

}  // namespace

bool printer_ready() {
  int number = 0;
  while (number < 3 && !(platform::printer_status(number) & platform::printer_selected)) ++number;
  return (platform::printer_status(number) & platform::printer_not_busy) != 0;
}

void print_lines(int32_t first_line, int32_t last_line) {
  printer_ok = printer_ready();
  if (!printer_ok) {
    printer_not_ready();
    return;
  }
  if (text_mode) {
    const std::string answer = input_line_at("Enter Starting Page: ", std::to_string(print_page), 3, 204, 420, 28);
    print_page = check_number(answer, 1, 999);
    if (print_page == 0) return;
  }
  std::string error;
  if (!platform::printer_begin_job(error)) {
    // The target would not open: nothing was sent.
    printer_ok = false;
    printer_not_ready();
    return;
  }
  platform::set_printer_wait(keep_waiting_for_printer);
  Job job(first_line, last_line);
  if (job.run()) {
    if (!platform::printer_end_job(error)) report_printer_error(error);
  } else {
    platform::printer_fail_job(job.error());
    platform::set_pointer_shape(platform::pointer_arrow);
    report_printer_error(job.error());
  }
}

void print_text_command() {
  if (lines_used <= 1) {
    show_alert(Sound::bell, 1, "||Nothing to print! ", 1, "_Abort");
    return;
  }
  print_lines(1, lines_used);
}

void print_block_command() {
  if (lines_used <= 1 || !block_marked) {
    show_alert(Sound::bell, 3, "||Nothing to Print! ", 1, "_Abort");
    return;
  }
  // A block with only one end set is the one line that was set.
  const int32_t first = block_begin != 0 ? block_begin : block_end;
  const int32_t last = block_end != 0 ? block_end : block_begin;
  print_lines(first, last);
  if (printer_ok) {
    block_marked = false;
    redraw_window();
  }
}

}  // namespace vellux
