#include "platform/files.hh"

#include <sys/stat.h>

#include <fstream>

namespace vellux::platform {

bool file_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool read_file_start(const std::string& path, size_t max_bytes, std::string& out) {
  if (is_directory(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(max_bytes, '\0');
  in.read(out.data(), static_cast<std::streamsize>(max_bytes));
  if (in.bad()) return false;
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace vellux::platform
