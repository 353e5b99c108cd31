/*
 * Plays a script as the user's input, on a clock that moves only by counted ticks. The script is
 * parsed in full into a list of steps before the host is built, so a bad line stops the run before
 * it starts. From then on the reads drive it: before_read decides whether the last input is used
 * up, and advance carries out steps from next_ on until one yields a key, a mouse reading or a
 * tick. Pictures and state dumps are done in passing and use up no read. While another program
 * runs, run_child draws on the same steps and passes the keys on to it.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/child_terminal.hh"
#include "platform/codepage.hh"
#include "platform/hosts.hh"
#include "platform/hosts/headless/host.hh"
#include "platform/input_feed.hh"
#include "platform/keys.hh"
#include "platform/png.hh"

namespace vellux::platform {

namespace {

// One input or action of the script; `kind` tells which of the later fields count. The steps are
// built by position, so the order of the fields matters to parse_script.
struct Step {
  enum Kind { key, mouse, ticks, shot, state } kind;
  // The script line it came from, for the message when a shot or a state dump fails.
  int line;
  int code = 0;            // key
  MouseReading reading{};  // mouse
  int count = 0;           // ticks
  std::string path;        // shot, state
};

// Days since 1970-01-01 of a civil date, and back.
long long days_from_civil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end of a year: January and
  // February belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is shifted by 399 first to round down to
  // its 400-year era.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 2000-01-01:
  // y 1999, era 4, yoe 399, doy 306, doe 146037, so 584388 + 146037 - 719468 = 10957.
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, by the same March-based eras: 10957 gives era 4, doe 146037, yoe
// 399, doy 306 and mp 10, which is 2000-01-01.
void civil_from_days(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

class ScriptHost final : public Host {
 public:
  ScriptHost(std::vector<Step> steps, std::string name, DateTime start)
      : steps_(std::move(steps)), name_(std::move(name)) {
    // The weekday in `start` is not read; now() works it out from the day count.
    start_days_ = days_from_civil(start.year, start.month, start.day);
    start_seconds_ = start.hour * 3600 + start.minute * 60 + start.second;
  }

  const char* name() const override { return "headless"; }

  void before_read(ReadKind kind) override {
    switch (kind) {
      case ReadKind::key:
        idle_mouse_reads_ = 0;
        // A poll takes the next step only when the buffer is empty, so keys are used one by one
        // and the script does not run ahead of the editor.
        if (!keys_waiting()) advance();
        break;
      case ReadKind::key_wait:
        idle_mouse_reads_ = 0;
        advance();
        break;
      case ReadKind::mouse: {
        MouseReading m = mouse_state();
        // A reading of an unchanged, held mouse waits for what comes next; so
        // does one that has been read over and over with nothing held (no
        // loop of the editor may hang a script).
        if ((m.buttons && mouse_read_since_set()) || ++idle_mouse_reads_ > 100000) {
          idle_mouse_reads_ = 0;
          advance();
        }
        break;
      }
    }
  }

  void present() override {}
  void shutdown() override {
    // run_child sets child_ for the length of its loop, so a shutdown reached from inside that
    // loop, as when the script runs out, can end the program.
    if (child_) child_->end();
  }

  // The child runs on a pseudo-terminal; the script's keys go to it, its
  // screen is what a shot shows. Each step waits until the child waits for
  // input, so that a run gives the same screens every time.
  void run_child(const ChildProgram& program) override {
    ChildTerminal child;
    std::string error;
    if (!child.start(program, error)) {
      std::fprintf(stderr, "%s: %s\n", terminal_safe(program.path).c_str(), error.c_str());
      return;
    }
    child_ = &child;
    for (;;) {
      child.settle(child_patience_ms_);
      if (child.ended()) break;
      // A wait moves the clock by all its ticks at once: the child has
      // settled, and a scripted run never sleeps.
      while (next_ < steps_.size() && steps_[next_].kind == Step::ticks) {
        // Only waits that are next in line go at once. One behind a shot is met by advance first:
        // after a shot, a wait of 5 gives one tick there and the other 4 on the next round.
        elapsed_ += steps_[next_].count;
        steps_[next_].count = 0;
        ++next_;
      }
      // A mouse step met here sets the mouse but sends the child nothing; the loop then settles
      // and goes on.
      advance();
      while (keys_waiting()) child.send_key(take_key());
    }
    child_ = nullptr;
  }

  void bell() override {}
  // No sound and no sleep: a tone costs just its length on the virtual clock.
  void tone(int, int ticks) override { elapsed_ += ticks; }
  void wait_ticks(int ticks) override { elapsed_ += ticks; }

  // Ticks since the virtual midnight, starting again from 0 each day. The fraction of a second is
  // kept, or single ticks would be lost: 06:00:00 is 21600 s and gives 393260, one tick later
  // 393261.
  int64_t ticks() override {
    double seconds = start_seconds_ + elapsed_ / ticks_per_second_;
    long long day_seconds = static_cast<long long>(seconds) % 86400;
    return static_cast<int64_t>((day_seconds + (seconds - static_cast<long long>(seconds))) *
                                ticks_per_second_);
  }

  DateTime now() override {
    long long total = start_seconds_ + static_cast<long long>(elapsed_ / ticks_per_second_);
    long long days = start_days_ + total / 86400;
    long long secs = total % 86400;
    DateTime t{};
    civil_from_days(days, t.year, t.month, t.day);
    // Day 0 gives 11 % 7 = 4, with Sunday as 0; day 10957 gives (2 + 11) % 7 = 6, a Saturday.
    // Adding 11 rather than 4 keeps the sum positive for days before 1970.
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    return t;
  }

 private:
  // Takes the script on to its next input, doing screenshots and state dumps
  // on the way.
  void advance() {
    for (;;) {
      // A script has to make the editor quit before its steps run out. The code below relies on
      // exit_program not returning, since next_ is past the end here.
      if (next_ >= steps_.size()) {
        std::fprintf(stderr, "script ended while the editor was running\n");
        exit_program(3);
      }
      Step& s = steps_[next_];
      switch (s.kind) {
        case Step::key:
          push_key(s.code);
          ++next_;
          return;
        case Step::mouse:
          set_mouse(s.reading);
          ++next_;
          return;
        case Step::ticks:
          // One tick for each call, counted down in the step itself, so a wait of 3 lasts three
          // reads that find no other input.
          ++elapsed_;
          if (--s.count <= 0) ++next_;
          return;
        case Step::shot: {
          std::string error;
          // A picture that cannot be written is reported, and the script goes on; the same holds
          // for a state dump.
          if (!write_screen_png(s.path, error))
            std::fprintf(stderr, "%s:%d: shot: %s\n", terminal_safe(name_).c_str(), s.line,
                         terminal_safe(error).c_str());
          ++next_;
          break;
        }
        case Step::state: {
          std::ofstream out(s.path, std::ios::binary | std::ios::trunc);
          out << editor_state() << '\n';
          if (!out)
            std::fprintf(stderr, "%s:%d: state: cannot write %s\n", terminal_safe(name_).c_str(), s.line,
                         terminal_safe(s.path).c_str());
          ++next_;
          break;
        }
      }
    }
  }

  std::vector<Step> steps_;
  std::string name_;
  size_t next_ = 0;
  long long start_days_ = 0;
  long long start_seconds_ = 0;
  long long elapsed_ = 0;  // ticks
  long idle_mouse_reads_ = 0;
  ChildTerminal* child_ = nullptr;               // the program running now, if any
  static constexpr int child_patience_ms_ = 3000;  // a child silent this long is given the next step
  static constexpr double ticks_per_second_ = 18.2065;
};

bool parse_int(const std::string& word, int low, int high, int& out) {
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  // The test of *end refuses "12x"; an empty word needs its own test, as it would pass for 0. A
  // number too large for long comes back as the limit of long and fails the range. `out` is set
  // only on success.
  if (word.empty() || *end || v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

bool parse_modifier(const std::string& word, int& flags) {
  if (word == "shift") flags = flag_left_shift;
  else if (word == "ctrl") flags = flag_ctrl;
  else if (word == "alt") flags = flag_alt;
  else return false;
  return true;
}

}  // namespace

bool parse_clock_start(const std::string& text, DateTime& t) {
  int y, mo, d, h, mi, s;
  char tail;
  // The %c catches anything after the seconds: with a tail sscanf returns 7, not 6.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return false;
  // %2d accepts a sign as well, hence the tests for negative times.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
    return false;
  int cy, cm, cd;
  civil_from_days(days_from_civil(y, mo, d), cy, cm, cd);
  // A day the month lacks comes back as another date: 2001-02-31 returns as 2001-03-03.
  if (cy != y || cm != mo || cd != d) return false;  // 31 February and the like
  t = DateTime{y, mo, d, 0, h, mi, s};
  return true;
}

namespace {

// The steps of a script, each command on a line of its own; false, with
// "NAME:LINE: reason" in `error`, at the first line that is not a command.
bool parse_script(const std::string& text, const std::string& name, std::vector<Step>& steps,
                  std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    error = name + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    // Accepts scripts with CRLF line ends, which would otherwise put a CR at the end of a typed
    // text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line.substr(first));
    std::string command;
    words >> command;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);

    if (command == "key") {
      if (args.empty()) return fail("key needs at least one key name");
      for (const std::string& a : args) {
        int code = parse_key_name(a);
        if (code < 0) return fail("unknown key '" + a + "'");
        steps.push_back({Step::key, number, code});
      }
    } else if (command == "type") {
      // The text comes from the raw line, not from the words, so its inner and trailing spaces are
      // typed too. One space after the command is the separator; a second one is typed.
      size_t at = line.find("type", first) + 4;
      if (at < line.size() && line[at] == ' ') ++at;
      for (unsigned char c : utf8_to_cp437(line.substr(at)))
        steps.push_back({Step::key, number, bios_code_for_char(c)});
    } else if (command == "altnum") {
      int n;
      if (args.size() != 1 || !parse_int(args[0], 1, 255, n)) return fail("altnum needs a code 1..255");
      steps.push_back({Step::key, number, n});
    } else if (command == "mouse") {
      MouseReading r;
      if (args.size() < 3 || args.size() > 4 || !parse_int(args[0], 0, 639, r.x) ||
          !parse_int(args[1], 0, 479, r.y) || !parse_int(args[2], 0, 3, r.buttons) ||
          (args.size() == 4 && !parse_modifier(args[3], r.shift)))
        return fail("mouse needs X (0..639) Y (0..479) BUTTONS (0..3) [shift|ctrl|alt]");
      steps.push_back({Step::mouse, number, 0, r});
    } else if (command == "click") {
      MouseReading r;
      if (args.size() < 3 || args.size() > 4 || !parse_int(args[0], 0, 639, r.x) ||
          !parse_int(args[1], 0, 479, r.y) || (args[2] != "left" && args[2] != "right") ||
          (args.size() == 4 && !parse_modifier(args[3], r.shift)))
        return fail("click needs X Y left|right [shift|ctrl|alt]");
      r.buttons = args[2] == "left" ? 1 : 2;
      // Press and release are separate steps, so that the editor gets to read the button as held
      // before it is let go.
      steps.push_back({Step::mouse, number, 0, r});
      r.buttons = 0;
      steps.push_back({Step::mouse, number, 0, r});
    } else if (command == "drag") {
      MouseReading from, to;
      if (args.size() != 4 || !parse_int(args[0], 0, 639, from.x) || !parse_int(args[1], 0, 479, from.y) ||
          !parse_int(args[2], 0, 639, to.x) || !parse_int(args[3], 0, 479, to.y))
        return fail("drag needs X1 Y1 X2 Y2");
      from.buttons = to.buttons = 1;
      steps.push_back({Step::mouse, number, 0, from});
      // The button is still down on arrival, so the end point is seen as part of the drag before
      // the release there.
      steps.push_back({Step::mouse, number, 0, to});
      to.buttons = 0;
      steps.push_back({Step::mouse, number, 0, to});
    } else if (command == "wait") {
      int n;
      if (args.size() != 1 || !parse_int(args[0], 0, 100000000, n)) return fail("wait needs a number of ticks");
      // A wait of 0 makes no step, because advance would still move the clock by one tick for it.
      if (n > 0) steps.push_back({Step::ticks, number, 0, {}, n});
    } else if (command == "shot" || command == "state") {
      // Arguments are split at white space, so a file name cannot contain any.
      if (args.size() != 1) return fail(command + " needs one file name");
      steps.push_back({command == "shot" ? Step::shot : Step::state, number, 0, {}, 0, args[0]});
    } else {
      return fail("unknown command '" + command + "'");
    }
  }

  return true;
}

// The virtual clock's start: VELLUX_CLOCK when it is set, else 2000-01-01 06:00.
bool clock_start_from_environment(DateTime& start, std::string& error) {
  start = DateTime{2000, 1, 1, 6, 0, 0, 0};
  const char* clock = std::getenv("VELLUX_CLOCK");
  // A variable that is set but empty is refused here, whereas an empty VELLUX_SCRIPT counts as
  // missing.
  if (clock && !parse_clock_start(clock, start)) {
    error = std::string("VELLUX_CLOCK=\"") + clock + "\" is not a time of the form YYYY-MM-DDTHH:MM:SS";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Host> make_script_host(const std::string& text, const std::string& name,
                                       std::string& error) {
  std::vector<Step> steps;
  DateTime start;
  // The script is checked first, so its error is the one reported when the clock is wrong too.
  // Steps read before a bad line are dropped with the list.
  if (!parse_script(text, name, steps, error) || !clock_start_from_environment(start, error)) return nullptr;
  return std::make_unique<ScriptHost>(std::move(steps), name, start);
}

std::unique_ptr<Host> make_headless_host(std::string& error) {
  const char* path = std::getenv("VELLUX_SCRIPT");
  if (!path || !*path) {
    error = "the headless display needs a script in VELLUX_SCRIPT";
    return nullptr;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot read the script ") + path;
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The path serves as the script's name in messages. An empty file is a valid script without
  // steps, and ends the run at the first read that needs input.
  return make_script_host(text.str(), path, error);
}

}  // namespace vellux::platform
