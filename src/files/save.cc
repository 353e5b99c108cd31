// Saving lines of the text: the whole text (Write, Quit's Save) or the block.
// Nothing is lost on the way: a replaced file is written beside the old one
// and takes its place only when complete; an append that fails is cut back.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.hh"
#include "files/text_form.hh"
#include "platform/files.hh"
#include "platform/pointer.hh"
#include "screen/alerts.hh"
#include "text/buffer.hh"
#include "text/program.hh"

namespace vellux {

namespace {

void failure_alert(const platform::FileError& error) {
  show_alert(Sound::bell, 3,
             "||'" + file_name + "' not saved! |Error #" + std::to_string(error.number) + ": " + error.message + " ",
             1, "_OK!");
}

}  // namespace

std::string backup_name(const std::string& name) { return name + ".bak"; }

SaveOutcome save_lines(int32_t first, int32_t last, const std::string& kind) {
  if (!choose_file(title_text + " - Save " + kind)) {
    show_alert(Sound::bell, 1, "||Save aborted! ", 1, "_Abort");
    return SaveOutcome::cancelled;
  }
  const std::string path = file_dir + file_name;
  platform::OutputMode mode = platform::OutputMode::replace;
  std::string backup;
  if (platform::path_exists(path)) {
    switch (show_alert(Sound::bell, 2, "||File already exists ...     ", 1, "_Replace|_Backup|_Append|E_xit")) {
      case 4: return SaveOutcome::cancelled;
      case 3: mode = platform::OutputMode::append; break;
      case 2:
        backup = file_dir + backup_name(file_name);
        // NOTES.bak would be its own backup: deleting "the old backup" would
        // delete the file itself.
        if (backup == path || platform::same_file(backup, path)) {
          show_alert(Sound::bell, 3, "||'" + file_name + "' can not be |its own backup! ", 1, "_Abort");
          return SaveOutcome::failed;
        }
        break;
      default: break;
    }
  }

  // The user may rather keep the file: the text stays and editing goes on.
  if (!confirm_writing_over(path, mode)) return SaveOutcome::failed;

  const bool appending = mode == platform::OutputMode::append;
  platform::set_pointer_shape(platform::pointer_busy);
  progress_text = (appending ? " Appending ...|" : " Saving ...|") + file_name;
  progress_percent = 0;
  show_progress();

  // The text's own form; appended lines take the form of the file.
  TextForm form = text_form;
  if (appending) {
    form = form_of_file(path, text_form);
  } else if (kind != "File") {
    form.final_end = true;  // a block's last line ends like the others
  }
  FormWriter writer(form);

  platform::OutputFile out;
  platform::FileError error;
  bool ok = platform::open_output(path, mode, out, error);
  // The lines go out as pieces: a loaded line still followed by its CR LF
  // is one with it and with the lines after it that lie the same way, so
  // an unchanged file is written from where it was read, in a few calls.
  constexpr size_t pieces_per_write = 4096;
  std::vector<std::string_view> pieces;
  pieces.reserve(pieces_per_write + 2);
  auto add = [&](std::string_view piece) {
    if (!pieces.empty() && pieces.back().data() + pieces.back().size() == piece.data()) {
      pieces.back() = std::string_view(pieces.back().data(), pieces.back().size() + piece.size());
    } else {
      pieces.push_back(piece);
    }
  };
  if (form.bom) add(utf8_bom);
  for (int32_t next = first; ok && next <= last;) {
    // The percentage counts against the last line number; 100 % waits
    // until the file is safely in place. The pieces go out before it moves,
    // so the lines are taken up to the one where it would.
    const long long moves_at = (static_cast<long long>(progress_percent) + 1) * last / 100 +
                               ((static_cast<long long>(progress_percent) + 1) * last % 100 != 0);
    const int32_t upto = static_cast<int32_t>(std::clamp<long long>(moves_at, next, last));
    next += writer.lines(next, upto, upto < last || form.final_end, add);
    const int32_t i = next - 1;
    const int32_t percent = static_cast<int32_t>(static_cast<long long>(i) * 100 / last);
    const bool moves = percent != progress_percent && percent < 100;
    if (pieces.size() < pieces_per_write && !moves && i < last) continue;
    ok = platform::write_output_pieces(out, pieces, error);
    pieces.clear();
    writer.clear();
    if (ok && moves) {
      progress_percent = percent;
      show_progress();
    }
  }
  if (ok) {
    ok = platform::commit_output(out, backup, error);
  } else {
    platform::abandon_output(out);
  }
  if (ok) {
    progress_percent = 100;
    show_progress();
  }
  progress_shown = false;
  platform::set_pointer_shape(platform::pointer_arrow);
  if (!ok) {
    failure_alert(error);
    return SaveOutcome::failed;
  }
  note_file_written(path, first == 1 && last == lines_used && kind == "File");
  return SaveOutcome::written;
}

}  // namespace vellux
