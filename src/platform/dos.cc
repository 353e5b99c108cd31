/*
 * Answers the editor's questions to the operating system from the environment, /proc and POSIX
 * calls, and passes mode and keyboard settings to the screen and the host. The command tail is
 * plain shared state: it is empty until set_command_tail is called.
 */
#include "platform/dos.hh"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host.hh"
#include "platform/log.hh"
#include "platform/screen.hh"

namespace vellux::platform {

namespace {

constexpr long long memory_cap = 2147483647LL;
std::string tail;

long long physical_memory_available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  // Reads a line such as "MemAvailable: 1000 kB" as three words, which gives 1,024,000 bytes.
  while (meminfo >> key >> kb >> unit)
    if (key == "MemAvailable:") return kb * 1024;
  // Used when /proc gives no figure; if sysconf fails too, the cap itself is the answer.
  long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  return pages > 0 && size > 0 ? static_cast<long long>(pages) * size : memory_cap;
}

}  // namespace

long long largest_free_memory() {
  // Stays -1 while there is no usable setting, so a setting of 0 is still honoured.
  long long bytes = -1;
  if (const char* setting = std::getenv("VELLUX_MEMORY")) {
    char* end = nullptr;
    // strtoll sets errno only on failure, so an older ERANGE must be cleared first.
    errno = 0;
    long long v = std::strtoll(setting, &end, 10);
    // The whole text must be a number: "64K" stops at the K and falls through to the warning, "-5"
    // becomes 0, and a figure too large for long long becomes the cap.
    if (end != setting && *end == '\0' && errno == 0 && v >= 0) {
      bytes = v;
    } else if (end != setting && *end == '\0' && (errno == ERANGE || v < 0)) {
      bytes = v < 0 ? 0 : memory_cap;  // absurd figures are held within range
    } else {
      static bool warned = false;
      if (!warned)
        std::fprintf(stderr, "vellux: VELLUX_MEMORY=\"%s\" is not a number of bytes; using the free memory\n",
                     setting);
      warned = true;
    }
  }
  if (bytes < 0) bytes = physical_memory_available();
  return bytes > memory_cap ? memory_cap : bytes;
}

void set_command_tail(const std::string& t) { tail = t; }
const std::string& command_tail() { return tail; }

std::string current_directory() {
  std::string dir;
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    // ERANGE means the buffer was too small, so it is doubled and tried again; other failures give
    // the root.
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  dir = buf.data();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

int ems_free_pages() { return 0; }

void select_video_mode(int mode) {
  set_video_mode(mode);
  log_event("mode", {{"mode", mode}});
}

void set_typematic(int delay_code, int rate_code) {
  log_event("typematic", {{"delay", delay_code}, {"rate", rate_code}});
  if (has_host()) host().set_typematic(delay_code, rate_code);
}

}  // namespace vellux::platform
