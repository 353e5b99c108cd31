/*
 * Reads a number from the start of a typed text and narrows it to a whole number in a range. The
 * leading characters choose between a plain digit loop for bases 2, 8 and 16 and a decimal reader
 * built on std::from_chars. Failure to find a number is reported by a false result up to
 * check_number, which shows the alert. Since 0 also stands for a refusal, a caller can tell the
 * two apart only when its range leaves out 0, as 1..999 does.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "screen/alerts.hh"
#include "screen/dialogs.hh"

namespace vellux {

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base used here, so a character that is no digit ends the loop in
  // radix_number just as a digit too large for the base does.
  return 99;
}

// Digits of `base` from `at`; false when not one is there.
bool radix_number(std::string_view text, size_t at, int base, double& value) {
  // Summing in a double lets a long run of digits lose precision instead of wrapping. "1Fz" in
  // base 16 gives 1, then 1 * 16 + 15 = 31, and stops at the z.
  value = 0;
  size_t start = at;
  while (at < text.size() && digit_value(text[at]) < base) value = value * base + digit_value(text[at++]);
  return at > start;
}

bool is_digit(std::string_view text, size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; }

// Sign, digits, point, fraction, exponent: "-2.5E3", "7.", ".5", "1d2".
bool decimal_number(std::string_view text, size_t at, double& value) {
  std::string number;
  bool negative = false;
  // std::from_chars takes no leading plus, so the sign is kept apart and applied at the end.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  size_t digits = 0;
  long whole_digits = 0;  // digits before the point, leading zeros left out
  while (is_digit(text, at)) {
    if (whole_digits > 0 || text[at] != '0') ++whole_digits;
    number += text[at++];
    ++digits;
  }
  if (at < text.size() && text[at] == '.') {
    number += text[at++];
    while (is_digit(text, at)) number += text[at++], ++digits;
  }
  if (digits == 0) return false;
  // The exponent counts only when digits follow its letter (and sign).
  long exponent = 0;
  if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
    size_t e = at + 1;
    bool minus = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) minus = text[e++] == '-';
    if (is_digit(text, e)) {
      // The cap keeps a long exponent from overflowing.
      for (; is_digit(text, e); ++e) exponent = std::min(exponent * 10 + (text[e] - '0'), 1000000L);
      if (minus) exponent = -exponent;
      // Rewritten with "e" because std::from_chars does not know D: "1d2" is passed on as "1e2".
      number += "e" + std::to_string(exponent);
    }
  }
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // std::from_chars leaves value untouched here, so the size is judged from the digits: "1E400"
  // gives 1 + 400, above 0, and "1E-400" gives 1 - 400, below it.
  if (error == std::errc::result_out_of_range) {
    // Beyond a double: infinity when the number is large, else zero.
    value = whole_digits + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

bool leading_number(std::string_view text, double& value) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size()) return false;
  const char c = text[at];
  if (c == '$') return radix_number(text, at + 1, 16, value);
  if (c == '%') return radix_number(text, at + 1, 2, value);
  if (c == '&') {
    const char kind = at + 1 < text.size() ? text[at + 1] : '\0';
    switch (kind) {
      case 'H': case 'h': return radix_number(text, at + 2, 16, value);
      case 'X': case 'x': return radix_number(text, at + 2, 2, value);
      case 'O': case 'o': case 'Q': case 'q': return radix_number(text, at + 2, 8, value);
      // No base letter follows, so the hexadecimal digits start right after the "&": "&1F" is 31.
      default: return radix_number(text, at + 1, 16, value);
    }
  }
  return decimal_number(text, at, value);
}

int32_t check_number(std::string_view text, int32_t low, int32_t high) {
  if (text.empty()) return 0;
  double value = 0;
  if (!leading_number(text, value)) {
    show_alert(Sound::bell, 3, "||Input error, not numeric!", 1, "_Abort");
    return 0;
  }
  // Cut towards zero before the range test, so "999.9" passes a high of 999. Infinity fails the
  // test, which keeps the cast within int32_t.
  const double n = std::trunc(value);
  if (n < low || n > high) return 0;
  return static_cast<int32_t>(n);
}

}  // namespace vellux
