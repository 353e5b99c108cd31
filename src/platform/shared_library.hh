// A system library that only some runs need (the SDL window's, the printed
// page's), opened when first needed rather than linked: a run that never
// needs it then never maps and relocates it and the libraries behind it.
// Its functions are looked up by name into pointers of the type its own
// header declares.
#pragma once

#include <string>

namespace vellux::platform {

class SharedLibrary {
 public:
  explicit SharedLibrary(const char* soname) : soname_(soname) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Opens the library (once; it stays loaded). False with a message that
  // names it: "cannot load libcairo.so.2: ...".
  bool open(std::string& error);
  // Points `function` at the opened library's function `name`; false with a
  // message naming both when the library has none of that name.
  template <class Function>
  bool find(const char* name, Function*& function, std::string& error) {
    function = reinterpret_cast<Function*>(symbol(name, error));
    return function != nullptr;
  }

 private:
  void* symbol(const char* name, std::string& error);

  const char* soname_;
  void* handle_ = nullptr;
};

}  // namespace vellux::platform
