#include "platform/host.hh"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>

#include "platform/log.hh"
#include "platform/process.hh"
#include "platform/screen.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

std::unique_ptr<Host> current;
void (*exit_hook)(int) = nullptr;

using Clock = std::chrono::steady_clock;
constexpr auto present_gap = std::chrono::milliseconds(16);  // about one display refresh
Clock::time_point last_present;
uint64_t presented_generation = ~0ull;
std::string (*state_writer)() = nullptr;
int exit_code = -1;  // the code exit_program is ending with
std::string last_words;  // for standard error at the end

void write_last_words() {
  if (last_words.empty()) return;
  std::fputs(last_words.c_str(), stderr);
  std::fflush(stderr);
  last_words.clear();
}

// A host that shows nothing and reads nothing, standing in before a real one
// is opened so that no call finds an empty seam.
class NullHost final : public Host {
 public:
  const char* name() const override { return "none"; }
  void before_read(ReadKind) override {}
  void present() override {}
  void bell() override {}
  void tone(int, int) override {}
  void wait_ticks(int) override {}
  int64_t ticks() override { return 0; }
  DateTime now() override { return {2000, 1, 1, 6, 0, 0, 0}; }
} null_host;

}  // namespace

void Host::run_child(const ChildProgram& program) {
  ChildLaunch launch(program, nullptr);
  const pid_t pid = fork();
  if (pid == 0) launch.exec();
  launch.started(pid);
  if (pid > 0) wait_child(pid);
}

Host& host() { return current ? *current : null_host; }
bool has_host() { return current != nullptr; }
void set_host(std::unique_ptr<Host> h) { current = std::move(h); }

void present_if_due() {
  check_termination();
  if (screen.generation == presented_generation) return;
  auto now = Clock::now();
  if (now - last_present < present_gap) return;
  last_present = now;
  presented_generation = screen.generation;
  host().present();
}

bool present_due() { return Clock::now() - last_present >= present_gap; }

void set_state_writer(std::string (*writer)()) { state_writer = writer; }

std::string editor_state() { return state_writer ? state_writer() : std::string("{}"); }

void set_exit_hook(void (*hook)(int)) { exit_hook = hook; }

void exit_program(int code) {
  log_event("exit", {{"code", code}});
  if (exit_hook) {
    write_last_words();
    exit_hook(code);
    std::abort();  // a hook must not return
  }
  exit_code = code;
  if (current) current->shutdown();
  write_last_words();
  close_log();
  std::fflush(stdout);
  std::exit(code);
}

void exit_program_at_once(int code) {
  if (exit_under_way()) {
    code = exit_code;  // its exit line is written
  } else {
    log_event("exit", {{"code", code}});
  }
  write_last_words();
  if (exit_hook) {
    exit_hook(code);
    std::abort();
  }
  close_log();
  std::fflush(stdout);
  std::fflush(stderr);
  // Without the exit handlers: the host's would call into its lost display.
  _exit(code);
}

void say_at_exit(const std::string& line) { last_words += line + "\n"; }

bool exit_under_way() { return exit_code >= 0; }

}  // namespace vellux::platform
