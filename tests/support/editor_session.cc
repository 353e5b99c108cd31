/*
 * Starts the editor inside the test process on a scripted headless host, with its log lines
 * gathered in one vector that each fresh start empties and its exit thrown as ProgramExit.
 */
#include "support/editor_session.hh"

#include <cstdlib>
#include <stdexcept>

#include "core/startup.hh"
#include "platform/console.hh"
#include "platform/dos.hh"
#include "platform/host.hh"
#include "platform/hosts/headless/host.hh"
#include "platform/input_feed.hh"
#include "platform/log.hh"
#include "platform/screen.hh"

namespace vellux::test {

namespace {

std::vector<std::string> collected;

[[noreturn]] void throw_exit(int code) { throw ProgramExit{code}; }

}  // namespace

void set_script(const std::string& script) {
  std::string error;
  auto h = platform::make_script_host(script, "test-script", error);
  if (!h) throw std::runtime_error(error);
  platform::set_host(std::move(h));
}

void fresh_editor(const std::string& script, long long memory) {
  // Installed before initialise(), so that an end during start-up is thrown too.
  platform::set_exit_hook(throw_exit);
  collected.clear();
  platform::capture_log(&collected);
  platform::reset_input();
  set_script(script);
  setenv("VELLUX_MEMORY", std::to_string(memory).c_str(), 1);
  platform::select_video_mode(platform::mode_graphics);
  initialise();
  platform::console_clear();
  // Drops what start-up itself logged, so that tests count only their own events.
  collected.clear();
}

const std::vector<std::string>& log_lines() { return collected; }

void clear_log() { collected.clear(); }

}  // namespace vellux::test
