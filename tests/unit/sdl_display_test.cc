// Whether a display server answers, for the choice between the window and the
// terminal: the server's socket must accept a connection.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/hosts.hh"

namespace vellux::platform {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A listening local socket at a path, standing in for a compositor.
class Listener {
 public:
  explicit Listener(const std::string& path) : path_(path) {
    unlink(path.c_str());
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd_, 4) == 0;
  }
  ~Listener() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
};

// The cases with a compositor listening at $XDG_RUNTIME_DIR/wayland-test.
void expect_answers(const std::string& dir) {
  Listener compositor(dir + "/wayland-test");
  ASSERT_TRUE(compositor.ok());
  struct Case {
    const char* display;
    const char* wayland;
    bool answers;
  } cases[] = {
      {nullptr, nullptr, false},
      {"", "", false},
      {":4711", nullptr, false},  // no X server there
      {"unix:4711.0", nullptr, false},
      {"no-colon", nullptr, false},
      {":x", nullptr, false},
      {nullptr, "wayland-test", true},  // in XDG_RUNTIME_DIR
      {nullptr, "wayland-gone", false},
      {":4711", "wayland-test", true},
  };
  for (const Case& c : cases) {
    ScopedEnv x("DISPLAY", c.display);
    ScopedEnv w("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(display_server_available(), c.answers)
        << "DISPLAY=" << (c.display ? c.display : "(unset)") << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)");
  }
  std::string absolute = dir + "/wayland-test";
  ScopedEnv x("DISPLAY", nullptr);
  ScopedEnv w("WAYLAND_DISPLAY", absolute.c_str());
  EXPECT_TRUE(display_server_available()) << "WAYLAND_DISPLAY=" << absolute;
}

TEST(SdlDisplay, OnlyAServerThatAnswersCounts) {
  std::string dir = "/tmp/vellux-display-test-" + std::to_string(getpid());
  ASSERT_TRUE(mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST);
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.c_str());
  expect_answers(dir);
  rmdir(dir.c_str());
}

}  // namespace
}  // namespace vellux::platform
