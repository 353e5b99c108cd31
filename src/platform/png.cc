/*
 * Turns the screen into 24-bit RGB and writes it through libpng. The colours are read from the DAC
 * once per picture; then either the text cells are drawn from the font or the pixels are looked up
 * one by one. The whole picture is built in memory before the file is opened.
 */
#include "platform/png.hh"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/screen.hh"

namespace vellux::platform {

void screen_rgb(unsigned char* out) {
  uint8_t palette[16][3];
  for (int i = 0; i < 16; ++i) dac_rgb8(i, palette[i][0], palette[i][1], palette[i][2]);
  if (screen.mode == mode_text) {
    // The text covers only part of the height; the rows below it stay black.
    std::memset(out, 0, static_cast<size_t>(screen_width) * screen_height * 3);
    for (int r = 0; r < text_rows; ++r)
      for (int c = 0; c < text_columns; ++c) {
        const unsigned char* g = glyph(16, screen.text_chars[r][c]);
        int attr = screen.text_attrs[r][c];
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 8; ++x) {
            // The leftmost dot is the high bit. Attribute 0x1F gives colour 15 on 1, and so does
            // 0x9F, as bit 7 is masked off.
            int colour = (g[y] & (0x80 >> x)) ? attr & 15 : attr >> 4 & 7;
            unsigned char* p = out + ((static_cast<size_t>(r) * 16 + y) * screen_width + c * 8 + x) * 3;
            std::memcpy(p, palette[colour], 3);
          }
      }
    // The cursor: the cell's two bottom pixel rows in its foreground colour.
    if (screen.cursor_row >= 0 && screen.cursor_row < text_rows && screen.cursor_column >= 0 &&
        screen.cursor_column < text_columns) {
      const int colour = screen.text_attrs[screen.cursor_row][screen.cursor_column] & 15;
      for (int y = 14; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
          std::memcpy(out + ((static_cast<size_t>(screen.cursor_row) * 16 + y) * screen_width +
                             screen.cursor_column * 8 + x) * 3,
                      palette[colour], 3);
    }
    return;
  }
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      std::memcpy(out + (static_cast<size_t>(y) * screen_width + x) * 3, palette[screen.pixels[y][x]], 3);
}

bool write_screen_png(const std::string& path, std::string& error) {
  std::vector<unsigned char> rgb(static_cast<size_t>(screen_width) * screen_height * 3);
  screen_rgb(rgb.data());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // With no error handlers given, libpng reports a failure by jumping back here, so the calls
  // below need no checks. The pixel buffer, the file and both structs are set up before this point
  // and stay valid after the jump.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    error = path + ": the picture could not be written";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y)
    png_write_row(png, rgb.data() + static_cast<size_t>(y) * screen_width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a full disk can first show here.
  if (std::fclose(f) != 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vellux::platform
