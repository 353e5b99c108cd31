// A child program on a pseudo-terminal, shown on the VGA screen, for the
// hosts that have no terminal to hand over (the window, the headless host):
// the command interpreter as a full terminal on the 80 x 25 text screen, a
// utility's text written over the editor's picture by the text console.
// Keys go to it as BIOS codes and leave as the bytes a terminal sends.
#pragma once

#include <string>

#include "platform/process.hh"

struct VTerm;
struct VTermScreen;

namespace vellux::platform {

class ChildTerminal {
 public:
  ChildTerminal() = default;
  ~ChildTerminal();  // a child that still runs is ended
  ChildTerminal(const ChildTerminal&) = delete;
  ChildTerminal& operator=(const ChildTerminal&) = delete;

  bool start(const ChildProgram& program, std::string& error);
  // Takes in what the child wrote, waiting up to `timeout_ms` for it; true
  // when something came.
  bool take_output(int timeout_ms);
  // Whether the child has ended; what it wrote before is all shown then.
  bool ended();
  // One key as the keyboard BIOS codes it.
  void send_key(int bios_code);
  // Takes in the child's output until it waits for input (or ends, or has
  // been silent for `patience_ms`): what a script waits for before its next step.
  void settle(int patience_ms);
  // Ends the child now.
  void end();

  // The bytes a key gives the child (no child needed).
  std::string key_bytes(int bios_code);

 private:
  void make_vterm();
  void show_screen();
  void write_over_picture(const char* bytes, size_t n);
  void write_to_child(const char* bytes, size_t n);
  friend struct ChildTerminalCallbacks;

  ChildKind kind_ = ChildKind::utility;
  int pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
  bool dirty_ = false;
  int cursor_row_ = 0, cursor_column_ = 0;
  bool cursor_visible_ = true;
  std::string pending_;        // a UTF-8 character or escape sequence cut in two
  std::string* capture_ = nullptr;  // key_bytes collects here instead of sending
};

}  // namespace vellux::platform
