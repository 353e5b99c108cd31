/*
 * Draws text, lines, fills and saved rectangles into one global array of palette indices, and
 * keeps beside it a record of what was drawn. The drawing functions read the shared colours, write
 * mode, font and bold flag, clip to the screen, and raise the generation count once per call. Text
 * in replace mode is filed per cell, and widgets go into a list; both take their numbers from one
 * running count, so their order can be compared. Other drawing over a recorded widget goes through
 * pixels_drawn, which marks the area as plain pixels. Setting the video mode or clearing the
 * screen drops all these records.
 */
#include "platform/screen.hh"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vellux::platform {

// Each table holds 256 glyphs of height bytes, such as 256 * 14 = 3584, so any unsigned char is a
// valid index.
extern const unsigned char font_8x16[4096];
extern const unsigned char font_8x14[3584];
extern const unsigned char font_8x8[2048];

// Its pixels and DAC registers start as zeros; set_video_mode loads the standard colours.
Screen screen;

namespace {

constexpr Rgb6 standard_dac[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

struct DrawState {
  int fg = 15;
  int bg = 0;
  WriteMode mode = WriteMode::replace;
  int font = 16;
  bool bold = false;
} state;

// Clips and masks to 0..15, so callers may pass any coordinates. In exclusive-or mode the same
// colour plotted twice gives the old pixel back: 15 ^ 9 = 6, then 6 ^ 9 = 15. It leaves the
// generation alone; the caller calls changed() once for the whole shape.
void plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return;
  uint8_t& p = screen.pixels[y][x];
  p = state.mode == WriteMode::exclusive_or ? (p ^ colour) & 15 : colour & 15;
}

void changed() { ++screen.generation; }

// 640 / 8 = 80 columns and 480 / 16 = 30 rows.
constexpr int drawn_columns = screen_width / 8, drawn_rows = screen_height / 16;
DrawnCell drawn[drawn_rows][drawn_columns];
// Shared by characters and widgets, and not reset by forget_drawn, so numbers go on growing across
// a cleared screen.
uint32_t drawn_order = 0;

std::vector<Rect> open_areas;  // saved, not yet restored; the newest last

std::vector<DrawnWidget> widgets;  // oldest first
// A count and not a flag, so that scopes may nest.
int widget_drawing = 0;            // WidgetDrawing scopes alive
constexpr size_t widgets_most = 4096;

// Equal edges count as inside, so a fill of exactly the same rectangle covers the old one.
bool inside(const Rect& in, const Rect& out) {
  return in.x1 >= out.x1 && in.y1 >= out.y1 && in.x2 <= out.x2 && in.y2 <= out.y2;
}
// Edges belong to the rectangles, so sharing a single row or column of pixels is enough to meet.
bool meets(const Rect& a, const Rect& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
bool near(const Rect& a, const Rect& b, int by) {
  return std::abs(a.x1 - b.x1) <= by && std::abs(a.y1 - b.y1) <= by && std::abs(a.x2 - b.x2) <= by &&
         std::abs(a.y2 - b.y2) <= by;
}

// Drawing that no widget recorded, over a recorded widget and across the
// middle of a cell at least: the cells it covers are pixels from now on.
// Lines at a cell's edge (a hot letter's line, a bar's edge) change no cell.
void pixels_drawn(int x1, int y1, int x2, int y2) {
  if (widget_drawing || widgets.empty()) return;
  const Rect r = rect_between(x1, y1, x2, y2);
  // A cell counts only if the rectangle covers its pixel (4, 8). A horizontal line at y = 16 gives
  // first_row 23 >> 4 = 1 and last_row 8 >> 4 = 0, so no cell; at y = 24 both are 1, and that row
  // counts.
  const int first_column = (r.x1 + 3) >> 3, last_column = (r.x2 - 4) >> 3;
  const int first_row = (r.y1 + 7) >> 4, last_row = (r.y2 - 8) >> 4;
  // The first two tests catch rectangles ending before the first cell's middle: with x1 = -20 and
  // x2 = 3 the columns are -3 and -1, which the comparison alone would let through.
  if (r.x2 < 4 || r.y2 < 8 || first_column > last_column || first_row > last_row) return;
  bool over = false;
  // Records that are already pixels do not count, as drawing over them changes nothing about them.
  for (const DrawnWidget& w : widgets) over = over || (w.role != WidgetRole::pixels && meets(w.r, r));
  if (over) record_widget(r, WidgetRole::pixels, 0, 0);
}

void forget_drawn() {
  open_areas.clear();
  widgets.clear();
  for (auto& row : drawn)
    for (DrawnCell& c : row) c.count = 0;
}

void record_drawn(int x, int y, unsigned char code) {
  // The cell is chosen by the glyph's middle, so a glyph starting at x = -4 still files under
  // column 0, while one at x = -5 is dropped.
  const int column = drawn_column(x), row = drawn_row(y, state.font);
  if (column < 0 || row < 0 || column >= drawn_columns || row >= drawn_rows) return;
  DrawnCell& cell = drawn[row][column];
  const DrawnChar entry{static_cast<int16_t>(x), static_cast<int16_t>(y), code, static_cast<uint8_t>(state.fg),
                        static_cast<uint8_t>(state.bg), static_cast<uint8_t>(state.font), state.bold,
                        ++drawn_order};
  // The same place drawn again replaces its entry; else the oldest goes.
  int at = 0;
  while (at < cell.count && (cell.chars[at].x != x || cell.chars[at].y != y || cell.chars[at].height != state.font))
    ++at;
  // For a new place in a cell with room, the count grows and at stays on the new last slot. In a
  // full cell at is 4 and steps back to 3, so the oldest entry is overwritten.
  if (at == cell.count && cell.count < drawn_per_cell) ++cell.count;
  if (at == cell.count) --at;
  // Only the entries newer than the replaced one shift down, which keeps the cell ordered newest
  // first.
  for (; at > 0; --at) cell.chars[at] = cell.chars[at - 1];
  cell.chars[0] = entry;
}

// The entries of the cells in rows top..bottom, columns left..right move
// with their pixels one row up (by -1) or down (by 1); the freed row has none.
void move_drawn(int top, int left, int bottom, int right, int by) {
  auto move_row = [&](int to, int from) {
    for (int c = left; c <= right; ++c) {
      DrawnCell& cell = drawn[to][c];
      cell = drawn[from][c];
      // The stored place must follow the pixels by one cell height, or the entry would no longer
      // match the glyph on the screen.
      for (int i = 0; i < cell.count; ++i) cell.chars[i].y = static_cast<int16_t>(cell.chars[i].y + 16 * by);
    }
  };
  // The rows are copied starting at the end they move towards, so each source row is read before
  // it is overwritten.
  if (by < 0)
    for (int r = top; r < bottom; ++r) move_row(r, r + 1);
  else
    for (int r = bottom; r > top; --r) move_row(r, r - 1);
  const int freed = by < 0 ? bottom : top;
  for (int c = left; c <= right; ++c) drawn[freed][c].count = 0;
}

}  // namespace

// Adds a rectangle as the newest and removes the older records it replaces, so that the list stays
// in drawing order. A fill or a pixels record hides everything wholly inside it; records it covers
// only in part stay.
void record_widget(const Rect& r, WidgetRole role, int fg, int bg, int detail) {
  const bool opaque = role == WidgetRole::fill || role == WidgetRole::pixels;
  const bool button = role == WidgetRole::button || role == WidgetRole::default_button;
  // A button's edge drawn again (pressed, let go) leaves it a button.
  if (role == WidgetRole::frame)
    for (const DrawnWidget& w : widgets)
      if ((w.role == WidgetRole::button || w.role == WidgetRole::default_button) && w.r == r) return;
  DrawnWidget entry{r, role, static_cast<uint8_t>(fg & 15), static_cast<uint8_t>(bg & 15),
                    static_cast<uint8_t>(detail), ++drawn_order};
  // Going from the newest down keeps the remaining indices valid when an entry is erased.
  for (size_t i = widgets.size(); i-- > 0;) {
    DrawnWidget& w = widgets[i];
    // A second outline just inside or outside a frame is the same frame.
    if (role == WidgetRole::frame && w.role == WidgetRole::frame && near(w.r, r, 4)) {
      // The outer of the two outlines is kept, under the place in the order it already had.
      if (inside(w.r, r)) w.r = r;
      return;
    }
    // Three cases go: what an opaque rectangle covers, a frame within 3 pixels of a new button
    // (its edge, drawn first), and the same role on the same rectangle.
    const bool gone = (opaque && inside(w.r, r)) ||
                      (button && w.role == WidgetRole::frame && near(w.r, r, 3)) ||
                      (w.role == role && w.r == r);
    if (gone) widgets.erase(widgets.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Dropping the oldest half at once, 2048 entries, spares moving the whole list for every widget
  // once it is full.
  if (widgets.size() >= widgets_most) widgets.erase(widgets.begin(), widgets.begin() + widgets_most / 2);
  widgets.push_back(entry);
}

// This is the live list: any later drawing may change it, so references into it must not be kept
// across drawing calls.
const std::vector<DrawnWidget>& drawn_widgets() { return widgets; }

WidgetDrawing::WidgetDrawing() { ++widget_drawing; }
WidgetDrawing::~WidgetDrawing() { --widget_drawing; }

void dac_rgb8(int reg, uint8_t& r, uint8_t& g, uint8_t& b) {
  const Rgb6& c = screen.dac[reg & 15];
  // The top two bits are repeated at the bottom so that the full range is reached: 63 becomes 252
  // | 3 = 255, and 42 becomes 168 | 2 = 170. A plain shift would stop at 252.
  r = static_cast<uint8_t>(c.r << 2 | c.r >> 4);
  g = static_cast<uint8_t>(c.g << 2 | c.g >> 4);
  b = static_cast<uint8_t>(c.b << 2 | c.b >> 4);
}

// Resets pixels, colours, text screen and drawing state whatever the mode number. The generation
// grows and is not reset, so a host comparing it sees the change.
void set_video_mode(int mode) {
  screen.mode = mode;
  std::memset(screen.pixels, 0, sizeof screen.pixels);
  std::memcpy(screen.dac, standard_dac, sizeof screen.dac);
  std::memset(screen.text_chars, ' ', sizeof screen.text_chars);
  std::memset(screen.text_attrs, 7, sizeof screen.text_attrs);
  screen.cursor_row = -1;
  state = DrawState{};
  forget_drawn();
  changed();
}

int video_mode() { return screen.mode; }

// Adding half a cell rounds to the nearest column: x = 3 gives 0, x = 4 gives 1.
int drawn_column(int x) { return (x + 4) >> 3; }
// Uses the glyph's middle row: at height 8, y = 11 gives 15 >> 4 = 0 and y = 12 gives 16 >> 4 = 1.
int drawn_row(int y, int h) { return (y + h / 2) >> 4; }

const DrawnCell& drawn_at(int column, int row) {
  // Places off the screen get this empty cell, so callers can read the count without a range
  // check.
  static const DrawnCell none;
  if (column < 0 || row < 0 || column >= drawn_columns || row >= drawn_rows) return none;
  return drawn[row][column];
}

void read_dac(int reg, int& r, int& g, int& b) {
  const Rgb6& c = screen.dac[reg & 15];
  r = c.r;
  g = c.g;
  b = c.b;
}

void write_dac(int reg, int r, int g, int b) {
  // Values keep their low six bits, so 64 becomes 0 rather than 63.
  screen.dac[reg & 15] = {static_cast<uint8_t>(r & 63), static_cast<uint8_t>(g & 63),
                          static_cast<uint8_t>(b & 63)};
  // No pixel changes, but the colours shown do, so hosts must present the screen again.
  changed();
}

void set_colours(int fg, int bg) {
  state.fg = fg & 15;
  state.bg = bg & 15;
}
void set_foreground(int colour) { state.fg = colour & 15; }
void set_background(int colour) { state.bg = colour & 15; }
int foreground() { return state.fg; }
int background() { return state.bg; }
void set_write_mode(WriteMode mode) { state.mode = mode; }
WriteMode write_mode() { return state.mode; }
// Rounds down to a font that exists: 15 gives 14, and anything below 14 gives 8.
void set_font_height(int height) { state.font = height >= 16 ? 16 : height >= 14 ? 14 : 8; }
int font_height() { return state.font; }
void set_bold(bool on) { state.bold = on; }
bool bold() { return state.bold; }

// The members copy the state before the body changes it. The colours are kept but not reset, so
// the element sets its own. Nested scopes must end in reverse order to give back the right values.
SavedDrawingState::SavedDrawingState()
    : fg_(state.fg), bg_(state.bg), font_(state.font), bold_(state.bold), mode_(state.mode) {
  state.mode = WriteMode::replace;
  state.bold = false;
  state.font = 16;
}

SavedDrawingState::~SavedDrawingState() {
  state.fg = fg_;
  state.bg = bg_;
  state.font = font_;
  state.bold = bold_;
  state.mode = mode_;
}

const unsigned char* glyph(int height, unsigned char code) {
  switch (height) {
    case 14: return font_8x14 + code * 14;
    case 8: return font_8x8 + code * 8;
    default: return font_8x16 + code * 16;
  }
}

void draw_text(int x, int y_bottom, std::string_view text) {
  const int h = state.font;
  // y_bottom is itself the last row of the cell: with y_bottom 15 and height 16, top is 0.
  const int top = y_bottom - h + 1;
  const int x_start = x;
  for (unsigned char c : text) {
    // Characters beyond the right edge are neither drawn nor recorded; those left of the screen
    // are passed over one by one, as later ones may be visible.
    if (x >= screen_width) break;
    // Text drawn in exclusive-or is no clean glyph: the pixels alone show it.
    if (state.mode == WriteMode::replace) record_drawn(x, top, c);
    const unsigned char* g = glyph(h, c);
    // The fast way writes eight bytes a row without clipping, so a glyph even partly off the
    // screen must take the slow way below.
    if (state.mode == WriteMode::replace && x >= 0 && x + 8 <= screen_width && top >= 0 &&
        top + h <= screen_height) {
      // Whole glyph on the screen: eight pixels a row at once.
      static const auto masks = [] {
        // Built once, at the first glyph drawn: for each row pattern, a byte of 0xFF where the
        // pixel is set. 0xC0 gives FF FF and then six zero bytes.
        std::array<uint64_t, 256> m{};
        for (int bits = 0; bits < 256; ++bits) {
          uint8_t bytes[8];  // in pixel order, whatever the machine's byte order
          for (int b = 0; b < 8; ++b) bytes[b] = bits & (0x80 >> b) ? 0xFF : 0;
          std::memcpy(&m[static_cast<size_t>(bits)], bytes, 8);
        }
        return m;
      }();
      // The multiplication copies the colour into all eight bytes: 5 becomes 0x0505050505050505. A
      // colour is at most 15, so no byte carries into the next.
      const uint64_t fg = uint64_t{0x0101010101010101} * static_cast<uint64_t>(state.fg & 15);
      const uint64_t bg = uint64_t{0x0101010101010101} * static_cast<uint64_t>(state.bg & 15);
      for (int r = 0; r < h; ++r) {
        unsigned bits = g[r];
        // Bold widens each stroke by one pixel to the right: 0x18 becomes 0x18 | 0x0C = 0x1C. The
        // lowest bit is shifted out, so the glyph stays within its cell.
        if (state.bold) bits |= bits >> 1;
        const uint64_t m = masks[bits & 255];
        const uint64_t row = (fg & m) | (bg & ~m);
        // Copied as bytes because x need not be a multiple of 8.
        std::memcpy(&screen.pixels[top + r][x], &row, 8);
      }
      x += 8;
      continue;
    }
    for (int r = 0; r < h; ++r) {
      int y = top + r;
      if (y < 0 || y >= screen_height) continue;
      unsigned bits = g[r];
      if (state.bold) bits |= bits >> 1;
      for (int b = 0; b < 8; ++b) {
        bool on = bits & (0x80u >> b);
        // In exclusive-or only the glyph's set pixels flip; the cell's background is left as it
        // was.
        if (state.mode == WriteMode::exclusive_or) {
          if (on) plot(x + b, y, state.fg);
        } else {
          plot(x + b, y, on ? state.fg : state.bg);
        }
      }
    }
    x += 8;
  }
  // Text in replace mode is on record as characters; exclusive-or text is known only as pixels. x
  // is now one past the last cell reached.
  if (state.mode != WriteMode::replace) pixels_drawn(x_start, top, x - 1, top + h - 1);
  changed();
}

void draw_line(int x1, int y1, int x2, int y2) {
  // Must come before the loop, which moves x1 and y1. A slanted line counts with its whole
  // bounding rectangle.
  pixels_drawn(x1, y1, x2, y2);
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  // dy is kept negative, so err balances the two directions and one iteration may step in both.
  // From (0, 0) to (4, 2) err starts at 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4,
  // 2). Each is visited once, so a second exclusive-or line erases the first.
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x1, y1, state.fg);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  changed();
}

void fill_rect(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clipping first keeps the loops short for huge rectangles; one wholly off the screen ends with
  // x1 > x2 or y1 > y2 and fills nothing.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, screen_width - 1);
  y2 = std::min(y2, screen_height - 1);
  pixels_drawn(x1, y1, x2, y2);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) plot(x, y, state.fg);
  changed();
}

void put_pixel(int x, int y, int colour) {
  pixels_drawn(x, y, x, y);
  plot(x, y, colour);
  changed();
}

int get_pixel(int x, int y) {
  // save_rect relies on this 0 for the parts of its rectangle outside the screen.
  if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
  return screen.pixels[y][x];
}

void clear_screen(int colour) {
  // Written directly, so the write mode has no effect here.
  std::memset(screen.pixels, colour & 15, sizeof screen.pixels);
  forget_drawn();
  changed();
}

namespace {
int cursor_x = 0, cursor_y = 32;
}  // namespace

void set_text_cursor(int x, int y) {
  cursor_x = std::clamp(x, 0, screen_width - 1);
  cursor_y = std::clamp(y, 0, screen_height - 1);
}

void text_cursor(int& x, int& y) {
  x = cursor_x;
  y = cursor_y;
}

namespace {
TextCursorShape cursor_shape;
}  // namespace

void set_text_cursor_shape(const Rect& ink, int colour) {
  // Clamped to the 8 x 16 cell first, then put in order, so corners may come in any order.
  cursor_shape.ink = rect_between(std::clamp(ink.x1, 0, 7), std::clamp(ink.y1, 0, 15), std::clamp(ink.x2, 0, 7),
                                  std::clamp(ink.y2, 0, 15));
  cursor_shape.colour = static_cast<uint8_t>(colour & 15);
}

TextCursorShape text_cursor_shape() { return cursor_shape; }

std::optional<Rect> open_area() {
  if (open_areas.empty()) return std::nullopt;
  return open_areas.back();
}

// Layout: x, y, width, height as 16-bit numbers, then the pixels row by row,
// then the widgets recorded that meet the rectangle, to come back with them.
// Pixels outside the screen are kept as 0 and are not written back.
std::string save_rect(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  std::string image(8 + static_cast<size_t>(w) * h, '\0');
  // Low byte first, in two's complement, so a corner left of or above the screen survives: -2 is
  // stored as FE FF.
  auto put16 = [&](int at, int v) {
    image[at] = static_cast<char>(v & 255);
    image[at + 1] = static_cast<char>((v >> 8) & 255);
  };
  open_areas.push_back({x1, y1, x2, y2});
  // Only the 16 newest are remembered, which bounds the list when saved areas are never restored.
  if (open_areas.size() > 16) open_areas.erase(open_areas.begin());
  put16(0, x1);
  put16(2, y1);
  put16(4, w);
  put16(6, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image[8 + static_cast<size_t>(y) * w + x] = static_cast<char>(get_pixel(x1 + x, y1 + y));
  const Rect area{x1, y1, x2, y2};
  // The records are raw bytes with their order numbers, which restore_rect needs to put them back
  // in sequence; such an image has meaning only within the running program.
  for (const DrawnWidget& wd : widgets)
    if (meets(wd.r, area)) image.append(reinterpret_cast<const char*>(&wd), sizeof wd);
  return image;
}

void restore_rect(int x, int y, const std::string& image) {
  if (image.size() < 8) return;
  auto get16 = [&](int at) {
    int v = static_cast<unsigned char>(image[at]) | static_cast<unsigned char>(image[at + 1]) << 8;
    // Undoes the two's complement of put16: 0xFFFE is 65534 - 65536 = -2.
    return v >= 0x8000 ? v - 0x10000 : v;
  };
  int w = get16(4), h = get16(6);
  // Checked before anything is changed, so an image too short for its own size leaves screen and
  // records alone.
  if (w <= 0 || h <= 0 || image.size() < 8 + static_cast<size_t>(w) * h) return;
  // The area of the saved picture is open no more, nor any opened on it since.
  const int sx = get16(0), sy = get16(2);
  // Compared with the place it was saved from, not the place it is drawn at; the newest match
  // wins, and it goes together with all opened after it.
  for (size_t i = open_areas.size(); i-- > 0;) {
    const Rect& a = open_areas[i];
    if (a.x1 == sx && a.y1 == sy && a.width() == w && a.height() == h) {
      open_areas.resize(i);
      break;
    }
  }
  const Rect area{x, y, x + w - 1, y + h - 1};
  // Widgets that only meet the area go too; those there at the time of saving come back from the
  // image.
  std::erase_if(widgets, [&](const DrawnWidget& wd) { return meets(wd.r, area); });
  for (size_t at = 8 + static_cast<size_t>(w) * h; at + sizeof(DrawnWidget) <= image.size(); at += sizeof(DrawnWidget)) {
    DrawnWidget wd;
    std::memcpy(&wd, image.data() + at, sizeof wd);
    // The saved rectangles are absolute, so they fit only when the picture returns to its old
    // place.
    if (x == sx && y == sy) widgets.push_back(wd);
  }
  // The returned records are older than some still in the list, and the list must stay oldest
  // first.
  std::sort(widgets.begin(), widgets.end(), [](const DrawnWidget& a, const DrawnWidget& b) { return a.order < b.order; });
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      int px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= screen_width || py >= screen_height) continue;
      screen.pixels[py][px] = static_cast<uint8_t>(image[8 + static_cast<size_t>(r) * w + c]) & 15;
    }
  changed();
}

namespace {

void scroll_cells(int top, int left, int bottom, int right, int fill, bool up) {
  // Limits of the 30 x 80 cell grid, last index included.
  top = std::clamp(top, 0, 29);
  bottom = std::clamp(bottom, 0, 29);
  left = std::clamp(left, 0, 79);
  right = std::clamp(right, 0, 79);
  if (top > bottom || left > right) return;
  const int x0 = left * 8, width = (right - left + 1) * 8;
  const int y_top = top * 16, y_end = (bottom + 1) * 16;  // exclusive
  // Characters move along with their pixels, but widget records do not; where the scroll passes
  // over one, the next call marks the area as pixels.
  move_drawn(top, left, bottom, right, up ? -1 : 1);
  pixels_drawn(x0, y_top, x0 + width - 1, y_end - 1);
  if (up) {
    // Goes downwards so that each row is read before it is overwritten. For cell rows 2 to 4,
    // pixel rows 32..63 take 48..79, and 64..79 get the fill colour.
    for (int y = y_top; y + 16 < y_end; ++y)
      std::memmove(&screen.pixels[y][x0], &screen.pixels[y + 16][x0], width);
    for (int y = std::max(y_end - 16, y_top); y < y_end; ++y)
      std::memset(&screen.pixels[y][x0], fill & 15, width);
  } else {
    // The same from the bottom up: for cell rows 2 to 4, rows 79..48 take 63..32, and 32..47 are
    // filled.
    for (int y = y_end - 1; y - 16 >= y_top; --y)
      std::memmove(&screen.pixels[y][x0], &screen.pixels[y - 16][x0], width);
    for (int y = y_top; y < std::min(y_top + 16, y_end); ++y)
      std::memset(&screen.pixels[y][x0], fill & 15, width);
  }
  changed();
}

}  // namespace

// One call moves the area by a single cell row.
void bios_scroll_up(int top, int left, int bottom, int right, int fill) {
  scroll_cells(top, left, bottom, right, fill, true);
}

void bios_scroll_down(int top, int left, int bottom, int right, int fill) {
  scroll_cells(top, left, bottom, right, fill, false);
}

}  // namespace vellux::platform
