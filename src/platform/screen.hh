// The VGA screen: 640 x 480 palette indices, the 16 DAC registers, the video
// mode, and the drawing operations the editor uses on it. Hosts only present it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rect.hh"

namespace vellux::platform {

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr int mode_graphics = 0x12;  // 640 x 480, 16 colours
constexpr int mode_text = 0x03;      // 80 x 25 text
constexpr int text_columns = 80;
constexpr int text_rows = 25;

struct Rgb6 {
  uint8_t r, g, b;  // 0..63, as the DAC holds them
};

struct Screen {
  uint8_t pixels[screen_height][screen_width];  // palette indices 0..15
  Rgb6 dac[16];
  int mode = mode_graphics;
  // Mode 3: characters and attributes of the 80 x 25 text screen.
  uint8_t text_chars[text_rows][text_columns];
  uint8_t text_attrs[text_rows][text_columns];
  // The cursor of the text screen, row and column from 0; row -1: hidden.
  int cursor_row = -1, cursor_column = 0;
  // Grows with every change, so that a host presents only a changed screen.
  uint64_t generation = 0;
};

extern Screen screen;

// 8-bit red, green, blue of a DAC register.
void dac_rgb8(int reg, uint8_t& r, uint8_t& g, uint8_t& b);

enum class WriteMode { replace, exclusive_or };

// Video BIOS.
void set_video_mode(int mode);  // 12h: cleared to 0, standard DAC; 3: empty text screen
int video_mode();
void read_dac(int reg, int& r, int& g, int& b);
void write_dac(int reg, int r, int g, int b);

// Drawing state: text is drawn in the foreground on opaque cells of the
// background; lines and fills take the foreground.
void set_colours(int foreground, int background);
void set_foreground(int colour);
void set_background(int colour);
int foreground();
int background();
void set_write_mode(WriteMode mode);
WriteMode write_mode();
void set_font_height(int height);  // 16, 14 or 8
int font_height();
void set_bold(bool on);
bool bold();

// The drawing state of whoever opened a platform element (a box, a dialog):
// kept while the element draws in replace mode with the plain 16-pixel font,
// and given back when it is done.
class SavedDrawingState {
 public:
  SavedDrawingState();
  ~SavedDrawingState();
  SavedDrawingState(const SavedDrawingState&) = delete;
  SavedDrawingState& operator=(const SavedDrawingState&) = delete;

 private:
  int fg_, bg_, font_;
  bool bold_;
  WriteMode mode_;
};

// Pixel text: the first cell starts at x, y is the bottom pixel row of the cells.
void draw_text(int x, int y_bottom, std::string_view text);
void draw_line(int x1, int y1, int x2, int y2);
void fill_rect(int x1, int y1, int x2, int y2);  // corners included
void put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);
void clear_screen(int colour);

// A saved rectangle: its size and pixels, kept in a byte string.
std::string save_rect(int x1, int y1, int x2, int y2);
void restore_rect(int x, int y, const std::string& image);

// The rectangles saved and not yet restored: what a box, a menu or a dialog
// covers while it is open. The newest, none when none is.
std::optional<Rect> open_area();

// Where the text cursor was last drawn (its top left pixel), for a host that
// shows only the part of the screen around it.
void set_text_cursor(int x, int y);
void text_cursor(int& x, int& y);
// The text cursor's shape as the editor draws it in exclusive-or: the
// rectangle of its ink (within the 8 x 16 cell at the cursor's place) and
// the colour it flips the pixels by. A host that shows cells takes it out of
// the picture where the pixels show it and puts its own cursor there.
struct TextCursorShape {
  Rect ink{0, 0, 7, 15};  // relative to the cursor's top left pixel
  uint8_t colour = 0;     // 0: none recorded
};
void set_text_cursor_shape(const Rect& ink, int colour);
TextCursorShape text_cursor_shape();

// BIOS scroll (functions 06h and 07h) in the graphics mode: rows and columns
// counted from 0, cells of 8 x 16 pixels; the freed cells take `fill`.
void bios_scroll_up(int top, int left, int bottom, int right, int fill);
void bios_scroll_down(int top, int left, int bottom, int right, int fill);

// What draw_text drew, kept beside the pixels: each character with its
// place and colours, filed under the 8 x 16 cell nearest to it (the cell
// that holds the glyph's middle, a half-cell x going right). A host that
// shows cells reads it for the characters; the pixels since drawn over an
// entry tell whether it still stands. The newest entry of a cell comes first.
struct DrawnChar {
  int16_t x = 0, y = 0;  // top left pixel
  uint8_t code = 0, fg = 0, bg = 0, height = 16;
  bool bold = false;
  uint32_t order = 0;    // grows with every character drawn
};
constexpr int drawn_per_cell = 4;
struct DrawnCell {
  DrawnChar chars[drawn_per_cell];
  uint8_t count = 0;
};
const DrawnCell& drawn_at(int column, int row);
// The cell that a glyph of height h at (x, y) is filed under.
int drawn_column(int x);
int drawn_row(int y, int h);

// What the widgets drew, kept beside the pixels as what the text drawing
// keeps: each rectangle with its role, in the order drawn. A host that shows
// cells draws these on whole cells. `pixels` stands for drawing that no
// widget recorded over a recorded one (what covers it is pixels only).
enum class WidgetRole : uint8_t { pixels, fill, frame, separator, button, default_button, icon };
struct DrawnWidget {
  Rect r;
  WidgetRole role = WidgetRole::fill;
  uint8_t fg = 0, bg = 0;  // a fill's colour in fg; a frame's top left and bottom right colours
  uint8_t detail = 0;      // an icon's kind
  uint32_t order = 0;      // in the same count as the characters' order
};
void record_widget(const Rect& r, WidgetRole role, int fg, int bg, int detail = 0);
const std::vector<DrawnWidget>& drawn_widgets();
// While one is alive, the lines and fills drawn are the recorded widget's
// own and stand for no `pixels` record.
class WidgetDrawing {
 public:
  WidgetDrawing();
  ~WidgetDrawing();
  WidgetDrawing(const WidgetDrawing&) = delete;
  WidgetDrawing& operator=(const WidgetDrawing&) = delete;
};

// Glyphs of the code page 437 fonts, one byte a pixel row, bit 7 leftmost.
const unsigned char* glyph(int height, unsigned char code);

}  // namespace vellux::platform
