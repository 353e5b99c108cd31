// Make Folder: one new directory of the name typed.
#include "common.hh"

int main() {
  using namespace utility;
  say_line("Make Folder");
  std::string name;
  if (!ask_name("Name of the new folder: ", name)) return finish(1);
  if (::mkdir(name.c_str(), 0777) != 0) {
    say_line(name + ": " + system_message(errno));
    return finish(1);
  }
  say_line("Made the folder " + name);
  return finish(0);
}
