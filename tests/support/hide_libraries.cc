// An audit module of the dynamic loader (LD_AUDIT) that hides the libraries
// named in HIDE_LIBRARIES (sonames, ':' between them): every search for one
// finds nothing, as on a system without it. The tests run the real programs
// so to see what they do when a library they load on demand is missing.
#include <link.h>

#include <cstdlib>
#include <cstring>

extern "C" {

unsigned int la_version(unsigned int) { return LAV_CURRENT; }

char* la_objsearch(const char* name, uintptr_t*, unsigned int) {
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  const size_t length = std::strlen(base);
  for (const char* at = std::getenv("HIDE_LIBRARIES"); at && *at;) {
    const char* end = std::strchr(at, ':');
    const size_t n = end ? static_cast<size_t>(end - at) : std::strlen(at);
    if (n == length && std::strncmp(at, base, n) == 0) return nullptr;
    at += n;
    if (*at) ++at;
  }
  return const_cast<char*>(name);
}

}  // extern "C"
