// The virtual dot-matrix printer: an interpreter of the ESC/P printer
// language that turns a byte stream into pages of positioned glyph runs.
//
// Every position is an integer in 1/360 inch, measured from the sheet's top
// left corner: the sheet is 8.5 inches wide and one form high, the printable
// width (8 inches, 80 columns at 10 characters per inch) starts a quarter
// inch in. A run's `y` is the top of its line; the glyphs stand on a
// baseline `escp_baseline` below it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellux::platform {

constexpr int escp_inch = 360;
constexpr int escp_sheet_width = 3060;   // 8.5 inches
constexpr int escp_left_edge = 90;       // column 0 of the printable width
constexpr int escp_print_width = 2880;   // 8 inches
constexpr int escp_default_form = 3960;  // 66 lines of 1/6 inch: 11 inches
constexpr int escp_baseline = 46;        // from a line's top to its baseline

// Character attributes of a run.
enum EscpAttribute : unsigned {
  escp_nlq = 1u << 0,            // near letter quality (else draft)
  escp_emphasized = 1u << 1,     // ESC E
  escp_double_strike = 1u << 2,  // ESC G
  escp_italic = 1u << 3,         // ESC 4, or the italic character table
  escp_underline = 1u << 4,      // ESC - 1, under spaces too
  escp_slashed_zero = 1u << 5,   // ESC ~ 1
};

// Characters printed side by side in one style: `text` holds code page 437
// codes 0x20..0xFF, the first cell's left edge at `x`, each cell `advance`
// wide (36 at 10 cpi, 30 at 12, 24 at 15, about 21 and 18 condensed, twice
// that in double width).
struct EscpRun {
  int x = 0;
  int y = 0;
  int advance = 36;
  unsigned attributes = 0;
  std::string text;
};

// A bit image (ESC K, L, Y, Z, *, ^): `columns` columns of `dots` dots,
// `dpi` columns to the inch, the dots `dot_pitch` apart from the top one at
// `y`. `data` holds `bytes_per_column` bytes a column, the top dot in the
// first byte's high bit.
struct EscpImage {
  int x = 0;
  int y = 0;
  int dpi = 60;
  int dot_pitch = 5;
  int dots = 8;
  int bytes_per_column = 1;
  int columns = 0;
  std::string data;
};

struct EscpPage {
  int width = escp_sheet_width;
  int height = escp_default_form;
  std::vector<EscpRun> runs;
  std::vector<EscpImage> images;
};

// Feeds on bytes in any split (a sequence may be cut anywhere) and collects
// finished pages. Any byte stream is accepted: unknown sequences are
// skipped, and every byte does a bounded amount of work.
class EscpInterpreter {
 public:
  EscpInterpreter();

  void feed(const unsigned char* bytes, size_t n);
  void feed(std::string_view bytes);
  // Ends the stream: the page in progress joins the finished pages when
  // anything was printed on it or the paper moved on it. A sequence cut
  // off at the end is dropped. Further bytes start on a new page.
  void finish();

  // The finished pages, in order (the page in progress is not among them).
  const std::vector<EscpPage>& pages() const { return pages_; }
  std::vector<EscpPage> take_pages();
  // Pages finished so far plus the one in progress if it is in use.
  int page_count() const;

 private:
  enum class State {
    text,          // plain bytes
    escape,        // collecting an escape sequence in `sequence_`
    skip,          // `skip_` bytes of data to pass over, then `after_skip_`
    user_chars,    // ESC &: a character's three header bytes
    raster_rle,    // ESC . 1: run-length data, `skip_` bytes when decoded
    image,         // the data of a bit image, `skip_` bytes still to come
  };

  void byte(unsigned char c);
  void control(unsigned char c);
  void printable(unsigned char code, unsigned extra);
  // Tries to run the sequence collected so far: true when it was complete.
  bool run_sequence();
  void reset();
  // A character's width; a column's (margins, tabs) leaves double width out.
  int char_width() const;
  int column_width() const;
  void line_feed(int distance);
  void carriage_return();
  void new_page();
  void move_down(int distance);
  void set_margin_left(int columns);
  void set_margin_right(int columns);
  void skip_data(long long n, State after);
  // Starts a bit image of `columns` columns in ESC * mode `mode`.
  void start_image(int mode, int columns);
  void end_image();
  bool page_in_use() const { return !page_.runs.empty() || !page_.images.empty(); }
  // Ends the sequence in hand and passes over n bytes of its data.
  void start_skip(long long n);

  std::vector<EscpPage> pages_;
  EscpPage page_;
  bool page_moved_ = false;  // the paper moved on the page in progress

  State state_ = State::text;
  std::string sequence_;
  long long skip_ = 0;
  State after_skip_ = State::text;
  int user_chars_left_ = 0;
  int rle_literal_ = 0;  // raster_rle: literal bytes still to pass
  bool rle_repeat_ = false;
  int rle_count_ = 0;
  EscpImage image_;     // the bit image being read
  std::string refeed_;  // bytes of a sequence of no known length, to read again

  // Position from column 0 of the printable width and from the form's top.
  int x_ = 0;
  int y_ = 0;
  int form_length_ = escp_default_form;
  int line_spacing_ = 60;
  int left_ = 0;
  int right_ = escp_print_width;
  int skip_perforation_ = 0;
  int pitch_ = 10;  // 10, 12 or 15 characters per inch
  bool condensed_ = false;
  bool double_width_ = false;
  bool line_double_width_ = false;  // SO: until the line ends
  unsigned attributes_ = 0;
  bool italic_table_ = false;
  bool upper_controls_printable_ = true;
  bool default_tabs_ = true;
  std::vector<int> tabs_;  // from the left margin
};

// The pages of a whole byte stream: the entry for tests and fuzzing.
std::vector<EscpPage> escp_pages(std::string_view bytes);

}  // namespace vellux::platform
