/*
 * Decodes a PNG into packed RGB rows and reads text from it by rebuilding each 8 x 16 cell as a
 * bitmap and comparing that with the platform's own glyphs. read_png fills the Picture, and
 * picture_text then looks at it through at(), which gives 0 outside the edges, so a cell that
 * hangs over an edge reads as black there.
 */
#include "support/picture.hh"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/screen.hh"

namespace vellux::test {

uint32_t Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

Picture read_png(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so the structures and the file are released
  // before the throw.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error("not a picture: " + path);
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_strip_alpha(png);
  Picture p;
  p.width = static_cast<int>(png_get_image_width(png, info));
  p.height = static_cast<int>(png_get_image_height(png, info));
  p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
  for (int y = 0; y < p.height; ++y) png_read_row(png, &p.rgb[static_cast<size_t>(y) * p.width * 3], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return p;
}

std::string picture_text(const Picture& p, int x, int y_bottom, int length, uint32_t rgb) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    unsigned char rows[16] = {};
    for (int r = 0; r < 16; ++r)
      for (int b = 0; b < 8; ++b)
        if (p.at(x + i * 8 + b, y_bottom - 15 + r) == rgb) rows[r] |= 0x80 >> b;
    // The blank is tried first, so that an empty cell reads as a space even if a lower code has
    // the same glyph.
    int found = std::memcmp(platform::glyph(16, ' '), rows, 16) == 0 ? ' ' : -1;
    for (int code = 0; code < 256 && found < 0; ++code)
      if (std::memcmp(platform::glyph(16, static_cast<unsigned char>(code)), rows, 16) == 0) found = code;
    out += static_cast<char>(found < 0 ? '?' : found);
  }
  return out;
}

}  // namespace vellux::test
