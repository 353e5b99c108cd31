#include "tools/tools.hh"

namespace vellux {

// These come with their own work.
void run_utility(const std::string&) {}
void open_command_shell() {}

}  // namespace vellux
