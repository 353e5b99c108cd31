// What the fuzz targets share: a fresh editor in this process on the
// headless host, whose script answers the editor's reads, the program's end
// turned into an exception (the unit tests' own, support/editor_session.hh),
// and the invariants of the text checked after every step. A broken invariant
// aborts, which libFuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/editor_session.hh"

namespace vellux::fuzz {

// ProgramExit is thrown where the program would end (a script used up while
// the editor waits for input ends with code 3); fresh_editor(script, memory)
// runs initialise() on a fresh headless host running `script`, keeping the
// log in memory; set_script replaces the script the editor reads from.
using test::fresh_editor;
using test::ProgramExit;
using test::set_script;
// Whether a log line since fresh_editor holds `text`.
bool log_has(std::string_view text);

// Aborts with `what` when the text breaks a rule: lines_used within
// 1..max_lines, every line at most 79 characters, cur_line within
// 1..lines_used, cur_col within 1..80, a marked block's ends within the text.
void check_invariants(const char* what);

// A script line for a byte string: "0x1e61" style key codes, coordinates.
std::string hex_code(int code);

// A directory of this process for the files the targets write, removed at exit.
const std::string& scratch_directory();
bool write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace vellux::fuzz
