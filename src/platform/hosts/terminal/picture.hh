// The 640 x 480 screen as 80 x 30 character cells of 8 x 16 pixels, for the
// terminal. A cell whose pixels form a font glyph in two colours shows that
// glyph's character; text drawn off the grid (the status line at y 3-18,
// centred titles at half cells, the 14- and 8-pixel fonts) is shown in the
// cell nearest to where it was drawn; every other cell shows the colour that
// covers most of it or the block element (halves, quadrants, eighths) that
// matches it best.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/hosts/terminal/glyphs.hh"
#include "platform/screen.hh"

namespace vellux::platform {

constexpr int cell_columns = 80;
constexpr int cell_rows = 30;

struct TerminalCell {
  char32_t ch = U' ';
  uint8_t fg = 0, bg = 0;  // palette indices
  bool bold = false;
  bool underline = false;  // the insert cursor's bar under a character
  bool operator==(const TerminalCell&) const = default;
};

using CellGrid = std::array<TerminalCell, cell_columns * cell_rows>;
using CellMarks = std::array<bool, cell_columns * cell_rows>;

// Works the cells out from the pixels, again only near the cells whose pixels
// changed since the last update.
class CellPicture {
 public:
  // `given` marks the cells whose picture comes from elsewhere (the widgets
  // drawn on them), whatever their pixels: those are not searched. It is
  // asked only when many cells are to be worked out, or some were left.
  using Given = std::function<void(CellMarks&)>;
  const CellGrid& update(const uint8_t (&pixels)[screen_height][screen_width], const Given& given = {});
  // Forgets the last screen: the next update works out every cell.
  void reset() { valid_ = false; }
  // Whether what was found in the same pixels before is used again (the
  // default); without, every cell is searched afresh (for the tests).
  void reuse_found(bool on) {
    reuse_ = on;
    memo_.clear();
    cell_memo_.clear();
  }

  // What a cell was found to be (for the tests and the benchmark).
  enum class Kind : uint8_t { uniform, glyph, underlined, placed, block, drawn };
  Kind kind(int column, int row) const { return chosen_[row * cell_columns + column].kind; }

 private:
  // A glyph and where it stands.
  struct Glyph {
    Kind kind = Kind::uniform;
    uint8_t code = 0, fg = 0, bg = 0;
    bool bold = false;
    int16_t x = 0, y = 0;  // top left pixel
    uint8_t height = 16;
    bool underline = false;
    int16_t score = 0;     // how much of the pixels it explains
    bool operator==(const Glyph&) const = default;
  };
  // What the pixels around a cell hold: the cell itself as a glyph or one
  // colour, or the best few glyphs off the grid whose nearest cell it is.
  struct Found {
    Glyph on_grid;
    static constexpr int most = 8;
    using Glyphs = Glyph[most];
    Glyphs off_grid;
    int count = 0;
    bool operator==(const Found& o) const {
      if (!(on_grid == o.on_grid) || count != o.count) return false;
      for (int i = 0; i < count; ++i)
        if (!(off_grid[i] == o.off_grid[i])) return false;
      return true;
    }
  };
  // What a cell's own pixels are, worked out once for as long as they stay.
  struct Own {
    bool known = false;
    bool plain = false;  // one colour or exactly a glyph
    int8_t uniform = -1;  // the colour, when it is one
  };
  // The glyphs off the grid found in the pixels around a cell, by the
  // pixels the search reads (off the screen: 0xFF): frames and bars give
  // the same pixels along their edges again and again.
  static constexpr int window_width = 16, window_height = 33;
  using WindowKey = std::array<uint64_t, window_width * window_height / 8>;
  using CellKey = std::array<uint64_t, 16>;  // a cell's own pixels
  struct KeyHash {
    template <size_t N>
    size_t operator()(const std::array<uint64_t, N>& k) const {
      uint64_t h = 0x9E3779B97F4A7C15ull;
      for (uint64_t w : k) h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      return static_cast<size_t>(h ^ h >> 29);
    }
  };
  struct OnGridFound {
    OnGrid kind;
    Recognised r;
  };
  OnGrid on_grid(const uint8_t (&pixels)[screen_height][screen_width], int column, int row, Recognised& r);
  struct OffGrid {
    Found::Glyphs glyphs;  // x and y from the cell's top left
    int count = 0;
  };
  const Own& own(const uint8_t (&pixels)[screen_height][screen_width], int column, int row);
  void search_off_grid(const uint8_t (&pixels)[screen_height][screen_width], int column, int row, Found& f);
  void find(const uint8_t (&pixels)[screen_height][screen_width], int column, int row);
  void choose(int column, int row);
  int weight(int index, const Glyph& g) const;
  template <typename F>
  void each_glyph(int index, F&& f) const;
  void render(const uint8_t (&pixels)[screen_height][screen_width], int column, int row);

  std::vector<uint8_t> previous_;
  std::array<Found, cell_columns * cell_rows> found_;
  std::array<Glyph, cell_columns * cell_rows> chosen_;
  CellGrid cells_;
  bool valid_ = false;
  bool reuse_ = true;
  CellMarks left_{};  // not searched: given by the widgets when last worked out
  std::array<Own, cell_columns * cell_rows> own_{};
  Own fresh_own_;
  std::unordered_map<WindowKey, OffGrid, KeyHash> memo_;
  std::unordered_map<CellKey, OnGridFound, KeyHash> cell_memo_;
};

// Whether a character that draw_text drew still stands in the pixels: its
// ink all of one colour and its paper of another (the colours may since have
// changed, in exclusive-or), but for a line across it in at most two pixel
// rows or two columns. Lines over its bottom rows (the hot letter's line, the
// insert cursor) make it `underline`d. `fg` and `bg` are the colours found.
bool drawn_still_stands(const uint8_t (&pixels)[screen_height][screen_width], const DrawnChar& d, uint8_t& fg,
                        uint8_t& bg, bool& underline);

// The 80 x 25 text screen of mode 3, in the top rows of the grid.
void text_screen_cells(const Screen& s, CellGrid& cells);

}  // namespace vellux::platform
