// Desktop text typed into the editor: line ends of any kind are Enter, the
// characters of code page 437 their keys, the rest left out and counted.
// A print job's PDF before the title for five seconds. The session bus a
// notification goes to.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/desktop.hh"
#include "platform/host.hh"
#include "platform/keys.hh"
#include "platform/notification.hh"

namespace vellux::platform {
namespace {

TEST(PastedText, BecomesTheKeysThatTypeIt) {
  struct Case {
    const char* utf8;
    std::vector<int> keys;
    int skipped;
  };
  const int enter = keycode::enter, tab = keycode::tab;
  const Case cases[] = {
      {"ab", {0x1E61, 0x3062}, 0},
      {"a\r\nb\nc\rd", {0x1E61, enter, 0x3062, enter, 0x2E63, enter, 0x2064}, 0},
      {"\tx", {tab, 0x2D78}, 0},
      {"\xc3\xbc\xe2\x89\xa1", {0x0081, 0x00F0}, 0},     // ü and ≡ have codes
      {"a\xe2\x82\xac" "b\x01", {0x1E61, 0x3062}, 2},     // € and a control do not
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    int skipped = -1;
    EXPECT_EQ(keys_for_pasted_text(c.utf8, skipped), c.keys) << c.utf8;
    EXPECT_EQ(skipped, c.skipped) << c.utf8;
  }
}

// A host that keeps the titles it was given, on a clock the test sets.
class TitleHost final : public Host {
 public:
  std::vector<std::string>* titles;
  int64_t* clock;
  TitleHost(std::vector<std::string>* t, int64_t* c) : titles(t), clock(c) {}
  const char* name() const override { return "titles"; }
  void before_read(ReadKind) override {}
  void present() override {}
  void bell() override {}
  void tone(int, int) override {}
  void wait_ticks(int) override {}
  int64_t ticks() override { return *clock; }
  DateTime now() override { return {}; }
  void set_title(const std::string& utf8) override { titles->push_back(utf8); }
};

TEST(PrintAnnouncement, StandsBeforeTheTitleForFiveSeconds) {
  std::vector<std::string> titles;
  int64_t clock = 1000;
  set_host(std::make_unique<TitleHost>(&titles, &clock));
  reset_desktop();
  set_title("VELLUX v4.0 - a.txt");
  announce_printed("/home/ann/vellux-print-1.pdf");
  clock += 90;
  expire_announcement();
  // The editor's own title changes meanwhile: the announcement stays before it.
  set_title("VELLUX v4.0 - b.txt");
  clock += 1;
  expire_announcement();
  expire_announcement();
  // A path that is not UTF-8 is shown as code page 437; the clock's return
  // to 0 at midnight ends the announcement.
  clock = 1572000;
  announce_printed("/tmp/\x81.pdf");
  clock = 3;
  expire_announcement();
  set_host(nullptr);
  reset_desktop();
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "VELLUX v4.0 - a.txt",
                        "Printed to /home/ann/vellux-print-1.pdf - VELLUX v4.0 - a.txt",
                        "Printed to /home/ann/vellux-print-1.pdf - VELLUX v4.0 - b.txt",
                        "VELLUX v4.0 - b.txt",
                        "Printed to /tmp/\xc3\xbc.pdf - VELLUX v4.0 - b.txt",
                        "VELLUX v4.0 - b.txt",
                    }));
}

// Where the session bus is: the setting, else the user's runtime folder's
// socket; else none, and then no notification.
TEST(Notification, SessionBusFromTheSettingOrTheRuntimeSocket) {
  std::filesystem::create_directories(VELLUX_TEST_TMP);
  std::string pattern = std::string(VELLUX_TEST_TMP) + "/bus.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern + "/";
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}) {
    const char* v = std::getenv(name);
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
  EXPECT_EQ(session_bus_address(), "unix:path=/run/user/1000/bus");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
  EXPECT_EQ(session_bus_address(), "");  // no socket there
  std::ofstream(dir + "bus").put('x');
  EXPECT_EQ(session_bus_address(), "");  // a file is no bus
  std::filesystem::remove(dir + "bus");
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = dir + "bus";
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(session_bus_address(), "unix:path=" + path);
  ::close(s);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(session_bus_address(), "");
  std::filesystem::remove_all(dir);
  for (const Saved& v : saved)
    if (v.value) ::setenv(v.name.c_str(), v.value->c_str(), 1);
    else ::unsetenv(v.name.c_str());
}

TEST(Notification, EveryTextIsQuotedForGdbus) {
  const auto command = notification_command("/usr/bin/gdbus", "Printed to /a'b\\c.pdf");
  ASSERT_EQ(command.size(), 19u);
  EXPECT_EQ(command[0], "/usr/bin/gdbus");
  EXPECT_EQ(command[14], "'Printed to /a\\'b\\\\c.pdf'");
  EXPECT_TRUE(notification_command("", "x").empty());
}

}  // namespace
}  // namespace vellux::platform
