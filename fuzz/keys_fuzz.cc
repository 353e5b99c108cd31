// Any bytes as a sequence of key presses and mouse events run against a
// fresh editor, through the event poll as the main loop runs it, dialogs
// and questions included; the text keeps its rules after every event.
//
// The commands that reach outside the process are left out: reading and
// writing files, printing, the utilities and the shell, and Quit (whose
// question can save). The menu bar is not installed, so that no menu
// choice leads to them either.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/dispatch.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "edit/mouse.hh"
#include "fuzz_support.hh"
#include "platform/events.hh"
#include "platform/keys.hh"

namespace vellux::fuzz {
namespace {

bool reaches_outside(Command c) {
  switch (c) {
    case Command::read: case Command::write: case Command::block_write: case Command::print_block:
    case Command::print_text: case Command::quit: case Command::free_space: case Command::copy_files:
    case Command::kill_files: case Command::rename_file: case Command::make_folder:
    case Command::remove_folder: case Command::change_directory: case Command::dos_shell:
      return true;
    default: return false;
  }
}

// Every key code of a command that stays inside, and the plain keys.
const std::vector<int>& command_keys() {
  static const std::vector<int> keys = [] {
    std::vector<int> out;
    for (int code = 0; code <= 0xFFFF; ++code) {
      const Command c = command_for_code(code);
      if (c != Command::type && !reaches_outside(c)) out.push_back(code);
    }
    return out;
  }();
  return keys;
}

void safe_key(int code) {
  if (reaches_outside(command_for_code(code))) return;
  on_key(code);
}

// Two to four bytes a step: the first says what, the rest give the code,
// the character or the place.
std::string script_of(const uint8_t* data, size_t size) {
  std::string script;
  size_t at = 0;
  auto next = [&] { return at < size ? data[at++] : uint8_t{0}; };
  while (at < size) {
    const uint8_t what = next();
    if (what < 0x60) {
      const auto& keys = command_keys();
      script += "key " + hex_code(keys[(what * 256 + next()) % keys.size()]) + "\n";
    } else if (what < 0xA0) {
      script += "key " + hex_code(platform::bios_code_for_char(next())) + "\n";
    } else if (what < 0xC0) {
      const int code = next() << 8 | next();
      script += "key " + hex_code(code) + "\n";
    } else if (what < 0xE0) {
      const int mx = next() * 640 / 256, my = next() * 480 / 256;
      script += "mouse " + std::to_string(mx) + " " + std::to_string(my) + " " + std::to_string(what & 3) + "\n";
    } else {
      const int mx = next() * 640 / 256, my = next() * 480 / 256;
      script += "click " + std::to_string(mx) + " " + std::to_string(my) + ((what & 1) ? " right\n" : " left\n");
    }
  }
  return script;
}

}  // namespace
}  // namespace vellux::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vellux;
  if (size > 4096) return 0;  // long runs add little and slow everything
  const std::string script = fuzz::script_of(data, size);
  // VELLUX_FUZZ_SHOW=1 with an input file: its script, for a headless run by hand.
  if (std::getenv("VELLUX_FUZZ_SHOW")) std::fputs(script.c_str(), stderr);
  fuzz::fresh_editor(script);
  platform::set_event_handlers(fuzz::safe_key, nullptr, mouse_button_handler);
  try {
    // The script's end ends the run (code 3) when the editor reads again.
    for (int steps = 0; steps < 100000 && !quit_flag; ++steps) {
      platform::poll_event();
      fuzz::check_invariants("an event");
    }
  } catch (const fuzz::ProgramExit&) {
    // The program ends here, in the middle of whatever read the last input
    // (a drag, a dialog): nothing of that half-done step is kept.
  }
  return 0;
}
