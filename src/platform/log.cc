/*
 * Writes events as JSON objects, one a line, to a file, to a list of strings, or to both.
 * log_event builds the line with json_string and does nothing while neither target is set.
 */
#include "platform/log.hh"

#include <cstdio>

#include "platform/codepage.hh"

namespace vellux::platform {

namespace {
FILE* log_file = nullptr;
// Not owned: the list must outlive the capture, which ends with capture_log(nullptr).
std::vector<std::string>* captured = nullptr;
}  // namespace

// Appends to an existing file. On failure log_file stays null, so events skip the file.
bool open_log(const std::string& path) {
  close_log();
  log_file = std::fopen(path.c_str(), "a");
  return log_file != nullptr;
}

void close_log() {
  if (log_file) std::fclose(log_file);
  log_file = nullptr;
}

void capture_log(std::vector<std::string>* lines) { captured = lines; }

std::string json_string(std::string_view cp437) {
  std::string utf8 = cp437_to_utf8(cp437);
  std::string out = "\"";
  // The unsigned type keeps UTF-8 bytes from 0x80 up from counting as negative and being escaped.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

void log_event(std::string_view event, std::initializer_list<LogField> fields) {
  if (!log_file && !captured) return;
  std::string line = "{\"event\":" + json_string(event);
  for (const LogField& f : fields) {
    line += ",\"";
    // Keys go in unescaped, so they must not need escaping.
    line += f.key;
    line += "\":";
    line += f.is_text ? json_string(f.text) : std::to_string(f.number);
  }
  line += "}";
  if (captured) captured->push_back(line);
  if (log_file) {
    std::fputs(line.c_str(), log_file);
    std::fputc('\n', log_file);
    // Flushed at each event, so that the lines written survive a crash of the program.
    std::fflush(log_file);
  }
}

}  // namespace vellux::platform
