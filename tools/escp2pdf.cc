// vellux-escp2pdf: a stored ESC/P print file through the virtual printer,
// to a PDF and/or to PNG pictures of its pages.
//
//   vellux-escp2pdf [--png DIR] [--dpi N] IN [OUT.pdf]
//
// Exit codes: 0 done, 1 the input could not be read or the output written,
// 2 wrong arguments.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/printers/escp.hh"
#include "platform/printers/page_drawing.hh"
#include "platform/printers/virtual_printer.hh"

namespace {

using namespace vellux::platform;

const char* usage_text =
    "Usage: vellux-escp2pdf [--png DIR] [--dpi N] IN [OUT.pdf]\n"
    "Prints the ESC/P printer bytes of IN (\"-\": standard input) on the virtual printer:\n"
    "the pages as a PDF to OUT.pdf, and with --png as DIR/page-1.png, page-2.png, ...\n"
    "(N dots per inch, 150 unless given).\n";

// Returns the exit code for wrong arguments, so that main() can report and leave in one statement.
// A null complaint prints the usage text alone.
int usage(const char* complaint) {
  if (complaint) std::fprintf(stderr, "vellux-escp2pdf: %s\n", complaint);
  std::fputs(usage_text, stderr);
  return 2;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "vellux-escp2pdf: %s\n", what.c_str());
  return 1;
}

}  // namespace

// The arguments and paths are checked before any output is started. Then each block read goes to
// two independent consumers: the interpreter that makes the pictures and the printer that makes
// the PDF. Either can be absent, but not both.
int main(int argc, char** argv) {
  std::string in, out, png_dir;
  int dpi = 150;
  bool have_in = false, have_out = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(usage_text, stdout);
      return 0;
    } else if (a == "--png" || a == "--dpi") {
      if (i + 1 >= argc) return usage((a + " needs a value").c_str());
      // The next argument is taken as the value whatever it looks like, even if it starts with
      // "-".
      std::string value = argv[++i];
      if (a == "--png") {
        png_dir = value;
      } else {
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        // *end catches trailing characters, as in "150x". A number too large for a long comes back
        // as LONG_MAX or LONG_MIN and fails the range check.
        if (value.empty() || *end || n < 10 || n > 1200)
          return usage(("--dpi wants a number from 10 to 1200, not \"" + value + "\"").c_str());
        dpi = static_cast<int>(n);
      }
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" has size 1 and passes on to the file names, where as IN it stands for standard
      // input.
      return usage(("unknown option " + a).c_str());
    } else if (!have_in) {
      in = a;
      have_in = true;
    } else if (!have_out) {
      out = a;
      have_out = true;
    } else {
      return usage("too many arguments");
    }
  }
  if (!have_in) return usage("no input file");
  if (!have_out && png_dir.empty()) return usage("no output: give OUT.pdf or --png DIR");
  if (!png_dir.empty()) {
    struct stat st;
    if (stat(png_dir.c_str(), &st) != 0) return fail(png_dir + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail(png_dir + ": " + std::strerror(ENOTDIR));
  }

  // A size limit on the output makes writing fail rather than ending the program.
  signal(SIGXFSZ, SIG_IGN);

  int fd = in == "-" ? 0 : open(in.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(in + ": " + std::strerror(errno));
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) return fail(in + ": " + std::strerror(EISDIR));
  // Writing the PDF over the print file would destroy it before it is read.
  struct stat out_st;
  // Device and inode are compared rather than names, so another spelling, a link or a redirected
  // standard input is recognised too. An output that doesn't exist yet fails stat() and passes.
  if (known && have_out && stat(out.c_str(), &out_st) == 0 && out_st.st_dev == st.st_dev &&
      out_st.st_ino == st.st_ino)
    return fail(out + ": the input file itself; give another output file");

  // Constructed even without OUT.pdf, but a job is started, written and finished only when
  // have_out is set.
  VirtualPrinter printer("pdf:" + out);
  std::string error;
  if (have_out && !printer.start_job(error)) return fail(error);
  EscpInterpreter pictures;
  // Kept outside the lambda because it runs once per block read: the numbering has to go on from
  // page-1.png across all the calls.
  int pictures_written = 0;
  // Each finished page as a picture, let go once written.
  auto write_pictures = [&]() {
    for (const EscpPage& page : pictures.take_pages()) {
      std::string path = png_dir + "/page-" + std::to_string(++pictures_written) + ".png";
      if (!write_page_png(page, path, dpi, error)) return false;
    }
    return true;
  };
  // Static, so that the 64 KiB don't lie on the stack.
  static unsigned char buffer[1 << 16];
  bool failed = false;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = in + ": " + std::strerror(errno);
      failed = true;
      break;
    }
    if (n == 0) break;
    if (!png_dir.empty()) {
      pictures.feed(buffer, static_cast<size_t>(n));
      if (!write_pictures()) {
        failed = true;
        break;
      }
    }
    // error is shared with the picture writer. The loop stops at the first failure, so it holds
    // the reason for that one.
    if (have_out && !printer.write(buffer, static_cast<size_t>(n), error)) {
      failed = true;
      break;
    }
  }
  if (fd != 0) close(fd);
  std::string finish_error;
  // The job is finished even after a failure, which is why finish_job() comes before the test of
  // failed. Its message goes to a separate string, so that it doesn't replace the earlier and more
  // telling one.
  if (have_out && !printer.finish_job(finish_error) && !failed) {
    error = finish_error;
    failed = true;
  }
  if (failed) {
    if (have_out && printer.pages() > 0)
      std::fprintf(stderr, "vellux-escp2pdf: %s kept the first %d pages\n", out.c_str(),
                   printer.pages());
    return fail(error);
  }

  int pages = printer.pages();
  if (!png_dir.empty()) {
    // Pages are collected once more after finish(), so that one completed only by the end of the
    // input is written too. The PDF job has ended by now, so a failure here changes the exit code
    // but not that file.
    pictures.finish();
    if (!write_pictures()) return fail(error);
    // With --png the count printed is that of the pictures, since without OUT.pdf the printer was
    // given nothing to count.
    pages = pictures_written;
  }
  std::printf("%d page%s\n", pages, pages == 1 ? "" : "s");
  return 0;
}
