// Any bytes as a print job for the virtual printer: the pages are the same
// whether the bytes come in one piece or cut in two anywhere (the first two
// bytes say where), and every run holds printable codes on a page of a size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/printers/escp.hh"

namespace {

[[noreturn]] void broken(const char* rule) {
  std::fprintf(stderr, "printer: %s\n", rule);
  std::abort();
}

bool same_pages(const std::vector<vellux::platform::EscpPage>& a, const std::vector<vellux::platform::EscpPage>& b) {
  if (a.size() != b.size()) return false;
  for (size_t p = 0; p < a.size(); ++p) {
    if (a[p].width != b[p].width || a[p].height != b[p].height || a[p].runs.size() != b[p].runs.size()) return false;
    for (size_t r = 0; r < a[p].runs.size(); ++r) {
      const auto &x = a[p].runs[r], &y = b[p].runs[r];
      if (x.x != y.x || x.y != y.y || x.advance != y.advance || x.attributes != y.attributes || x.text != y.text)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vellux::platform;
  if (size < 2) return 0;
  const std::string_view job(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t cut = (data[0] << 8 | data[1]) % (job.size() + 1);

  const std::vector<EscpPage> whole = escp_pages(job);
  EscpInterpreter split;
  split.feed(job.substr(0, cut));
  split.feed(job.substr(cut));
  split.finish();
  if (!same_pages(whole, split.pages())) broken("a cut in the bytes changed the pages");
  for (const EscpPage& page : whole) {
    if (page.width <= 0 || page.height <= 0) broken("a page without a size");
    for (const EscpRun& run : page.runs) {
      if (run.advance <= 0) broken("a run whose cells have no width");
      for (unsigned char c : run.text)
        if (c < 0x20) broken("a control code printed as a character");
    }
  }
  return 0;
}
