/*
 * Draws interpreted printer pages with cairo, either as a PDF streamed to a file descriptor or as
 * a PNG of one page. Both paths load the drawing libraries first, scale the context so that one
 * unit is 1/360 inch, and call the same page drawing routine. That routine takes its faces, scaled
 * fonts and dot patterns from one shared set, built at the first page and kept from then on. For a
 * PDF, cairo hands its output to a buffer that is written out after each page; the first failure
 * is kept, and later calls report it instead of drawing.
 */
#include "platform/printers/page_drawing.hh"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "platform/codepage.hh"
#include "platform/printers/drawing_libraries.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

constexpr double em = 60;           // glyph height in 1/360 inch (12 points)
constexpr double slant = 0.2;       // italics lean this much of a glyph's height
constexpr double dot_cell = 5;      // draft dots, 1/72 inch apart
// Less than half of dot_cell, so neighbouring dots keep a gap: 5 - 2 * 2.1 = 0.8 units.
constexpr double dot_radius = 2.1;
constexpr double strike_shift = 1.2;  // the second strike of ESC G
constexpr double zero_dot_height = 22;  // the dot inside DejaVu's zero, above the baseline
constexpr double zero_dot_radius = 5;   // (at 10 cpi; narrower and wider with the cell)

// The printer's two faces with a glyph for every code, and the width of a
// glyph as a share of the face's height.
struct Face {
  // Held for the life of the process, since the scaled fonts in the cache are built from it.
  cairo_font_face_t* face = nullptr;
  bool dejavu = false;  // its zero has a dot in the middle
  // Indexed by printer code, not by Unicode. A code the face does not turn into exactly one glyph
  // keeps index 0.
  unsigned long glyph[256] = {};
  // Replaced by the measured width of the digit zero when that is positive. scaled_font divides by
  // it, so it must not become 0.
  double advance = 0.6;
};

struct Fonts {
  Face regular, bold;
  cairo_pattern_t* dots = nullptr;          // the draft ink
  cairo_pattern_t* dots_between = nullptr;  // the same, half a dot over
  cairo_pattern_t* solid = nullptr;
  // Keyed by bold, cell width and italic. Entries are made on demand and stay, so a pointer from
  // here remains valid.
  std::map<std::tuple<int, int, bool>, cairo_scaled_font_t*> scaled;
};

// The character a code prints: 127 is the house, 255 a blank.
char32_t printed_char(unsigned char code) { return code == 127 ? 0x2302 : cp437_char(code); }

// Fills in the face, its glyph table and its relative width. The FreeType library and face are
// left open on purpose, because the cairo face goes on reading from them.
void load_face(Face& f, const char* file, bool bold) {
  static FT_Library library = nullptr;
  if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
  FT_Face ft = nullptr;
  std::string path = std::string(VELLUX_PRINTER_FONT_DIR) + "/" + file;
  if (library && FT_New_Face(library, path.c_str(), 0, &ft) == 0) {
    f.face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    f.dejavu = true;
  } else {
    // Without the DejaVu files: whatever monospaced face the system has.
    f.face = cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL,
                                        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairo_matrix_t size, identity;
  // Measuring at size 1000 makes an advance easy to turn into a share of the height: 602 becomes
  // 0.602.
  cairo_matrix_init_scale(&size, 1000, 1000);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* sf = cairo_scaled_font_create(f.face, &size, &identity, options);
  cairo_font_options_destroy(options);
  for (int code = 0x20; code < 0x100; ++code) {
    std::string utf8;
    append_utf8(utf8, printed_char(static_cast<unsigned char>(code)));
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // With a null array and a count of 0, cairo allocates the glyphs itself, hence the free below
    // on success and failure alike.
    if (cairo_scaled_font_text_to_glyphs(sf, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         &glyphs, &count, nullptr, nullptr, nullptr) ==
            CAIRO_STATUS_SUCCESS &&
        count == 1)
      f.glyph[code] = glyphs[0].index;
    cairo_glyph_free(glyphs);
  }
  cairo_glyph_t zero{f.glyph[static_cast<unsigned char>('0')], 0, 0};
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(sf, &zero, 1, &extents);
  if (extents.x_advance > 0) f.advance = extents.x_advance / 1000;
  cairo_scaled_font_destroy(sf);
}

// Makes an ink that repeats one round dot every dot_cell units in both directions. Filling a glyph
// with it leaves only the dots that fall inside the outline.
cairo_pattern_t* dot_pattern(double offset) {
  cairo_rectangle_t cell{0, 0, dot_cell, dot_cell};
  cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &cell);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_arc(cr, dot_cell / 2, dot_cell / 2, dot_radius, 0, 6.283185307179586);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
  // The pattern holds its own reference to the surface, so only the local one is dropped here.
  cairo_surface_destroy(s);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  // A pattern matrix maps page positions to pattern positions, so a positive offset moves the dots
  // left and up. For half a cell the direction makes no difference.
  cairo_matrix_init_translate(&m, offset, offset);
  cairo_pattern_set_matrix(p, &m);
  return p;
}

// Built once, on the first call, which must come after the drawing libraries have been loaded.
Fonts& fonts() {
  static Fonts* f = [] {
    Fonts* made = new Fonts;
    load_face(made->regular, "DejaVuSansMono.ttf", false);
    load_face(made->bold, "DejaVuSansMono-Bold.ttf", true);
    made->dots = dot_pattern(0);
    made->dots_between = dot_pattern(dot_cell / 2);
    made->solid = cairo_pattern_create_rgb(0, 0, 0);
    return made;
  }();
  return *f;
}

cairo_scaled_font_t* scaled_font(Fonts& f, bool bold, int advance, bool italic) {
  auto key = std::make_tuple(bold ? 1 : 0, advance, italic);
  auto found = f.scaled.find(key);
  if (found != f.scaled.end()) return found->second;
  const Face& face = bold ? f.bold : f.regular;
  // As wide as the cell, one height for every pitch.
  cairo_matrix_t matrix, identity;
  // At 10 cpi with a face advance of 0.6 the horizontal scale is 36 / 0.6 = 60, the same as the
  // height; an 18-unit cell gives 30, a glyph squeezed to half width. The slant is negative
  // because y grows downwards: the top of an italic glyph, at -1, moves 0.2 * 60 = 12 units right.
  cairo_matrix_init(&matrix, advance / face.advance, 0, italic ? -slant * em : 0, em, 0, 0);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting would fit shapes and widths to the pixels of one device; without it a page looks alike
  // at each scale.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(face.face, &matrix, &identity, options);
  cairo_font_options_destroy(options);
  f.scaled[key] = sf;
  return sf;
}

// The glyphs of a page that share a face, a size, a slant and an ink, shown
// in one operation (a PDF then names its pattern once a page, not once a run).
struct GlyphGroup {
  // The first four fields and the advance form the key; draw_page fills them by position, so their
  // order matters.
  bool bold = false, italic = false, draft = false, twice = false;
  int advance = 36;
  std::vector<cairo_glyph_t> glyphs;
  // Clusters tie each glyph to its bytes in `utf8`, which lets a PDF keep the page's text as text.
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
};

// A bit image as a picture of its dots, one pixel a dot, stretched to its
// columns and dot pitch without smoothing.
void draw_image(cairo_t* cr, const EscpImage& image) {
  if (image.columns <= 0 || image.dots <= 0) return;
  cairo_surface_t* dots = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.columns, image.dots);
  if (cairo_surface_status(dots) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(dots);
    return;
  }
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards. The
  // new surface starts out transparent, so unset dots cover nothing.
  cairo_surface_flush(dots);
  unsigned char* pixels = cairo_image_surface_get_data(dots);
  const int stride = cairo_image_surface_get_stride(dots);
  bool any = false;
  for (int c = 0; c < image.columns; ++c) {
    size_t at = static_cast<size_t>(c) * image.bytes_per_column;
    for (int d = 0; d < image.dots; ++d) {
      // 9-dot columns: the second byte holds only the 9th dot, in its high bit.
      int byte = d / 8, bit = d % 8;
      // Data shorter than the header promised leaves the remaining dots blank instead of reading
      // past the end.
      if (at + byte >= image.data.size()) break;
      if (static_cast<unsigned char>(image.data[at + byte]) & (0x80 >> bit)) {
        *reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(d) * stride + 4 * c) = 0xFF000000u;
        any = true;
      }
    }
  }
  cairo_surface_mark_dirty(dots);
  if (any) {
    cairo_save(cr);
    cairo_translate(cr, image.x, image.y);
    // One pixel becomes one column by one dot pitch: at 60 dpi and a pitch of 5 that is 6 by 5
    // units. The translation comes first so that it stays in page units.
    cairo_scale(cr, static_cast<double>(escp_inch) / image.dpi, image.dot_pitch);
    cairo_set_source_surface(cr, dots, 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the surface has become
    // the source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, image.columns, image.dots);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(dots);
}

// Expects a context already scaled to 1/360 inch. Paints images first, then glyphs, then the white
// spots in zeros, and last the slashes and underlines, which the white would otherwise cut into.
void draw_page(cairo_t* cr, const EscpPage& page) {
  Fonts& f = fonts();
  for (const EscpImage& image : page.images) draw_image(cr, image);
  std::vector<GlyphGroup> groups;
  // Used in two ways. For a zero, `x` is the middle of the cell and `width` a factor relative to a
  // 36-unit cell; for an underline, `x` is the left end and `width` the length in units.
  struct Mark {
    double x, baseline, width, lean;
    bool draft, slashed, dotted;  // dotted: DejaVu's zero, with its dot
  };
  std::vector<Mark> zeros;
  std::vector<Mark> underlines;

  for (const EscpRun& run : page.runs) {
    const bool bold = run.attributes & escp_emphasized;
    const bool draft = !(run.attributes & escp_nlq);
    const bool italic = run.attributes & escp_italic;
    const bool twice = run.attributes & escp_double_strike;
    const Face& face = bold ? f.bold : f.regular;
    const double baseline = run.y + escp_baseline;
    GlyphGroup* g = nullptr;
    for (GlyphGroup& candidate : groups)
      if (candidate.bold == bold && candidate.italic == italic && candidate.draft == draft &&
          candidate.twice == twice && candidate.advance == run.advance)
        g = &candidate;
    if (!g) {
      // `g` points into the vector, so it is good only until the next group is added, which
      // happens at the earliest in the next run.
      groups.push_back(GlyphGroup{bold, italic, draft, twice, run.advance, {}, {}, {}});
      g = &groups.back();
    }
    for (size_t i = 0; i < run.text.size(); ++i) {
      unsigned char code = static_cast<unsigned char>(run.text[i]);
      double x = run.x + static_cast<double>(i) * run.advance;
      // The zero is still drawn as a glyph below; the mark only asks for the later touch-up. An
      // 18-unit cell at x = 90 gives a centre of 99 and a width factor of 0.5.
      if (code == '0' && (face.dejavu || (run.attributes & escp_slashed_zero)))
        zeros.push_back(Mark{x + run.advance / 2.0, baseline, run.advance / 36.0,
                             italic ? slant : 0, draft,
                             (run.attributes & escp_slashed_zero) != 0, face.dejavu});
      // Blanks need no glyph: each position comes from the index in the run, and the underline is
      // measured from the whole text.
      if (code == ' ' || code == 0xFF) continue;
      size_t before = g->utf8.size();
      append_utf8(g->utf8, printed_char(code));
      g->glyphs.push_back(cairo_glyph_t{face.glyph[code], x, baseline});
      // Counts the bytes just appended for this one glyph; the house, U+2302, takes three.
      g->clusters.push_back(cairo_text_cluster_t{static_cast<int>(g->utf8.size() - before), 1});
    }
    // Spans the full run, blanks included: ten cells of 36 units give one bar of 360.
    if (run.attributes & escp_underline)
      underlines.push_back(Mark{static_cast<double>(run.x), baseline,
                                static_cast<double>(run.text.size()) * run.advance, 0, draft,
                                false, false});
  }

  for (const GlyphGroup& g : groups) {
    if (g.glyphs.empty()) continue;
    cairo_set_source(cr, g.draft ? f.dots : f.solid);
    cairo_set_scaled_font(cr, scaled_font(f, g.bold, g.advance, g.italic));
    cairo_show_text_glyphs(cr, g.utf8.data(), static_cast<int>(g.utf8.size()), g.glyphs.data(),
                           static_cast<int>(g.glyphs.size()), g.clusters.data(),
                           static_cast<int>(g.clusters.size()), cairo_text_cluster_flags_t(0));
    if (g.twice) {
      // The second pass lands beside the first (and, in draft, between its dots).
      cairo_save(cr);
      // The source is set after this shift, so the dot pattern moves along with the glyphs.
      cairo_translate(cr, strike_shift, 0);
      cairo_set_source(cr, g.draft ? f.dots_between : f.solid);
      // The second strike is filled as outlines rather than shown as text, so a PDF does not hold
      // the same words twice.
      cairo_glyph_path(cr, g.glyphs.data(), static_cast<int>(g.glyphs.size()));
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }

  // The face's zero has a dot: it is taken out (the plain zero), and with
  // ESC ~ 1 a slash drawn through the zero instead.
  bool erase = false;
  for (const Mark& z : zeros) {
    if (!z.dotted) continue;
    cairo_save(cr);
    // An italic zero leans, so its dot sits 0.2 * 22 = 4.4 units further right.
    cairo_translate(cr, z.x + z.lean * zero_dot_height, z.baseline - zero_dot_height);
    cairo_scale(cr, z.width, 1);
    // Without a new sub-path, a line would join this circle to the previous one. The restore below
    // undoes the scaling but keeps the path, so the circles collect for a single fill.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, zero_dot_radius, 0, 6.283185307179586);
    cairo_restore(cr);
    erase = true;
  }
  if (erase) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, 0.09 * em);
  // The first pass draws the solid marks, the second the dotted ones, so each ink is set once for
  // all its slashes and once for all its underlines.
  for (int draft = 0; draft < 2; ++draft) {
    bool any = false;
    for (const Mark& z : zeros) {
      if (!z.slashed || z.draft != (draft == 1)) continue;
      double half = 0.22 * 36 * z.width;
      // From the top right to the foot of the zero at the left: at 10 cpi the ends lie 7.92 units
      // either side of the centre, 39.6 units apart in height. The lean moves only the top end.
      cairo_move_to(cr, z.x + half + z.lean * 0.66 * em, z.baseline - 0.66 * em);
      cairo_line_to(cr, z.x - half, z.baseline);
      any = true;
    }
    if (any) {
      cairo_set_source(cr, draft ? f.dots : f.solid);
      cairo_stroke(cr);
    }
    any = false;
    for (const Mark& u : underlines) {
      if (u.draft != (draft == 1)) continue;
      // The bar covers 52 to 55 units below the line's top, inside the default line spacing of 60.
      cairo_rectangle(cr, u.x, u.baseline + 6, u.width, 3);
      any = true;
    }
    if (any) {
      cairo_set_source(cr, draft ? f.dots : f.solid);
      cairo_fill(cr);
    }
  }
}

// 0.2 points a unit, so the sheet width of 3060 becomes 612 points.
constexpr double points_per_unit = 72.0 / escp_inch;

}  // namespace

// The PDF goes out through a buffer, so that the system sees large writes.
struct PdfPages::Output {
  int fd = -1;
  bool pipe = false;
  // The errno of the first failed write. Once set it stays, and nothing more is written.
  int error = 0;
  std::string buffer;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  // Writes out the whole buffer, carrying on after partial writes. The buffer is emptied on
  // failure too, since the stream cannot be continued then.
  bool flush() {
    if (error) return false;
    size_t done = 0;
    sigset_t block, old;
    if (pipe) {
      // A reader that went away is an error of this write, not the end of the program.
      sigemptyset(&block);
      sigaddset(&block, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &block, &old);
    }
    while (done < buffer.size()) {
      ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
      if (n < 0 && errno == EINTR) {
        check_termination();  // a command that takes no bytes holds no ending signal up
        continue;
      }
      // A write that takes nothing counts as an I/O error; otherwise the loop could spin without
      // end.
      if (n <= 0) {
        error = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (pipe) {
      timespec zero{0, 0};
      int saved = errno;
      // A SIGPIPE raised by the write is still pending and would strike as soon as the old mask
      // returns, so it is collected first. The zero timeout ends the loop when none is waiting.
      while (sigtimedwait(&block, nullptr, &zero) > 0) {
      }
      errno = saved;
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    buffer.clear();
    return error == 0;
  }

  // Called by cairo with each piece of the PDF. Pieces gather until the buffer holds at least
  // 65536 bytes; an error returned here puts the surface into its error state.
  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    Output* out = static_cast<Output*>(closure);
    if (out->error) return CAIRO_STATUS_WRITE_ERROR;
    out->buffer.append(reinterpret_cast<const char*>(data), length);
    if (out->buffer.size() >= 1 << 16 && !out->flush()) return CAIRO_STATUS_WRITE_ERROR;
    return CAIRO_STATUS_SUCCESS;
  }
};

bool page_drawing_ready(std::string& error) { return load_drawing_libraries(error); }

// The descriptor is borrowed: it is written to but not closed here. A constructor cannot return a
// failure, so it is kept in `error_`, and add() and finish() then return false without touching
// cairo.
PdfPages::PdfPages(int fd) : output_(new Output) {
  output_->fd = fd;
  std::string unused;
  if (!load_drawing_libraries(unused)) {
    error_ = ELIBACC;
    return;
  }
  struct stat st;
  output_->pipe = fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
  output_->surface = cairo_pdf_surface_create_for_stream(
      &Output::write, output_.get(), escp_sheet_width * points_per_unit,
      escp_default_form * points_per_unit);
  cairo_pdf_surface_set_metadata(output_->surface, CAIRO_PDF_METADATA_CREATOR, "VELLUX");
  output_->cr = cairo_create(output_->surface);
}

PdfPages::~PdfPages() {
  // Finishing may still write, so it comes before the surface goes. Both pointers are null when
  // the libraries did not load.
  if (!finished_) finish();
  if (output_->cr) cairo_destroy(output_->cr);
  if (output_->surface) cairo_surface_destroy(output_->surface);
}

bool PdfPages::add(const EscpPage& page) {
  if (error_) return false;
  // The size has to be set before anything is drawn on the page, because it applies to the current
  // page.
  cairo_pdf_surface_set_size(output_->surface, page.width * points_per_unit,
                             page.height * points_per_unit);
  // Without the save and restore the scales would multiply from page to page: 0.2, then 0.04.
  cairo_save(output_->cr);
  cairo_scale(output_->cr, points_per_unit, points_per_unit);
  draw_page(output_->cr, page);
  cairo_restore(output_->cr);
  cairo_show_page(output_->cr);
  // The page is handed to the system before the next one begins.
  output_->flush();
  if (output_->error || cairo_status(output_->cr) != CAIRO_STATUS_SUCCESS) {
    // The system's error is preferred; a failure inside cairo alone has no errno and becomes EIO.
    // Either way the document takes no further pages.
    error_ = output_->error ? output_->error : EIO;
    return false;
  }
  ++pages_;
  return true;
}

// May be called more than once: later calls only repeat the first result.
bool PdfPages::finish() {
  if (finished_) return error_ == 0;
  finished_ = true;
  if (error_) return false;
  if (pages_ == 0) {
    // A PDF needs a page: a blank sheet.
    cairo_pdf_surface_set_size(output_->surface, escp_sheet_width * points_per_unit,
                               escp_default_form * points_per_unit);
    cairo_show_page(output_->cr);
  }
  // Cairo writes the end of the PDF during this call, through Output::write, so the last flush
  // must follow it.
  cairo_surface_finish(output_->surface);
  output_->flush();
  if (output_->error || cairo_surface_status(output_->surface) != CAIRO_STATUS_SUCCESS)
    error_ = output_->error ? output_->error : EIO;
  return error_ == 0;
}

// Draws on a white bitmap at the given resolution. At 180 dots per inch the scale is 0.5, and a
// sheet 3060 units wide becomes 1530 pixels.
bool write_page_png(const EscpPage& page, const std::string& path, int dots_per_inch,
                    std::string& error) {
  if (!load_drawing_libraries(error)) return false;
  double scale = static_cast<double>(dots_per_inch) / escp_inch;
  int width = static_cast<int>(page.width * scale + 0.5);
  int height = static_cast<int>(page.height * scale + 0.5);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // A new bitmap starts out black, so the paper has to be painted first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  draw_page(cr, page);
  cairo_destroy(cr);
  // If the surface could not be created, the drawing calls above did nothing and its error status
  // comes back here.
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    int e = errno;
    error = path + ": " +
            (status == CAIRO_STATUS_WRITE_ERROR && e ? std::strerror(e)
                                                     : cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace vellux::platform
