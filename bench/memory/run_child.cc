// Runs a command and prints its wall time in milliseconds, its peak resident
// size in KiB and its CPU time (user and system, all threads) in
// milliseconds, taken from the child's own resource use:
//   run_child COMMAND [ARGS...]   ->   "<ms> <KiB> <cpu ms>"
// Its standard output goes to /dev/null; a failing command fails this too.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: run_child COMMAND [ARGS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 2;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const auto cpu_ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  std::printf("%.2f %ld %.2f\n", ms, usage.ru_maxrss, cpu_ms(usage.ru_utime) + cpu_ms(usage.ru_stime));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
