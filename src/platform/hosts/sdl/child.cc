// The SDL window hands its screen to another program: the child runs on a
// pseudo-terminal, its screen is shown in the window, the window's keys go
// to it. The close button ends the child, then the editor as always.
#include "platform/hosts/sdl/host.hh"
#include "platform/signals.hh"

namespace vellux::platform {

// The close button is Esc; while a child runs, it ends the child first.
void SdlHost::close_button() {
  if (child_)
    close_while_child_ = true;
  else
    deliver(keycode::esc);
}

void SdlHost::run_child(const ChildProgram& program) {
  ChildTerminal child;
  std::string error;
  if (!child.start(program, error)) return;
  child_ = &child;
  close_while_child_ = false;
  held_ = HeldKey{};
  while (!child.ended()) {
    pump();
    repeat_held_key();
    // An ending signal: the text is saved at once, then the child is told.
    check_termination();
    if (close_while_child_) {
      child.end();
      break;
    }
    show_if_changed(true);
    // Waits for the child's output a little; keys are taken in between.
    child.take_output(std::min(5, ms_until_repeat()));
  }
  child_ = nullptr;
  held_ = HeldKey{};
  if (close_while_child_) deliver(keycode::esc);
}

}  // namespace vellux::platform
