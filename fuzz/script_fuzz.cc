// Any text as a headless script: it is taken as a host, or refused with
// "NAME:LINE: reason" naming a line of the text. Nothing is run (a script
// may name files to write).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/hosts/headless/host.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto host = vellux::platform::make_script_host(text, "fuzz", error);
  if (host) return 0;
  long lines = 1;
  for (char c : text) lines += c == '\n';
  char* end = nullptr;
  const long line = error.rfind("fuzz:", 0) == 0 ? std::strtol(error.c_str() + 5, &end, 10) : 0;
  if (line < 1 || line > lines || !end || *end != ':') {
    std::fprintf(stderr, "a refusal that names no line of the script: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
