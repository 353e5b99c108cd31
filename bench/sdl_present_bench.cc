// The cost of showing the screen in the SDL window once: the palette
// conversion into the texture, the scaled copy and the present. Without a
// display the window is opened on SDL's offscreen driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.hh"
#include "platform/hosts.hh"
#include "platform/hosts/sdl/view.hh"
#include "platform/screen.hh"

namespace {

using namespace vellux::platform;

// One window for all the runs; nullptr (with the reason) when SDL cannot open one.
Host* sdl_window(std::string& error) {
  static std::unique_ptr<Host> window;
  static std::string reason;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!display_server_available()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    window = make_sdl_host(reason);
  }
  error = reason;
  return window.get();
}

// A screen with something on every row, as an editor's screen has.
void draw_screen(int mode) {
  set_video_mode(mode);
  if (mode == mode_text) {
    for (int r = 0; r < text_rows; ++r)
      for (int c = 0; c < text_columns; ++c) {
        screen.text_chars[r][c] = static_cast<uint8_t>('A' + (r + c) % 26);
        screen.text_attrs[r][c] = 0x07;
      }
    return;
  }
  clear_screen(8);
  set_colours(15, 8);
  for (int y = 31; y < screen_height; y += 16) draw_text(0, y, "The quick brown fox jumps over the lazy dog, again and again and again.");
}

void present_bench(benchmark::State& state, int mode) {
  std::string error;
  Host* window = sdl_window(error);
  if (!window) {
    state.SkipWithError(("no SDL window: " + error).c_str());
    return;
  }
  draw_screen(mode);
  for (auto _ : state) {
    put_pixel(0, 0, static_cast<int>(state.iterations() & 15));  // a changed screen each time
    window->present();
  }
  set_video_mode(mode_graphics);
}

void BM_sdl_present_graphics(benchmark::State& state) { present_bench(state, mode_graphics); }
void BM_sdl_present_text_mode(benchmark::State& state) { present_bench(state, mode_text); }
BENCHMARK(BM_sdl_present_graphics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sdl_present_text_mode)->Unit(benchmark::kMicrosecond);

// The palette conversion alone, the part of a present that is ours.
void BM_screen_to_argb(benchmark::State& state) {
  draw_screen(mode_graphics);
  std::vector<uint8_t> texture(static_cast<size_t>(screen_width) * 4 * screen_height);
  for (auto _ : state) {
    screen_to_argb(texture.data(), screen_width * 4);
    benchmark::DoNotOptimize(texture.data());
  }
}
BENCHMARK(BM_screen_to_argb)->Unit(benchmark::kMicrosecond);

}  // namespace
