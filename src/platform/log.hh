// The event log: one JSON object a line for every platform event, written to
// the file named by VELLUX_LOG. Strings are code page 437, written as UTF-8.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vellux::platform {

struct LogField {
  LogField(const char* k, long long v) : key(k), is_text(false), number(v) {}
  LogField(const char* k, int v) : key(k), is_text(false), number(v) {}
  LogField(const char* k, std::string_view v) : key(k), is_text(true), text(v) {}
  LogField(const char* k, const char* v) : key(k), is_text(true), text(v) {}
  LogField(const char* k, const std::string& v) : key(k), is_text(true), text(v) {}
  const char* key;
  bool is_text;
  long long number = 0;
  std::string text;
};

bool open_log(const std::string& path);
void close_log();
void log_event(std::string_view event, std::initializer_list<LogField> fields);

// Tests collect the lines instead of (or as well as) a file; nullptr stops it.
void capture_log(std::vector<std::string>* lines);

// A JSON string literal of a code page 437 text (quotes included).
std::string json_string(std::string_view cp437);

}  // namespace vellux::platform
