// Any text as the answer to a number field: check_number gives 0 or a whole
// number within the bounds (the first bytes choose them), and its input-error
// alert comes exactly when the text does not begin with a number.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz_support.hh"
#include "screen/dialogs.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vellux;
  if (size < 8) return 0;
  int32_t low, high;
  std::memcpy(&low, data, 4);
  std::memcpy(&high, data + 4, 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  fuzz::fresh_editor("key enter\n");
  int32_t n = 0;
  try {
    n = check_number(text, low, high);
  } catch (const fuzz::ProgramExit&) {
    std::fprintf(stderr, "check_number waited for more than one key\n");
    std::abort();
  }
  if (n != 0 && (n < low || n > high)) {
    std::fprintf(stderr, "check_number gave %d outside %d..%d\n", n, low, high);
    std::abort();
  }
  double value = 0;
  const bool number = leading_number(text, value);
  if (!text.empty() && number == fuzz::log_has("not numeric")) {
    std::fprintf(stderr, "the input-error alert does not follow the number grammar\n");
    std::abort();
  }
  return 0;
}
