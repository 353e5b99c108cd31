// Whether a display server answers: the X server named by DISPLAY or the
// Wayland compositor named by WAYLAND_DISPLAY accepts a connection.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hosts.hh"

namespace vellux::platform {

namespace {

// Connects to a local socket; `abstract` names one in the abstract namespace.
bool unix_socket_answers(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  if (path.size() + 1 >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + (abstract ? 1 : 0), path.data(), path.size());
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0;
  close(fd);
  return ok;
}

// Connects over TCP, waiting at most a second (an X server over SSH).
bool tcp_answers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      ok = poll(&p, 1, 1000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

// DISPLAY is [host]:number[.screen]; an empty host or "unix" is this machine.
bool x_server_answers(const std::string& display) {
  size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = display.substr(0, colon);
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (!host.empty() && host[0] == '/') return unix_socket_answers(display, false);  // a socket path
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + number;
    return unix_socket_answers(path, false) || unix_socket_answers(path, true);
  }
  return tcp_answers(host, 6000 + std::atoi(number.c_str()));
}

bool wayland_answers(const std::string& name) {
  if (name[0] == '/') return unix_socket_answers(name, false);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && unix_socket_answers(std::string(runtime) + "/" + name, false);
}

}  // namespace

bool display_server_available() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && wayland_answers(wayland)) return true;
  const char* x = std::getenv("DISPLAY");
  return x && *x && x_server_answers(x);
}

}  // namespace vellux::platform
