// Free Space: the room left on the file system of the current directory, and
// one line for each of the other file systems mounted.
#include <mntent.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <set>

#include "common.hh"

namespace {

// 1234567 -> "1,234,567"
std::string grouped(unsigned long long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// A size in the largest unit that keeps it at 1 or more: "12.3 GB".
std::string brief(unsigned long long bytes) {
  const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  while (v >= 1024 && u < 5) {
    v /= 1024;
    ++u;
  }
  char text[32];
  std::snprintf(text, sizeof text, u ? "%.1f %s" : "%.0f %s", v, units[u]);
  return text;
}

// File systems of the kernel's own that hold no files of the user.
bool is_pseudo(const std::string& type) {
  static const std::set<std::string> pseudo = {
      "proc",     "sysfs",    "cgroup",    "cgroup2",   "devpts",   "mqueue",  "securityfs",
      "debugfs",  "tracefs",  "pstore",    "bpf",       "configfs", "fusectl", "hugetlbfs",
      "autofs",   "binfmt_misc", "nsfs",   "efivarfs",  "rpc_pipefs", "devtmpfs", "ramfs"};
  return pseudo.count(type) > 0;
}

}  // namespace

int main() {
  using namespace utility;
  say_line("Free Space");
  char cwd[4096];
  const char* here = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  struct statvfs fs;
  if (::statvfs(".", &fs) != 0) {
    say_line(std::string(here) + ": " + system_message(errno));
    return finish(1);
  }
  const unsigned long long free_bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
  const unsigned long long total = static_cast<unsigned long long>(fs.f_blocks) * fs.f_frsize;
  say_line(std::string(here) + ":");
  say_line("  " + grouped(free_bytes) + " bytes free of " + grouped(total) + " (" + brief(free_bytes) + " of " +
           brief(total) + ")");

  if (FILE* mounts = ::setmntent("/proc/self/mounts", "r")) {
    std::set<std::string> seen;
    bool heading = false;
    while (mntent* m = ::getmntent(mounts)) {
      const std::string dir = m->mnt_dir;
      if (is_pseudo(m->mnt_type) || !seen.insert(dir).second) continue;
      struct statvfs other;
      if (::statvfs(m->mnt_dir, &other) != 0 || other.f_blocks == 0) continue;
      if (other.f_fsid && other.f_fsid == fs.f_fsid) continue;  // where we are: said above
      if (!heading) say_line("Other file systems:");
      heading = true;
      const unsigned long long f = static_cast<unsigned long long>(other.f_bavail) * other.f_frsize;
      const unsigned long long t = static_cast<unsigned long long>(other.f_blocks) * other.f_frsize;
      say_line("  " + dir + "  " + brief(f) + " free of " + brief(t));
    }
    ::endmntent(mounts);
  }
  return finish(0);
}
