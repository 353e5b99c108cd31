// A PDF read back with poppler's pdftotext -bbox: each page's size and its
// words with their boxes, in points from the page's top left corner.
#pragma once

#include <string>
#include <vector>

namespace vellux::test {

struct PdfWord {
  double x_min, y_min, x_max, y_max;
  std::string text;  // UTF-8
};

struct PdfPageText {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};

// The pages of the PDF at `path`; `ok` false (and no pages) when pdftotext
// could not read it as a PDF.
std::vector<PdfPageText> pdf_text(const std::string& path, bool* ok = nullptr);

// The words of a page on the line whose words' bottom is at y_max (within
// 0.5 points), joined by single blanks, left to right.
std::string pdf_line(const PdfPageText& page, double y_max);

}  // namespace vellux::test
