// Remove Folder: one empty directory; the system refuses any other.
#include "common.hh"

int main() {
  using namespace utility;
  say_line("Remove Folder");
  std::string name;
  if (!ask_name("Remove which (empty) folder: ", name)) return finish(1);
  if (::rmdir(name.c_str()) != 0) {
    say_line(name + ": " + system_message(errno));
    return finish(1);
  }
  say_line("Removed the folder " + name);
  return finish(0);
}
