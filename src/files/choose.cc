// The choice of a file through the platform's file selector.
#include "files/files.hh"
#include "platform/ui/file_selector.hh"
#include "screen/alerts.hh"
#include "text/program.hh"

namespace vellux {

bool choose_file(const std::string& title) {
  attention_signal();
  const std::string kept = file_name;
  const std::string result = platform::file_selector(title, file_dir + "*.*", file_name);
  // An empty result or a bare folder is no choice; the name from before the call is put back.
  if (result.empty() || result.back() == '/') {
    file_name = kept;
    return false;
  }
  // "docs/a.txt" gives "docs/" and "a.txt"; without a slash file_dir becomes empty.
  const size_t slash = result.rfind('/');
  file_dir = slash == std::string::npos ? "" : result.substr(0, slash + 1);
  file_name = slash == std::string::npos ? result : result.substr(slash + 1);
  return true;
}

}  // namespace vellux
