/*
 * Sends a desktop notification by spawning gdbus as a child process. The sender works out the bus
 * address, builds the argument list and environment, and returns without waiting for the child.
 * Each child's pid goes into a shared list, which is swept for ended children at the start of the
 * next send or whenever the reaping function is called.
 */
#include "platform/notification.hh"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace vellux::platform {

namespace {

std::vector<pid_t> senders;  // not yet reaped

// A string in GVariant's text form: quoted, with its quotes and backslashes
// escaped, so that no text is read as anything else.
std::string gvariant_string(const std::string& utf8) {
  // For example, it's becomes 'it\'s', still one string to the parser.
  std::string out = "'";
  for (const char c : utf8) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

std::string find_in_path(const char* program) {
  const char* path = std::getenv("PATH");
  const std::string_view dirs = path && *path ? path : "/usr/bin:/bin";
  // `<=` lets an empty last entry count: for "/a:" the second pass has at = 3 = size and tries the
  // current directory, as an empty PATH entry means.
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string_view dir = dirs.substr(at, end - at);
    const std::string full = std::string(dir.empty() ? "." : dir) + "/" + program;
    if (::access(full.c_str(), X_OK) == 0) return full;
    at = end + 1;
  }
  return "";
}

}  // namespace

std::string session_bus_address() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return "";
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st;
  if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return "";
  return "unix:path=" + socket;
}

std::vector<std::string> notification_command(const std::string& gdbus, const std::string& summary) {
  if (gdbus.empty()) return {};
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
  // expire_timeout), each argument typed so that no introspection is needed.
  return {gdbus, "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.Notifications",
          "--object-path", "/org/freedesktop/Notifications", "--method", "org.freedesktop.Notifications.Notify",
          gvariant_string("VELLUX"), "uint32 0", gvariant_string("document-print"), gvariant_string(summary),
          gvariant_string(""), "@as []", "@a{sv} {}", "int32 -1"};
}

void notify_desktop(const std::string& summary) {
  reap_notifications();
  const std::string bus = session_bus_address();
  if (bus.empty()) return;
  std::vector<std::string> command = notification_command(find_in_path("gdbus"), summary);
  if (command.empty()) return;
  // argv and envp only point into `command` and `bus_setting`, so neither may change or go away
  // before the spawn.
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The editor's environment with the bus named, so that gdbus never
  // starts one of its own.
  std::string bus_setting = "DBUS_SESSION_BUS_ADDRESS=" + bus;
  std::vector<char*> envp;
  // 25 is the length of the name with its "="; the inherited entry is left out so that the one
  // added below is the only one.
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).substr(0, 25) != "DBUS_SESSION_BUS_ADDRESS=") envp.push_back(*e);
  envp.push_back(bus_setting.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // gdbus prints the reply or an error, which would otherwise land on the terminal.
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // none of the editor's files
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Blocked and ignored signals survive an exec, so the child starts with none blocked and all at
  // their defaults.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Its own process group: Ctrl+C on the terminal is not for it.
  posix_spawnattr_setpgroup(&attributes, 0);
  // The mask, defaults and group set above take effect only through these flags.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0) senders.push_back(pid);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

void reap_notifications() {
  senders.erase(std::remove_if(senders.begin(), senders.end(),
                               [](pid_t pid) {
                                 int status;
                                 // 0 means still running, so the pid stays. The pid itself (ended)
                                 // or -1 (no such child any more) removes it, so no entry can
                                 // linger.
                                 return ::waitpid(pid, &status, WNOHANG) != 0;
                               }),
                senders.end());
}

}  // namespace vellux::platform
