// The one seam between the editor and the machine it runs on. A host presents
// the screen, delivers keys and the mouse into the input state (input.hh),
// keeps the clock and makes the sounds. There are three: the SDL window, the
// terminal and the headless script runner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vellux::platform {

struct ChildProgram;

struct DateTime {
  int year, month, day;  // month 1..12, day 1..31
  int weekday;           // 0 = Sunday
  int hour, minute, second;
};

// What the editor is about to read; a host brings in new input before it.
enum class ReadKind {
  key,       // a key read that does not wait
  key_wait,  // a key read that waits until a key is there
  mouse,     // a reading of the mouse
};

class Host {
 public:
  virtual ~Host() = default;
  virtual const char* name() const = 0;

  // Called before every read of the keyboard or the mouse: show the screen if
  // it changed, take in pending input, and wait a little when none is there
  // (an idle editor must not spin).
  virtual void before_read(ReadKind kind) = 0;
  // Shows the screen now (long work calls this through present_if_due).
  virtual void present() = 0;

  virtual void bell() = 0;
  // Plays a tone and returns when it has ended.
  virtual void tone(int hz, int ticks) = 0;
  // Waits the given number of 18.2 Hz timer ticks.
  virtual void wait_ticks(int ticks) = 0;
  // Timer ticks since midnight, 18.2 a second.
  virtual int64_t ticks() = 0;
  virtual DateTime now() = 0;

  virtual void set_pointer(int /*shape*/) {}
  virtual void show_pointer(bool /*shown*/) {}
  virtual void set_typematic(int /*delay_code*/, int /*rate_code*/) {}
  // The desktop's title of the program and its clipboard, both UTF-8.
  virtual void set_title(const std::string& /*utf8*/) {}
  virtual bool has_clipboard() const { return false; }
  virtual void set_clipboard(const std::string& /*utf8*/) {}
  // Whether the program runs on the user's desktop, which may show it
  // notifications (not so for scripted runs).
  virtual bool on_desktop() const { return false; }
  // The program ends or hands the terminal to another program: restore it.
  virtual void shutdown() {}
  // Another program has had the terminal; take it back.
  virtual void resume() {}
  // Runs another program (process.hh) until it ends, with the screen and the
  // keyboard handed to it. Without a host of its own it runs on the
  // program's standard input and output.
  virtual void run_child(const ChildProgram& program);
};

Host& host();
bool has_host();
void set_host(std::unique_ptr<Host> h);

// Opens the host that VELLUX_DISPLAY (or what the machine offers) asks for
// (host_choice.cc, the one service that knows the hosts).
// `unavailable`: no display here; `invalid`: a setting or the script is wrong.
enum class HostOpening { opened, unavailable, invalid };
HostOpening open_host(std::string& error);

// The editor's state as a JSON object, written by the editor's own writer
// (set_state_writer) for the hosts that dump it; "{}" when none is set.
void set_state_writer(std::string (*writer)());
std::string editor_state();

// Shows the screen when it changed and about 1/60 s has passed since it was
// last shown; long work calls this so that its progress stays visible.
void present_if_due();
// True when present_if_due would show a changed screen now: long work that
// redraws at every step draws only the steps that can be seen.
bool present_due();

// Ends the program: exit log line, host restored, process ended with `code`.
[[noreturn]] void exit_program(int code);
// Ends the program without a word to the host, whose display is gone: exit
// log line, process ended with `code`, or with the code of an exit under way.
[[noreturn]] void exit_program_at_once(int code);
// A line for standard error written as the program ends, after the host has
// given the terminal back (written before, it would vanish with the picture).
void say_at_exit(const std::string& line);
// Whether exit_program has begun.
bool exit_under_way();
// Tests replace the ending of the process (by an exception, say).
void set_exit_hook(void (*hook)(int code));

}  // namespace vellux::platform
