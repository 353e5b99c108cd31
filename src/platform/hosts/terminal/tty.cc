#include "platform/hosts/terminal/tty.hh"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace vellux::platform {

namespace {

int in_fd = -1, out_fd = -1;
termios original{};
volatile std::sig_atomic_t entered = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
bool stopping_allowed = false;
TerminalModes current_modes;

// The sequences that leave the terminal as it was, kept where a signal
// handler can write them.
char leave_sequence[1024];
std::string palette_restore;
size_t leave_length = 0;

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previous_crash[std::size(crash_signals)];

// Async-signal-safe. A terminal that takes nothing for 100 ms is given up
// on unless `patient`: the way out must never hang on it.
bool write_raw(const char* p, size_t n, bool patient = false) {
  while (n) {
    const ssize_t done = ::write(out_fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd w{out_fd, POLLOUT, 0};
        if (::poll(&w, 1, 100) > 0 || patient) continue;
      }
      return false;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// Async-signal-safe: writes and tcsetattr only.
void restore_now() {
  if (!entered) return;
  entered = 0;
  const int saved = errno;
  write_raw(leave_sequence, leave_length);
  // Input not yet read (mouse reports on their way) goes with the program.
  tcsetattr(in_fd, TCSAFLUSH, &original);
  errno = saved;
}

// The signals whose handlers touch the terminal, held back while the
// program itself writes to it.
class HoldSignals {
 public:
  HoldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~HoldSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  HoldSignals(const HoldSignals&) = delete;
  HoldSignals& operator=(const HoldSignals&) = delete;

 private:
  sigset_t saved_;
};

extern "C" void on_crash(int sig) {
  restore_now();
  for (size_t i = 0; i < std::size(crash_signals); ++i)
    if (crash_signals[i] == sig) sigaction(sig, &previous_crash[i], nullptr);
  raise(sig);
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

extern "C" void on_stop(int) {
  const int saved = errno;
  restore_now();
  // Stop for real, then take the handler back once continued.
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  install(SIGTSTP, on_stop);
  continued = 1;
  errno = saved;
}

extern "C" void on_continue(int) { continued = 1; }
extern "C" void on_resize(int) { resized = 1; }

void set_leave_sequence(const TerminalModes& modes) {
  std::string s = palette_restore;
  if (modes.kitty_keys) s += "\x1b[<u";
  if (modes.pixel_mouse) s += "\x1b[?1016l";
  s += "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
  // The keyboard modes and title as they were, the cursor's shape the
  // terminal's own.
  if (modes.xterm_keys) s += "\x1b[>4;0m\x1b[>0s\x1b[?1036r\x1b[23;0t\x1b[0 q";
  s += "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
  leave_length = std::min(s.size(), sizeof leave_sequence);
  std::memcpy(leave_sequence, s.data(), leave_length);
}

}  // namespace

bool tty_open(int in, int out, std::string& error) {
  if (!isatty(in) || !isatty(out)) {
    error = "standard input and output are not a terminal";
    return false;
  }
  if (tcgetattr(in, &original) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  in_fd = in;
  out_fd = out;
  static bool handlers_installed = false;
  if (handlers_installed) return true;
  handlers_installed = true;
  for (size_t i = 0; i < std::size(crash_signals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = on_crash;
    sigemptyset(&sa.sa_mask);
    sigaction(crash_signals[i], &sa, &previous_crash[i]);
  }
  // A program started with stops ignored (no job control) never stops.
  struct sigaction old {};
  sigaction(SIGTSTP, nullptr, &old);
  stopping_allowed = old.sa_handler != SIG_IGN;
  if (stopping_allowed) install(SIGTSTP, on_stop);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_resize);
  return true;
}

void tty_enter(const TerminalModes& modes) {
  HoldSignals hold;
  restore_now();
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_fd, TCSAFLUSH, &raw);
  std::string s = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
  if (modes.pixel_mouse) s += "\x1b[?1016h";
  // xterm: modified keys reported, Shift passed on with the mouse, Alt as
  // an Esc prefix (its old setting kept and put back on the way out); the
  // title pushed on the terminal's title stack, to come back at the end.
  if (modes.xterm_keys) s += "\x1b[>4;1m\x1b[>1s\x1b[?1036s\x1b[?1036h\x1b[22;0t";
  if (modes.kitty_keys) s += "\x1b[>5u";
  set_leave_sequence(modes);
  current_modes = modes;
  entered = 1;
  write_raw(s.data(), s.size());
}

void tty_add_modes(const TerminalModes& modes) {
  HoldSignals hold;
  if (!entered) return;
  std::string s;
  if (modes.kitty_keys && !current_modes.kitty_keys) s += "\x1b[>5u";
  if (modes.pixel_mouse && !current_modes.pixel_mouse) s += "\x1b[?1016h";
  current_modes.kitty_keys = current_modes.kitty_keys || modes.kitty_keys;
  current_modes.pixel_mouse = current_modes.pixel_mouse || modes.pixel_mouse;
  set_leave_sequence(current_modes);
  write_raw(s.data(), s.size());
}

void tty_set_palette_restore(std::string_view sequence) {
  HoldSignals hold;
  palette_restore = sequence;
  set_leave_sequence(current_modes);
}

void tty_leave() {
  HoldSignals hold;
  restore_now();
}

bool tty_entered() { return entered; }
unsigned char tty_erase_char() { return original.c_cc[VERASE]; }

bool tty_write(std::string_view bytes) {
  HoldSignals hold;
  return write_raw(bytes.data(), bytes.size(), true);
}

bool tty_size(int& columns, int& rows, int& width_px, int& height_px) {
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  columns = ws.ws_col;
  rows = ws.ws_row;
  width_px = ws.ws_xpixel;
  height_px = ws.ws_ypixel;
  return true;
}

bool tty_take_resize() {
  const bool r = resized;
  resized = 0;
  return r;
}

bool tty_take_continue() {
  const bool c = continued;
  continued = 0;
  return c;
}

bool tty_suspend() {
  if (!stopping_allowed) return false;
  raise(SIGTSTP);
  return true;
}

}  // namespace vellux::platform
