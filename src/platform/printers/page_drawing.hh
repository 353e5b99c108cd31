// The printed pages drawn with cairo: into a PDF written page by page, or
// into PNG pictures (the same drawing), in DejaVu Sans Mono, which has every
// glyph of code page 437. The PDF holds the text as text.
//
// Draft is printed in dots, near letter quality solid; emphasis uses the
// bold face, a double strike prints the glyphs a second time beside the
// first; italics are slanted; underline runs under every cell of a run.
#pragma once

#include <memory>
#include <string>

#include "platform/printers/escp.hh"

namespace vellux::platform {

// Whether pages can be drawn: the drawing libraries (cairo, freetype) are
// loaded at the first call. False with a message naming what is missing;
// a PdfPages made without them fails at once, a PNG is not written.
bool page_drawing_ready(std::string& error);

// A PDF being written to a file descriptor, one page at a time: each page
// goes out as it is added; finish() writes the fonts and the trailer.
class PdfPages {
 public:
  explicit PdfPages(int fd);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  // false once writing failed (error_number() then says why).
  bool add(const EscpPage& page);
  // Ends the document (a document of no pages gets one blank sheet).
  bool finish();
  int pages() const { return pages_; }
  // The errno of the write that failed, 0 while none did.
  int error_number() const { return error_; }

 private:
  struct Output;
  std::unique_ptr<Output> output_;
  int error_ = 0;
  int pages_ = 0;
  bool finished_ = false;
};

// One page as a PNG picture at `dots_per_inch`; false with the reason.
bool write_page_png(const EscpPage& page, const std::string& path, int dots_per_inch,
                    std::string& error);

}  // namespace vellux::platform
