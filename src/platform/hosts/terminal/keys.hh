// The terminal's input bytes as the keyboard BIOS and the mouse driver would
// report them. The decoder is a pure function over bytes: it answers one
// complete input and its length, a partial match (more bytes are needed) or
// no match (a byte that begins nothing: the caller drops it).
//
//   "\x1b[1;5P"        Ctrl+F1 (xterm modifier parameter m = 1 + Shift 1 + Alt 2 + Ctrl 4)
//   "\x1b[27;5;127~"   Ctrl+Backspace (modifyOtherKeys)
//   "\x1b[127;5u"      Ctrl+Backspace (kitty keyboard protocol)
//   "\x1bx"            Alt+X (Alt as an Esc prefix)
//   "\x1b[<0;12;3M"    left button pressed at column 12, row 3 (SGR mouse)
//   "\x1b]52;p;aGk=\a" the PRIMARY selection holds "hi" (an answer to a query)
#pragma once

#include <cstddef>
#include <string_view>

namespace vellux::platform {

struct TerminalInput {
  enum Kind {
    key,           // `code`: a BIOS key code
    mouse,         // a mouse report
    suspend,       // Ctrl+Z: the user asks for the shell
    kitty_flags,   // the answer to the kitty keyboard query; `code` the flags
    mode_report,   // a DECRQM answer: mode `code`, `value` (1, 2 set or reset; 0 unknown)
    cell_pixels,   // the size of a cell: `x` wide, `y` high, in pixels
    attributes,    // the primary device attributes: the last answer to our queries
    palette_colour,  // an OSC 4 answer: palette entry `code` is `value` (0xRRGGBB)
    default_colour,  // an OSC 10 or 11 answer: the default foreground (`code` 10) or background (11) is `value`
    clipboard_text,  // an OSC 52 answer: `text` in base64 from selection `code` ('c', 'p'; 0 unsaid);
                     // `value` 1 when too long to take (the rest up to its end is to be dropped)
    paste_request,   // Ctrl+Shift+V, where the terminal tells it from Ctrl+V: paste the CLIPBOARD
    ignored,       // a complete sequence that means nothing here
  };
  Kind kind = ignored;
  int code = 0;
  int value = 0;
  // Mouse: the button byte of the report (low two bits the button, 3 none;
  // +4 Shift, +8 Alt, +16 Ctrl, +32 motion, +64 wheel), the position counted
  // from 1 (columns and rows, or pixels), and whether a button was let go.
  int button = 0;
  int x = 0, y = 0;
  bool release = false;
  std::string_view text;  // within the decoded bytes
};

enum class DecodeStatus { complete, partial, no_match };

struct Decoded {
  DecodeStatus status = DecodeStatus::no_match;
  size_t length = 0;  // bytes taken when complete
  TerminalInput input;
};

struct DecodeOptions {
  // The byte the Backspace key sends (the terminal's erase character); the
  // other of 08h and 7Fh is then Ctrl+Backspace.
  unsigned char backspace = 0x7F;
  // No more bytes are coming soon (the Esc timeout ran out): a lone Esc is
  // the Esc key and an unfinished sequence is cancelled.
  bool at_end = false;
};

Decoded decode_terminal_input(std::string_view bytes, const DecodeOptions& options);

// The longest clipboard answer taken, in base64.
constexpr size_t longest_clipboard_answer = size_t{4} << 20;

// The mouse button byte's modifier bits as the keyboard's shift flags.
int mouse_shift_flags(int button);

}  // namespace vellux::platform
