// Other programs: the utilities and the command interpreter, each started
// by fork and exec of its own path (never through a shell's command line)
// and run to its end by the host, which hands it the screen and keyboard.
#pragma once

#include <string>
#include <vector>

namespace vellux::platform {

enum class ChildKind {
  utility,  // shown over the editor's picture; may hand a new directory back
  shell,    // the command interpreter, on the 80 x 25 text screen
};

struct ChildProgram {
  ChildKind kind = ChildKind::utility;
  std::string path;               // what is executed
  std::vector<std::string> argv;  // its arguments, argv[0] first
  std::vector<std::string> env;   // "NAME=value" added to the environment
  int keep_fd = -1;               // a descriptor the child inherits, -1 for none
};

// The directory of the utilities that ship with the editor, ending in "/":
// "utilities/" beside the program in a build, the library directory's
// "vellux/utilities/" where the program is installed.
std::string shipped_utility_dir();

// The command interpreter: $COMSPEC, else $SHELL, else /bin/sh.
std::string command_interpreter();

// Load and execute: runs the program at `path` with the command tail
// (words separated by blanks) until it ends, and logs it. A directory that
// the program hands back through the file named in VELLUX_DIRECTORY_FILE
// becomes the current directory afterwards. Returns "" when the program ran
// and ended by itself (whatever its exit code), else the system's reason:
// why it could not be started ("No such file or directory"), or the signal
// that ended it ("Segmentation fault").
std::string run_program(const std::string& path, const std::string& tail);
// The command interpreter, started as an interactive shell; the same answer.
std::string run_command_interpreter();

// ---- For the hosts ----

// How the last child ended, for run_program's answer.
struct ChildOutcome {
  int exec_error = 0;            // the errno of a failed exec (or fork)
  int signal = 0;                // the signal that ended it
  bool ended_by_editor = false;  // end_child ended it
};
// The reason of the last child's failure, "" for none (see run_program).
std::string child_failure();

// Everything the child needs, made before fork (nothing is allocated after).
class ChildLaunch {
 public:
  ChildLaunch(const ChildProgram& program, const char* term);
  ~ChildLaunch();
  ChildLaunch(const ChildLaunch&) = delete;
  ChildLaunch& operator=(const ChildLaunch&) = delete;
  // In the child: signals back to their defaults, descriptors above 2 closed
  // but the kept one, then exec. Never returns.
  [[noreturn]] void exec() const;
  // In the editor, right after fork (`pid` < 0: it failed): takes in
  // whether the exec failed, and makes the child the one that runs now for
  // the ending signals (signals.hh).
  void started(int pid);
  const ChildProgram& program() const { return program_; }

 private:
  ChildProgram program_;
  std::string shown_path_;   // the path as standard error may show it
  int failure_[2] = {-1, -1};  // the exec's errno comes back here
  std::vector<std::string> env_strings_;
  std::vector<char*> argv_, envp_;
};

// Runs the program on the terminal `tty_fd` until it ends, as the terminal's
// foreground job when the editor has job control there (Ctrl+C and Ctrl+Z
// reach the child alone); else in the editor's own group, which then lets
// Ctrl+C pass while it waits.
void run_in_foreground(const ChildProgram& program, int tty_fd);
// Starts the program on a new pseudo-terminal of `rows` x `columns`, as the
// leader of its own session; `master` is the other side, non-blocking.
bool start_on_pty(const ChildProgram& program, int rows, int columns, int& pid, int& master, std::string& error);
// Whether the child has ended, without waiting.
bool child_ended(int pid);
// Waits for the child's end; an ending signal meanwhile is acted on at once.
void wait_child(int pid);
// Ends a child that still runs (hang-up, then kill) and waits for it.
void end_child(int pid);
// The bytes typed to a pseudo-terminal that its program has not read yet.
int pty_unread_input(int master);
// Whether the program in the foreground of a pseudo-terminal sleeps in a
// wait for its input, and whether that wait has a time limit (known on
// x86-64 Linux; elsewhere always a wait for a time).
enum class InputWait { no, forever, for_a_time };
InputWait pty_program_waits_for_input(int master);

}  // namespace vellux::platform
