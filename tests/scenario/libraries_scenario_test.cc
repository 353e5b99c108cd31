// The real programs on a system without the libraries they load when they
// need them (SDL2 for the window, cairo for the printed page): the dynamic
// loader's audit module hides them, as if they were not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

std::map<std::string, std::string> hiding(const std::string& libraries) {
  return {{"LD_AUDIT", VELLUX_HIDE_LIBRARIES}, {"HIDE_LIBRARIES", libraries}};
}

// Without SDL the window fails as it does without a display, saying why.
TEST(LibrariesScenario, WindowWithoutSdlIsNoDisplay) {
  const std::string dir = scratch_dir();
  Launch run{"key space\nkey esc\n"};
  run.display = "sdl";
  run.env = hiding("libSDL2-2.0.so.0");
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("VELLUX v4.0 requires VGA!!!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("(cannot load libSDL2-2.0.so.0: "), std::string::npos) << r.err;
}

// Headless, nothing of the four is needed; printing to a PDF then finds the
// printer not ready: the file named for the pages keeps what it held, the
// text stays as it was.
TEST(LibrariesScenario, HeadlessRunsWithoutThemAndPdfPrinterIsNotReady) {
  const std::string dir = scratch_dir();
  write_file(dir + "t.txt", "first line\r\nsecond line\r\n");
  write_file(dir + "out.pdf", "the last job's pages");
  Launch run{"key space\nkey a\nkey ctrl+p\nkey enter\nstate s.json\nkey esc\nkey n\n", {"t.txt"}};
  run.env = hiding("libSDL2-2.0.so.0:libX11.so.6:libcairo.so.2:libfreetype.so.6");
  run.env["VELLUX_PRINTER"] = "pdf:" + dir + "out.pdf";
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 3u);  // All or Prints, the printer, the quit
  EXPECT_EQ(alerts[1]["text"], "VELLUX v4.0||Printer NOT ready! ");
  EXPECT_TRUE(r.events("print").empty());
  EXPECT_EQ(read_file(dir + "out.pdf"), "the last job's pages");
  EXPECT_EQ(read_json(dir + "s.json")["lines"], nlohmann::json::array({"first line", "second line"}));
}

// vellux-escp2pdf names the library and writes neither a PDF nor a picture.
TEST(LibrariesScenario, Escp2PdfWithoutCairoSaysSo) {
  const std::string dir = scratch_dir();
  std::filesystem::create_directory(dir + "pages");
  const std::string fixture = std::string(VELLUX_SOURCE_DIR) + "/tests/fixtures/invoice.prn";
  for (const std::string output : {"out.pdf", "--png pages"}) {
    const std::string command = "cd '" + dir + "' && LD_AUDIT='" VELLUX_HIDE_LIBRARIES "' HIDE_LIBRARIES=libcairo.so.2 '" +
                                VELLUX_ESCP2PDF + "' '" + fixture + "' " + output + " 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output << ": " << status;
    EXPECT_EQ(read_file(dir + "err.txt").rfind("vellux-escp2pdf: cannot load libcairo.so.2: ", 0), 0u)
        << output << ": " << read_file(dir + "err.txt");
    EXPECT_FALSE(std::filesystem::exists(dir + "out.pdf")) << output;
    EXPECT_TRUE(std::filesystem::is_empty(dir + "pages")) << output;
  }
}

}  // namespace
}  // namespace vellux::test
