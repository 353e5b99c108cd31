// The terminal device under the terminal host: raw mode, the alternate
// screen, the hidden cursor, mouse reports and the keyboard modes, all undone
// on every way out: the exit path, a crash signal (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT: restored, then the signal goes on) and a stop (Ctrl+Z,
// SIGTSTP). SIGWINCH and SIGCONT are noted for the host to act on.
#pragma once

#include <string>
#include <string_view>

namespace vellux::platform {

struct TerminalModes {
  bool xterm_keys = true;    // modifyOtherKeys, Alt as Esc, Shift for the mouse (not on the Linux console)
  bool kitty_keys = false;   // the kitty keyboard protocol, once the terminal answered its query
  bool pixel_mouse = false;  // mouse reports in pixels (1016), once the terminal offered them
};

// Takes the terminal on the two descriptors: keeps its settings, installs
// the signal handlers. False, with the reason, when they are no terminal.
bool tty_open(int in_fd, int out_fd, std::string& error);
// Raw mode and the modes; after a stop, the terminal taken back.
void tty_enter(const TerminalModes& modes);
// Turns on the modes of `modes` that are not on yet (a terminal's answer
// arrived); they are undone with the rest.
void tty_add_modes(const TerminalModes& modes);
// What puts the terminal's colour palette back on every way out (empty:
// nothing was changed).
void tty_set_palette_restore(std::string_view sequence);
// The terminal as it was before; nothing when it is not taken.
void tty_leave();
bool tty_entered();
// The terminal's erase character before raw mode (what Backspace sends).
unsigned char tty_erase_char();
// Writes all of `bytes`; false when the terminal is gone.
bool tty_write(std::string_view bytes);
// The window's columns and rows, and its size in pixels (0 when unknown).
bool tty_size(int& columns, int& rows, int& width_px, int& height_px);
// Whether the window was resized, or the program continued after a stop,
// since the last asking.
bool tty_take_resize();
bool tty_take_continue();
// Ctrl+Z: the terminal back to the shell and the program stopped, when the
// shell has job control; false when stopping is not possible.
bool tty_suspend();

}  // namespace vellux::platform
