// The screen handed to a utility that ends at once, and the editor's screen
// back, in the SDL window: what the user waits for between the menu choice
// and the editor again. Beside it, in the same run, the bare start and end
// of the same program (fork, exec, wait) and one present of the window.
//   handover UTILITY_DIR     (UTILITY_DIR holds "exits.exe")
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/menu.hh"
#include "core/startup.hh"
#include "platform/host.hh"
#include "platform/hosts.hh"
#include "screen/window.hh"
#include "tools/tools.hh"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  double median, worst;
};

template <typename F>
Figures measure(int runs, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(ms_since(start));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellux;
  if (argc != 2) {
    std::fprintf(stderr, "usage: handover UTILITY_DIR\n");
    return 2;
  }
  if (access((std::string(argv[1]) + "/exits.exe").c_str(), X_OK) != 0) {
    std::fprintf(stderr, "handover: no %s/exits.exe\n", argv[1]);
    return 2;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto window = platform::make_sdl_host(error);
  if (!window) {
    std::printf("utility hand-over: skipped, no SDL window (%s)\n", error.c_str());
    return 0;
  }
  platform::set_host(std::move(window));
  initialise();
  read_menu();
  install_menu();
  redraw_window();
  platform::host().present();
  utility_dir = std::string(argv[1]) + "/";
  const std::string program = utility_dir + "exits.exe";

  constexpr int runs = 40;
  const Figures handover = measure(runs, [] {
    run_utility("exits.exe");
    platform::host().present();
  });
  const Figures spawn = measure(runs, [&] {
    pid_t pid;
    char* args[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) == 0) waitpid(pid, nullptr, 0);
  });
  const Figures present = measure(runs, [] {
    redraw_window();
    platform::host().present();
  });
  std::printf("utility hand-over and the editor's screen back (SDL window, %s driver): median %.2f ms, worst %.2f ms "
              "(goal: under 50 ms)\n",
              std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "x11", handover.median, handover.worst);
  std::printf("  beside it: fork + exec + wait of the same program %.2f ms, redraw + present of the window %.2f ms\n",
              spawn.median, present.median);
  const bool met = handover.worst < 50;
  std::printf("  %s\n", met ? "met" : "NOT MET");
  platform::exit_program(met ? 0 : 1);
}
