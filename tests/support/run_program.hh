// Runs the real program headless by script, in a scratch directory of its
// own, and collects what it left: exit code, output, log events, files.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace vellux::test {

struct Launch {
  std::string script;                       // the script text
  std::vector<std::string> args;            // command-line arguments
  std::map<std::string, std::string> env;   // extra environment (VELLUX_MEMORY, ...)
  std::string display = "headless";         // VELLUX_DISPLAY
  int timeout_seconds = 60;
  int user = -1;  // a user and group id to run as (from root), -1: the tests' own
};

struct Result {
  int exit_code = -1;  // -1 when killed for running too long
  std::string out, err;
  std::vector<nlohmann::json> log;
  std::vector<nlohmann::json> events(const std::string& name) const;
};

// A fresh, empty scratch directory named after the running test.
std::string scratch_dir();
// Runs the program with its working directory `dir`.
Result run_vellux(const Launch& run, const std::string& dir);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
nlohmann::json read_json(const std::string& path);

}  // namespace vellux::test
