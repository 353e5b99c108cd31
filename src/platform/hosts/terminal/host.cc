// The terminal host: the screen as 80 x 30 character cells in true colour,
// keys and mouse reports decoded from the terminal's bytes.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.hh"
#include "platform/desktop.hh"
#include "platform/hosts.hh"
#include "platform/hosts/terminal/cursor.hh"
#include "platform/hosts/terminal/frame.hh"
#include "platform/hosts/terminal/host.hh"
#include "platform/hosts/terminal/keys.hh"
#include "platform/hosts/terminal/osc.hh"
#include "platform/hosts/terminal/picture.hh"
#include "platform/hosts/terminal/tty.hh"
#include "platform/hosts/terminal/view.hh"
#include "platform/hosts/terminal/widgets.hh"
#include "platform/input_feed.hh"
#include "platform/process.hh"
#include "platform/real_clock.hh"
#include "platform/screen.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long the bytes after an Esc may take to come before the Esc counts as
// the Esc key; long enough for a sequence cut in two on a slow connection.
constexpr auto escape_timeout = std::chrono::milliseconds(50);
// The same for the rest of a clipboard answer, which may be long and comes
// only once the terminal has the selection from its owner (another program).
constexpr auto clipboard_timeout = std::chrono::milliseconds(5000);
// The shortest time between two frames: a display's refresh.
constexpr auto frame_interval = std::chrono::microseconds(16667);
constexpr auto bell_interval = std::chrono::milliseconds(200);
constexpr size_t small_frame = 256;  // bytes
constexpr int idle_wait_ms = 5000;
constexpr int held_button_ms = 20;

class TerminalHost final : public Host {
 public:
  explicit TerminalHost(int in_fd) : in_fd_(in_fd) {
    const char* term = std::getenv("TERM");
    linux_console_ = term && std::strncmp(term, "linux", 5) == 0;
    modes_.xterm_keys = !linux_console_;
    // The cursor's shape where DECSCUSR is known (the Linux console takes
    // the sequence for another); a scrolled-in row filled with the
    // background set where the terminal is known to do so (tmux, xterm and
    // the Linux console).
    writer_.use_cursor_shape(!linux_console_);
    const auto named = [&](const char* prefix) { return term && std::strncmp(term, prefix, std::strlen(prefix)) == 0; };
    writer_.use_erase_colour(named("tmux") || named("xterm") || linux_console_ || std::getenv("TMUX"));
    colours_settable_ = named("tmux") || std::getenv("TMUX");
    const unsigned char erase = tty_erase_char();
    backspace_ = erase == 0x08 ? 0x08 : 0x7F;
    tty_enter(modes_);
    read_size();
    // Whether the kitty keyboard protocol is there, whether mouse reports in
    // pixels are, the size of a cell; the answers come in with the input.
    if (!linux_console_) {
      std::string queries = "\x1b[?u\x1b[?1016$p";
      if (!cell_width_) queries += "\x1b[16t";
      // The 16 colours of its palette, to be set to the DAC's and put back.
      for (int i = 0; i < 16; ++i) queries += "\x1b]4;" + std::to_string(i) + ";?\x1b\\";
      // Its default colours, to be set to two of the DAC's and put back.
      queries += "\x1b]10;?\x1b\\\x1b]11;?\x1b\\";
      send(queries + "\x1b[c");
    }
  }

  ~TerminalHost() override { tty_leave(); }

  const char* name() const override { return "terminal"; }

  void before_read(ReadKind kind) override {
    take_signals();
    // All the input that has come is decoded before a frame is drawn, and
    // frames go out at most at the display's rate: a paste or a held key
    // never waits for drawing.
    take_input(0, kind);
    const bool changed = screen.generation != shown_generation_ || clear_;
    if (changed && frame_due()) present();
    // The event loop and the dialogs read the mouse when no key is there:
    // that is where an idle editor waits, asleep until the terminal sends
    // something or a signal comes (the wait is cut short by it; the second
    // is the bound should one come just before the wait begins). With a button
    // held, the editor follows the pointer and the clock runs: it is read
    // often. A read of the keys alone does not wait, so that long work
    // which looks for Esc between its steps (the printing) is not slowed.
    // The mouse read just after a key was taken does not wait either: the
    // editor asks whether a button is still held before it acts on the key
    // (a panel that a key closes), and a wait there held the closing back
    // until the next input came.
    int wait_ms = 0;
    const int idle_ms = mouse_state().buttons ? held_button_ms : idle_wait_ms;
    if (kind == ReadKind::key_wait) wait_ms = idle_wait_ms;
    else if (kind == ReadKind::mouse && !keys_waiting() && !key_was_there_) wait_ms = idle_ms;
    key_was_there_ = keys_waiting();
    if (keys_waiting() || input_pending()) return;
    if (screen.generation != shown_generation_ || clear_) wait_ms = std::min(wait_ms, until_frame_ms());
    take_input(wait_ms, kind);
    if (!keys_waiting() && !input_pending() && (screen.generation != shown_generation_ || clear_) && frame_due())
      present();
  }

  void present() override {
    shown_generation_ = screen.generation;
    last_frame_ = Clock::now();
    std::string frame;
    const CellGrid* cells;
    if (screen.mode == mode_text) {
      text_screen_cells(screen, text_cells_);
      widgets_.clear();
      cells = &text_cells_;
    } else {
      picture_cells_ = picture_.update(screen.pixels, [](CellMarks& given) {
        WidgetCells::given(screen.pixels, drawn_widgets(), given);
      });
      widgets_.apply(screen.pixels, drawn_widgets(), picture_cells_);
      cells = &picture_cells_;
    }
    int cursor_x, cursor_y;
    text_cursor(cursor_x, cursor_y);
    // The text cursor, where it shows, as the terminal's own cursor; none
    // while a box, menu or dialog is open, which takes the keys (the cell
    // then shows the cursor's pixels as they are).
    CellCursor cursor;
    if (screen.mode != mode_text && !open_area()) cursor = take_out_cursor(screen.pixels, cursor_x, cursor_y, text_cursor_shape(), picture_cells_);
    ViewInput in;
    in.columns = columns_;
    in.rows = rows_;
    const std::optional<Rect> open = screen.mode != mode_text ? open_area() : std::nullopt;
    if (open) {
      in.open = true;
      in.open_left = std::max(open->x1, 0) / 8;
      in.open_right = std::min(open->x2, screen_width - 1) / 8;
      in.open_top = std::max(open->y1, 0) / 16;
      in.open_bottom = std::min(open->y2, screen_height - 1) / 16;
      // A box laid out on cells may take more rows than its pixels.
      int left, top, right, bottom;
      if (widgets_.newest_box(left, top, right, bottom) && top <= in.open_bottom && bottom >= in.open_top) {
        in.open_top = std::clamp(std::min(in.open_top, top), 0, cell_rows - 1);
        in.open_bottom = std::clamp(std::max(in.open_bottom, bottom), 0, cell_rows - 1);
      }
    }
    in.cursor_row = std::clamp(cursor_y / 16, 0, cell_rows - 1);
    in.cursor_column = std::clamp(cursor_x / 8, 0, cell_columns - 1);
    TerminalView view;
    view.plan(in);
    if (!(view == view_)) {
      view_ = view;
      clear_ = true;
    }
    if (clear_) {
      frame = "\x1b[0m\x1b[2J";
      writer_.invalidate();
      clear_ = false;
    }
    if (colours_settable_ && palette_known_ == 0xFFFF && defaults_known_ == 3 && default_pair_[0] < 0 &&
        screen.mode != mode_text)
      choose_default_colours(*cells);
    view_.compose(*cells, composed_);
    int cursor_column, cursor_row;
    if (cursor.row >= 0 && view_.terminal_cell(cursor.column, cursor.row, cursor_column, cursor_row))
      writer_.set_cursor(cursor_row, cursor_column, cursor.bar);
    else
      writer_.set_cursor(-1, 0, false);
    const Palette palette = dac_palette();
    if (palette_known_ == 0xFFFF && (!palette_shown_ || *palette_shown_ != palette)) {
      frame += palette_sequence(palette, palette_shown_ ? &*palette_shown_ : nullptr);
      palette_shown_ = palette;
    }
    if (default_pair_[0] >= 0) {
      const std::array<uint32_t, 2> rgb = {palette[static_cast<size_t>(default_pair_[0])],
                                           palette[static_cast<size_t>(default_pair_[1])]};
      if (!defaults_shown_ || *defaults_shown_ != rgb) frame += default_colours_sequence(rgb[0], rgb[1]);
      defaults_shown_ = rgb;
    }
    std::string changes;
    writer_.write(composed_.data(), view_.columns(), view_.rows(), palette, changes);
    // A frame of many changes is shown at once (synchronised output); a few
    // cells (a typed character, a cursor move) go without the 16 bytes.
    if (changes.size() > small_frame) frame += "\x1b[?2026h" + changes + "\x1b[?2026l";
    else frame += changes;
    send(frame);
  }

  // The terminal's bell, at most a few a second: a paste that rings the
  // margin bell on every line makes no din.
  void bell() override {
    const auto now = Clock::now();
    if (now - last_bell_ < bell_interval) return;
    last_bell_ = now;
    send("\a");
  }

  // The terminal has no speaker: the bell, and the tone's time waited but
  // for keys that have come already (a paste, typing ahead), which do not
  // wait for it.
  void tone(int, int ticks) override {
    bell();
    take_input(0, ReadKind::key);
    if (keys_waiting() || input_pending()) return;
    wait_ticks(ticks);
  }

  void wait_ticks(int ticks) override {
    if (screen.generation != shown_generation_) present();
    const auto end = Clock::now() + std::chrono::milliseconds(ticks_to_ms(ticks));
    for (auto now = Clock::now(); now < end && !termination_signal(); now = Clock::now()) {
      const int left = static_cast<int>(std::max<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count(), 1));
      // A key waiting for the editor: nothing more can be taken in, only
      // the time goes by.
      if (keys_waiting()) ::poll(nullptr, 0, std::min(left, 10));
      else take_input(left, ReadKind::key);
      take_signals();
    }
  }

  int64_t ticks() override { return real_ticks(); }
  DateTime now() override { return real_now(); }

  void shutdown() override { tty_leave(); }

  // The Linux console has neither a title nor a clipboard to set.
  void set_title(const std::string& utf8) override {
    if (!linux_console_) send(title_sequence(utf8));
  }
  bool has_clipboard() const override { return !linux_console_; }
  // Copied text goes to both selections.
  void set_clipboard(const std::string& utf8) override {
    if (!linux_console_) send(clipboard_sequence(utf8));
  }
  bool on_desktop() const override { return true; }

  void resume() override {
    tty_enter(modes_);
    palette_shown_.reset();
    defaults_shown_.reset();
    read_size();
    clear_ = true;
    present();
  }

  // The real terminal goes to the child: the normal screen and the
  // terminal's own modes, the text screen's lines (the shell's "Type exit"
  // line) written there, the child in the foreground; all taken back after.
  void run_child(const ChildProgram& program) override {
    tty_leave();
    if (screen.mode == mode_text) {
      std::string lines;
      int first = -1, last = -1;
      for (int r = 0; r < text_rows; ++r)
        for (int c = 0; c < text_columns; ++c)
          if (screen.text_chars[r][c] != ' ') {
            if (first < 0) first = r;
            last = r;
          }
      for (int r = first; r >= 0 && r <= last; ++r) {
        int end = text_columns;
        while (end > 0 && screen.text_chars[r][end - 1] == ' ') --end;
        for (int c = 0; c < end; ++c) append_utf8(lines, cp437_glyph(screen.text_chars[r][c]));
        lines += "\r\n";
      }
      send(lines);
    }
    run_in_foreground(program, in_fd_);
    resume();
  }

 private:
  void send(const std::string& bytes) {
    if (!bytes.empty() && !tty_write(bytes)) request_termination(SIGHUP);
  }

  void read_size() {
    int columns = 0, rows = 0, width = 0, height = 0;
    if (!tty_size(columns, rows, width, height)) {
      columns = 80;  // a terminal that does not say: assume it is large enough
      rows = 30;
    }
    if (width > 0 && height > 0) {
      cell_width_ = width / columns;
      cell_height_ = height / rows;
    }
    if (columns != columns_ || rows != rows_) clear_ = true;
    columns_ = columns;
    rows_ = rows;
  }

  bool frame_due() const { return Clock::now() - last_frame_ >= frame_interval; }
  int until_frame_ms() const {
    const auto left = frame_interval - (Clock::now() - last_frame_);
    return static_cast<int>(std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(left).count(), 0));
  }
  // Bytes that came and are not yet decoded, or are waiting to be read.
  bool input_pending() {
    if (!paste_keys_.empty()) return true;
    if (pending_.size() > pending_at_ && !partial_since_) return true;
    pollfd p{in_fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

  // A resize repaints; after a stop the terminal is taken back.
  void take_signals() {
    if (tty_take_continue()) {
      tty_enter(modes_);
      palette_shown_.reset();
      defaults_shown_.reset();
      clear_ = true;
    }
    if (tty_take_resize()) read_size();
  }

  // Reads what the terminal sent, waiting up to `timeout_ms` for it, and
  // decodes it. An unfinished sequence waits for the rest up to the Esc
  // timeout, then counts as what it is alone (a lone Esc is the Esc key).
  void take_input(int timeout_ms, ReadKind kind) {
    if (held_mouse_change_ && (mouse_read_since_set() || kind == ReadKind::key_wait)) held_mouse_change_ = false;
    if (partial_since_) {
      const auto waited = Clock::now() - *partial_since_;
      const bool answer = std::string_view(pending_).substr(pending_at_, 5) == "\x1b]52;";
      const auto timeout = answer ? clipboard_timeout : escape_timeout;
      if (waited >= timeout && answer) {
        // A clipboard answer cut off: what is left of it, should it come
        // after all, is dropped, never typed in as keys.
        pending_at_ = pending_.size();
        partial_since_.reset();
        dropping_answer_ = true;
        if (clipboard_questions_ > 0) --clipboard_questions_;
        bell();
      } else if (waited >= timeout) {
        decode(true);
      } else {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - waited).count() + 1;
        timeout_ms = std::min(timeout_ms, static_cast<int>(left));
      }
    }
    if (held_mouse_change_) {
      // Nothing more is taken in until the editor has seen the mouse,
      // which it does at its next read: a short wait.
      if (timeout_ms > 0) ::poll(nullptr, 0, std::min(timeout_ms, held_button_ms));
      return;
    }
    decode(false);
    if (keys_waiting()) timeout_ms = 0;
    // What is kept undecoded stays small: a long paste is read as it is used.
    // An unfinished sequence (a clipboard answer) is read to its end.
    if (pending_.size() - pending_at_ >= sizeof(read_buffer_) && !partial_since_) return;
    pollfd p{in_fd_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(in_fd_, read_buffer_, sizeof read_buffer_);
      if (n > 0) {
        pending_.erase(0, pending_at_);
        pending_at_ = 0;
        pending_.append(read_buffer_, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        request_termination(SIGHUP);  // the terminal is gone
        return;
      }
    }
    decode(false);
  }

  void decode(bool at_end) {
    // A clipboard pasted goes to the keyboard buffer one key at a time, as
    // the terminal's own paste does, before any input that came after it.
    while (!paste_keys_.empty()) {
      if (keys_waiting()) return;
      push_key(paste_keys_.front());
      paste_keys_.pop_front();
    }
    if (dropping_answer_) {
      // The rest of a clipboard answer too long to take, up to its end.
      const std::string_view rest = std::string_view(pending_).substr(pending_at_);
      const size_t end = std::min(rest.find('\a'), rest.find("\x1b\\"));
      if (end == std::string_view::npos) {
        pending_at_ = pending_.size();
        return;
      }
      pending_at_ += end + (rest[end] == '\a' ? 1 : 2);
      dropping_answer_ = false;
    }
    while (pending_.size() > pending_at_) {
      DecodeOptions options;
      options.backspace = backspace_;
      options.at_end = at_end;
      const std::string_view rest = std::string_view(pending_).substr(pending_at_);
      // While it fetches the selection from its owner, the terminal may send
      // other input (the button's release) inside a clipboard answer: that
      // is taken out of the middle and the answer read on to its end.
      if (rest.starts_with("\x1b]52;")) {
        const size_t inner = rest.find('\x1b', 5);
        if (inner < rest.find('\a', 5) && inner + 1 < rest.size() && rest[inner + 1] != '\\') {
          const Decoded d = decode_terminal_input(rest.substr(inner), options);
          if (d.status == DecodeStatus::partial) {
            if (!partial_since_) partial_since_ = Clock::now();
            return;
          }
          if (d.status == DecodeStatus::complete && !take(d.input)) return;
          pending_.erase(pending_at_ + inner, d.status == DecodeStatus::complete ? d.length : 1);
          continue;
        }
      }
      const Decoded d = decode_terminal_input(rest, options);
      if (d.status == DecodeStatus::partial) {
        if (!partial_since_) partial_since_ = Clock::now();
        return;
      }
      partial_since_.reset();
      if (d.status == DecodeStatus::no_match) {
        ++pending_at_;
        continue;
      }
      if (!take(d.input)) return;  // the editor has yet to take the key or mouse change before
      pending_at_ += d.length;
    }
  }

  // Acts on one input; false when it has to wait.
  bool take(const TerminalInput& in) {
    switch (in.kind) {
      case TerminalInput::key:
        // One key at a time in the keyboard buffer, the rest kept here: a
        // long paste is never cut off by the buffer's end.
        if (keys_waiting()) return false;
        push_key(in.code);
        return true;
      case TerminalInput::mouse: return take_mouse(in);
      case TerminalInput::suspend:
        tty_suspend();
        return true;
      case TerminalInput::kitty_flags:
        modes_.kitty_keys = true;
        tty_add_modes(modes_);
        return true;
      case TerminalInput::mode_report:
        if (in.code == 1016 && (in.value == 1 || in.value == 2)) pixels_offered_ = true;
        use_pixels_if_possible();
        return true;
      case TerminalInput::cell_pixels:
        if (in.x > 0 && in.y > 0) {
          cell_width_ = in.x;
          cell_height_ = in.y;
        }
        use_pixels_if_possible();
        return true;
      case TerminalInput::palette_colour:
        // The terminal's own colours, kept to be put back; once all 16 are
        // known it takes the DAC's.
        if (in.code >= 0 && in.code < 16 && !(palette_known_ >> in.code & 1)) {
          palette_known_ |= 1u << in.code;
          terminal_palette_[static_cast<size_t>(in.code)] = static_cast<uint32_t>(in.value);
          if (palette_known_ == 0xFFFF) {
            set_restore();
            writer_.use_palette(true);
            palette_shown_.reset();
            clear_ = true;
          }
        }
        return true;
      case TerminalInput::default_colour:
        if ((in.code == 10 || in.code == 11) && !(defaults_known_ >> (in.code - 10) & 1)) {
          defaults_known_ |= 1u << (in.code - 10);
          terminal_defaults_[static_cast<size_t>(in.code - 10)] = static_cast<uint32_t>(in.value);
          set_restore();
        }
        return true;
      case TerminalInput::clipboard_text: take_clipboard(in); return true;
      case TerminalInput::paste_request:
        ask_clipboard('c');
        return true;
      case TerminalInput::attributes:
        // The answer after all the others: a terminal known to take the
        // palette and default colours that did not tell its own (tmux with
        // no client to ask) takes them anyway, and is reset to its own after.
        if (colours_settable_ && palette_known_ != 0xFFFF) {
          palette_known_ = 0xFFFF;
          defaults_known_ = 3;
          colours_reset_ = true;
          set_restore();
          writer_.use_palette(true);
          palette_shown_.reset();
          clear_ = true;
        }
        return true;
      case TerminalInput::ignored: return true;
    }
    return true;
  }

  // The middle button's PRIMARY and Ctrl+Shift+V's CLIPBOARD come as answers
  // to questions, where the terminal allows them (tmux: set-clipboard on;
  // xterm: allowWindowOps); a terminal that does not answer pastes nothing.
  void ask_clipboard(char selection) {
    if (linux_console_) return;
    send(clipboard_query(selection));
    ++clipboard_questions_;
  }

  void take_clipboard(const TerminalInput& in) {
    if (clipboard_questions_ == 0) return;  // none asked for
    --clipboard_questions_;
    if (in.value) {
      dropping_answer_ = true;
      bell();
      return;
    }
    int skipped = 0;
    const std::vector<int> keys = keys_for_pasted_text(from_base64(in.text), skipped);
    paste_keys_.insert(paste_keys_.end(), keys.begin(), keys.end());
    if (skipped) bell();  // once for the paste, however many were left out
  }

  // What puts back the terminal's palette and default colours that it told
  // and that are to be changed.
  void set_restore() {
    if (colours_reset_) {
      tty_set_palette_restore("\x1b]104\x1b\\\x1b]110\x1b\\\x1b]111\x1b\\");
      return;
    }
    if (palette_known_ != 0xFFFF) return;
    Palette restore;  // by the palette index that stands for each entry
    for (int i = 0; i < 16; ++i) restore[static_cast<size_t>(i)] = terminal_palette_[static_cast<size_t>(terminal_colour(i))];
    std::string sequence = palette_sequence(restore, nullptr);
    if (defaults_known_ == 3) sequence += default_colours_sequence(terminal_defaults_[0], terminal_defaults_[1]);
    tty_set_palette_restore(sequence);
  }

  // The terminal's default colours become those of the top row's last
  // character (the status line's column number, which changes with nearly
  // every key): SGR 0 then gives them in three bytes. Only in tmux, whose
  // pane shows no border in the default background around the cells.
  void choose_default_colours(const CellGrid& cells) {
    for (int c = cell_columns - 1; c >= 0; --c) {
      const TerminalCell& cell = cells[static_cast<size_t>(c)];
      if (cell.ch == U' ') continue;
      default_pair_ = {cell.fg & 15, cell.bg & 15};
      writer_.use_default_colours(default_pair_[0], default_pair_[1]);
      return;
    }
  }

  void use_pixels_if_possible() {
    if (pixels_offered_ && cell_width_ > 0 && cell_height_ > 0 && !modes_.pixel_mouse) {
      modes_.pixel_mouse = true;
      tty_add_modes(modes_);
    }
  }

  bool take_mouse(const TerminalInput& in) {
    if (in.button & 64) {  // the wheel: 64 turned up, 65 down
      if (!in.release && (in.button & 3) < 2) push_wheel(in.button & 1 ? 1 : -1);
      return true;
    }
    const int button = in.button & 3;
    const int bit = button == 0 ? 1 : button == 2 ? 2 : 0;
    int buttons = held_buttons_;
    if (in.release) {
      buttons = button == 3 ? 0 : buttons & ~bit;
    } else if (in.button & 32) {
      if (button == 3) buttons = 0;  // moved with nothing held
    } else {
      buttons |= bit;
    }
    // After a press or a release, nothing more until the editor has read
    // it, so that a quick click is never lost and a drag starts where the
    // button went down.
    if (held_mouse_change_) return false;
    if (button == 1 && !in.release && !(in.button & 32)) ask_clipboard('p');  // the middle button
    // The terminal's cell under the pointer, the picture's cell it shows,
    // and the place within it.
    int column, row, within_x = 4, within_y = 8;
    if (modes_.pixel_mouse && cell_width_ > 0 && cell_height_ > 0) {
      column = (in.x - 1) / cell_width_;
      row = (in.y - 1) / cell_height_;
      within_x = (in.x - 1) % cell_width_ * 8 / cell_width_;
      within_y = (in.y - 1) % cell_height_ * 16 / cell_height_;
    } else {
      column = in.x - 1;
      row = in.y - 1;
    }
    int picture_column, picture_row;
    if (!view_.picture_cell(column, row, picture_column, picture_row)) {
      // Off the picture: at its nearest edge.
      picture_column = std::clamp(column - (view_.columns() - cell_columns) / 2, 0, cell_columns - 1);
      picture_row = std::clamp(row - (view_.rows() - cell_rows) / 2, 0, cell_rows - 1);
    }
    MouseReading r;
    r.x = picture_column * 8 + within_x;
    r.y = picture_row * 16 + within_y;
    // In a box laid out on cells, the pixel row the cell's row stands for.
    int box_y;
    if (widgets_.pixel_row(picture_column, picture_row, box_y)) r.y = box_y;
    r.x = std::clamp(r.x, 0, screen_width - 1);
    r.y = std::clamp(r.y, 0, screen_height - 1);
    r.buttons = buttons;
    r.shift = mouse_shift_flags(in.button);
    if (buttons != mouse_state().buttons) held_mouse_change_ = true;
    held_buttons_ = buttons;
    set_mouse(r);
    return true;
  }

  int in_fd_;
  TerminalModes modes_;
  bool linux_console_ = false;
  unsigned char backspace_ = 0x7F;
  std::string pending_;
  size_t pending_at_ = 0;  // where the undecoded bytes start
  char read_buffer_[4096];
  TerminalView view_;
  std::vector<TerminalCell> composed_;
  Clock::time_point last_frame_{};
  Clock::time_point last_bell_{};
  unsigned palette_known_ = 0;        // the entries of the terminal's palette it has told
  Palette terminal_palette_{};        // by its own entry numbers
  std::optional<Palette> palette_shown_;  // what its entries were set to
  bool colours_settable_ = false;  // tmux: OSC 4, 10 and 11 taken, and 104, 110 and 111 reset them
  bool colours_reset_ = false;     // set without the terminal's own told: reset on the way out
  unsigned defaults_known_ = 0;           // its default foreground (1) and background (2) told
  std::array<uint32_t, 2> terminal_defaults_{};
  std::array<int, 2> default_pair_ = {-1, -1};  // the palette indices they hold
  std::optional<std::array<uint32_t, 2>> defaults_shown_;
  std::optional<Clock::time_point> partial_since_;
  CellPicture picture_;
  CellGrid picture_cells_;
  WidgetCells widgets_;
  CellGrid text_cells_;
  FrameWriter writer_ = [] {
    FrameWriter w;
    w.use_start_colours(true);
    return w;
  }();
  uint64_t shown_generation_ = ~0ull;
  bool clear_ = true;
  int columns_ = 0, rows_ = 0;
  int cell_width_ = 0, cell_height_ = 0;
  bool pixels_offered_ = false;
  int held_buttons_ = 0;
  bool held_mouse_change_ = false;
  std::deque<int> paste_keys_;  // a clipboard answer's keys, not yet in the keyboard buffer
  int clipboard_questions_ = 0;  // asked and not yet answered
  bool dropping_answer_ = false;
  bool key_was_there_ = false;  // at the read before this one, for the editor to take
};

}  // namespace

std::unique_ptr<Host> make_terminal_host_on(int in_fd, int out_fd, std::string& error) {
  if (!tty_open(in_fd, out_fd, error)) return nullptr;
  return std::make_unique<TerminalHost>(in_fd);
}

std::unique_ptr<Host> make_terminal_host(std::string& error) {
  return make_terminal_host_on(STDIN_FILENO, STDOUT_FILENO, error);
}

}  // namespace vellux::platform
