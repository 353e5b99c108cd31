#include "platform/shared_library.hh"

#include <dlfcn.h>

namespace vellux::platform {

namespace {

// dlerror's text without the library's name in front, which the caller's
// message already gives.
std::string reason(const char* soname) {
  const char* said = dlerror();
  std::string why = said ? said : "unknown error";
  const std::string own = std::string(soname) + ": ";
  if (why.compare(0, own.size(), own) == 0) why.erase(0, own.size());
  return why;
}

}  // namespace

bool SharedLibrary::open(std::string& error) {
  if (handle_) return true;
  // Bound as a library linked in would be: each function at its first call.
  handle_ = dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
  if (!handle_) error = std::string("cannot load ") + soname_ + ": " + reason(soname_);
  return handle_ != nullptr;
}

void* SharedLibrary::symbol(const char* name, std::string& error) {
  if (!handle_ && !open(error)) return nullptr;
  void* found = dlsym(handle_, name);
  if (!found) error = std::string(soname_) + " has no function " + name + " (too old a version?)";
  return found;
}

}  // namespace vellux::platform
