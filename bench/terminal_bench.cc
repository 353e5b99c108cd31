// What the terminal host sends: after one typed character (a few hundred
// bytes at most), for a full redraw of the text window (about 40 KB at most),
// for an unchanged screen (nothing); and the time to work the cells out.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.hh"
#include "core/menu.hh"
#include "platform/console.hh"
#include "platform/hosts/terminal/frame.hh"
#include "platform/hosts/terminal/picture.hh"
#include "platform/hosts/terminal/widgets.hh"
#include "platform/screen.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "tools/about.hh"

namespace {

using namespace vellux;

// The editor's screen with a text in the window, already shown once.
struct Shown {
  platform::CellPicture picture;
  platform::FrameWriter writer;

  Shown() {
    bench::fresh_editor(2000);
    platform::console_clear();
    read_menu();
    install_menu();
    // Lines that differ in every column from those a page before.
    for (int n = 1; n <= 2000; ++n) {
      std::string line;
      for (int i = 0; i < 76; ++i) line += i % 7 == 6 ? ' ' : static_cast<char>('a' + (n + i) % 26);
      text_lines.set(n, line);
    }
    lines_used = 2000;
    redraw_window();
    present();
  }

  // One present: the bytes it sends.
  size_t present() {
    std::string frame;
    writer.write(picture.update(platform::screen.pixels), platform::dac_palette(), frame);
    return frame.size();
  }
};

void BM_terminal_typed_character(benchmark::State& state) {
  Shown shown;
  size_t bytes = 0;
  for (auto _ : state) {
    // What typing a character in insert mode does to the screen: the line
    // drawn again with the character in it, the cursor one column on, the
    // status line.
    std::string line = text_lines.get(cur_line);
    if (cur_col >= 70) {
      line.erase(cur_col - 1 - 30, 30);
      cur_col -= 30;
    }
    line.insert(static_cast<size_t>(cur_col - 1), 1, 'x');
    text_lines.set(cur_line, line);
    ++cur_col;
    redraw_cursor_line();
    toggle_cursor();
    draw_status_line();
    bytes += shown.present();
  }
  state.counters["bytes_per_present"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_terminal_typed_character);

void BM_terminal_full_redraw(benchmark::State& state) {
  Shown shown;
  size_t bytes = 0;
  int32_t top = 1;
  for (auto _ : state) {
    // A page down: every row of the window shows another line.
    top = top == 1 ? 29 : 1;
    cur_line = top;
    cur_row = 3;
    redraw_window();
    draw_status_line();
    bytes += shown.present();
  }
  state.counters["bytes_per_present"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_terminal_full_redraw);

void BM_terminal_unchanged_screen(benchmark::State& state) {
  Shown shown;
  size_t bytes = 0;
  for (auto _ : state) {
    redraw_window();  // draws the same picture again
    toggle_cursor();
    toggle_cursor();
    bytes += shown.present();
  }
  state.counters["bytes_per_present"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_terminal_unchanged_screen);

// The whole picture worked out afresh: the text window and a dialog with
// text off the grid in three font heights.
void BM_terminal_cell_picture_from_scratch(benchmark::State& state) {
  Shown shown;
  platform::set_foreground(9);
  platform::fill_rect(202, 122, 438, 258);
  platform::set_colours(4, 9);
  platform::set_bold(true);
  platform::draw_text(276, 140, "VELLUX v4.0");
  platform::set_bold(false);
  platform::set_font_height(14);
  platform::set_foreground(1);
  platform::draw_text(268, 160, "a TEXT EDITOR");
  platform::set_font_height(8);
  platform::set_foreground(0);
  platform::draw_text(252, 180, "[max.lines: 1997]");
  platform::set_font_height(16);
  for (auto _ : state) {
    platform::CellPicture picture;
    benchmark::DoNotOptimize(picture.update(platform::screen.pixels));
  }
}
BENCHMARK(BM_terminal_cell_picture_from_scratch)->Unit(benchmark::kMillisecond);

// The first screen (the about box over the empty window) worked out afresh:
// with the cells the widgets give left unsearched (arg 1, as the terminal
// host does), beside every cell searched (arg 0).
void BM_terminal_first_screen(benchmark::State& state) {
  bench::fresh_editor(2000);
  platform::console_clear();
  read_menu();
  install_menu();
  redraw_window();
  draw_about_box();
  const bool given = state.range(0) == 1;
  for (auto _ : state) {
    platform::CellPicture picture;
    picture.reuse_found(given);
    platform::CellGrid cells = picture.update(platform::screen.pixels, given ? platform::CellPicture::Given(
        [](platform::CellMarks& marks) {
          platform::WidgetCells::given(platform::screen.pixels, platform::drawn_widgets(), marks);
        }) : platform::CellPicture::Given());
    platform::WidgetCells().apply(platform::screen.pixels, platform::drawn_widgets(), cells);
    benchmark::DoNotOptimize(cells);
  }
}
BENCHMARK(BM_terminal_first_screen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
