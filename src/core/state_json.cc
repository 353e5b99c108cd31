/*
 * Builds one JSON object by appending to a single string, reading the program's globals afresh on
 * each call. Writer handles separators and quoting, while state_json decides which globals appear
 * and in what order, scalars first, then the two arrays. set_state_writer_for_scripts hands the
 * function itself to the platform layer, so a state is built when that layer calls it; run_editor
 * registers it before it opens the host.
 */
#include "core/state_json.hh"

#include "blocks/blocks.hh"
#include "core/dispatch.hh"
#include "edit/modes.hh"
#include "files/files.hh"
#include "platform/host.hh"
#include "platform/log.hh"
#include "print/layout.hh"
#include "screen/alerts.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "text/program.hh"
#include "tools/settings.hh"

namespace vellux {

namespace {

// The opening brace comes with the first key, so at least one member must be written before
// finish(). Names go out unescaped and must be plain text; string values pass through json_string.
class Writer {
 public:
  // An int32_t converts equally well to long long and to bool, which makes the call ambiguous;
  // callers therefore cast their integers to long long.
  void field(const char* name, long long v) { key(name) += std::to_string(v); }
  void field(const char* name, bool v) { key(name) += v ? "true" : "false"; }
  void field(const char* name, const std::string& v) { key(name) += platform::json_string(v); }
  // Returns the buffer itself, so the caller must append exactly one complete JSON value before
  // the next key.
  std::string& key(const char* name) {
    out_ += first_ ? "{\n  " : ",\n  ";
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    return out_;
  }
  std::string finish() { return out_ + "\n}"; }

 private:
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string state_json() {
  Writer w;
  w.field("lines_used", static_cast<long long>(lines_used));
  w.field("max_lines", static_cast<long long>(max_lines));
  w.field("reserve_lines", static_cast<long long>(reserve_lines));
  w.field("line_quota", static_cast<long long>(line_quota));
  w.field("cur_line", static_cast<long long>(cur_line));
  w.field("cur_col", static_cast<long long>(cur_col));
  w.field("cur_row", static_cast<long long>(cur_row));
  w.field("undo_line", undo_line);
  w.field("insert_mode", insert_mode);
  w.field("text_mode", text_mode);
  w.field("block_marked", block_marked);
  w.field("block_begin", static_cast<long long>(block_begin));
  w.field("block_end", static_cast<long long>(block_end));
  w.field("paste_filled", paste_filled);
  w.field("paste_count", static_cast<long long>(paste_count));
  w.field("text_width", static_cast<long long>(text_width));
  w.field("top_margin", static_cast<long long>(top_margin));
  w.field("text_length", static_cast<long long>(text_length));
  w.field("page_length", static_cast<long long>(page_length));
  w.field("left_margin", static_cast<long long>(left_margin));
  w.field("print_page", static_cast<long long>(print_page));
  w.field("fanfold", fanfold);
  w.field("nlq", nlq);
  w.field("pica", pica);
  w.field("colour_flip", colour_flip);
  w.field("eol_shown", eol_shown);
  w.field("repeat_delay", static_cast<long long>(repeat_delay));
  w.field("repeat_rate", static_cast<long long>(repeat_rate));
  w.field("file_dir", file_dir);
  w.field("file_name", file_name);
  w.field("utility_dir", utility_dir);
  w.field("cmdline_length", static_cast<long long>(cmdline_length));
  w.field("date_text", date_text);
  w.field("quit_flag", quit_flag);
  w.field("clear_on_read", clear_on_read);
  w.field("resume_offset", static_cast<long long>(resume_offset));
  w.field("last_loaded_name", last_loaded_name);
  w.field("find_text", find_text);
  w.field("replace_text", replace_text);
  w.field("case_sensitive", case_sensitive);
  w.field("match_count", static_cast<long long>(match_count));
  w.field("goto_page_input", goto_page_input);
  w.field("goto_line_input", goto_line_input);
  w.field("alert_choice", static_cast<long long>(alert_choice));
  w.field("command_code", static_cast<long long>(command_code));
  // Marks are numbered from 1, so index 0 of line_marks is left out and the array has ten numbers.
  std::string marks = "[";
  for (int k = 1; k <= 10; ++k) marks += (k > 1 ? ", " : "") + std::to_string(line_marks[k]);
  w.key("line_marks") += marks + "]";
  // Text lines count from 1 too. Every line but the first is preceded by a comma, and a count of
  // zero gives a plain "[]".
  std::string lines = "[";
  for (int32_t n = 1; n <= lines_used; ++n) {
    lines += n > 1 ? ",\n    " : "\n    ";
    lines += platform::json_string(text_lines.view(n));
  }
  w.key("lines") += lines + (lines_used > 0 ? "\n  ]" : "]");
  return w.finish();
}

void set_state_writer_for_scripts() { platform::set_state_writer(state_json); }

}  // namespace vellux
