// Any bytes as the terminal's input, decoded as the terminal host does:
// complete inputs taken off the front, a byte that begins nothing dropped,
// and at the end of the bytes (the Esc timeout) nothing left unfinished.
// Every answer takes bytes that are there, and a key is a 16-bit code. (A
// mouse position may come out 0 or below from an old-style report: the host
// clamps it to the screen.)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/hosts/terminal/keys.hh"

namespace {

[[noreturn]] void broken(const char* rule, size_t at) {
  std::fprintf(stderr, "decoder: %s at byte %zu\n", rule, at);
  std::abort();
}

void decode_all(std::string_view bytes, unsigned char backspace) {
  using namespace vellux::platform;
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    Decoded d = decode_terminal_input(rest, {backspace, false});
    if (d.status == DecodeStatus::partial) d = decode_terminal_input(rest, {backspace, true});
    switch (d.status) {
      case DecodeStatus::partial: broken("an unfinished sequence at the end of the input", at);
      case DecodeStatus::no_match: ++at; break;
      case DecodeStatus::complete:
        if (d.length == 0 || d.length > rest.size()) broken("a length outside the bytes", at);
        if (d.input.kind == TerminalInput::key && (d.input.code < 0 || d.input.code > 0xFFFF))
          broken("a key code outside 16 bits", at);
        at += d.length;
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  decode_all(bytes, 0x7F);
  decode_all(bytes, 0x08);
  return 0;
}
