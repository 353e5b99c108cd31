// Where the SDL window puts the VGA picture, and which pixel the mouse is over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/hosts/sdl/view.hh"
#include "platform/png.hh"
#include "platform/screen.hh"

namespace vellux::platform {
namespace {

TEST(SdlView, PictureTakesTheLargestWholeFactorCentred) {
  struct Case {
    int w, h;
    PictureRect want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1279, 960, {319, 240, 640, 480}},  // one pixel short of double
      {1500, 1100, {110, 70, 1280, 960}},
      {1920, 1080, {320, 60, 1280, 960}},
      {1920, 1440, {0, 0, 1920, 1440}},
      {3840, 2160, {640, 120, 2560, 1920}},
      {641, 2000, {0, 760, 640, 480}},
      // Smaller than the picture: all of it, shrunk, aspect kept.
      {320, 240, {0, 0, 320, 240}},
      {700, 300, {150, 0, 400, 300}},
      {400, 479, {0, 89, 400, 300}},
  };
  for (const Case& c : cases) {
    PictureRect r = fit_picture(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(SdlView, MouseInVgaPixels) {
  PictureRect doubled{110, 70, 1280, 960};
  struct Case {
    int px, py, x, y;
  } cases[] = {
      {110, 70, 0, 0},       {111, 71, 0, 0},     {112, 72, 1, 1},
      {1389, 1029, 639, 479},  // the last output pixel
      {1390, 1030, 640, 480},  // beyond: the caller clamps
      {109, 69, -1, -1},       // in the black margin
      {0, 0, -55, -35},
  };
  for (const Case& c : cases) {
    int x, y;
    output_to_vga(doubled, c.px, c.py, x, y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
  int x, y;
  output_to_vga(fit_picture(700, 300), 549, 299, x, y);  // shrunk picture
  EXPECT_EQ(x, 638);
  EXPECT_EQ(y, 478);
}

TEST(SdlView, InitialScale) {
  struct Case {
    int w, h, frame_w, frame_h, scale;
  } cases[] = {
      {1600, 1000, 0, 0, 2},   // 1280 x 960 fits
      {1600, 1000, 2, 50, 1},  // not with a tall frame
      {1600, 1000, 2, 30, 2},
      {1920, 1050, 0, 0, 2},  // a full HD desktop with a panel
      {2560, 1400, 0, 0, 2},
      {2560, 1440, 0, 0, 3},
      {3840, 2100, 4, 30, 4},
      {1366, 740, 0, 0, 1},
      {1279, 1024, 0, 0, 1},
      {600, 400, 0, 0, 1},  // smaller than the picture: still 1
      {0, 0, 0, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(initial_scale(c.w, c.h, c.frame_w, c.frame_h), c.scale) << c.w << "x" << c.h << " frame " << c.frame_w << "x" << c.frame_h;
}

// The window shows the same colours as the screen picture, in both modes.
TEST(SdlView, WindowPixelsMatchTheScreenPicture) {
  for (int mode : {mode_graphics, mode_text}) {
    set_video_mode(mode);
    if (mode == mode_graphics) {
      set_foreground(14);
      fill_rect(10, 10, 100, 50);
      write_dac(14, 63, 0, 32);
    } else {
      screen.text_chars[3][5] = 'A';
      screen.text_attrs[3][5] = 0x1E;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(screen_width) * screen_height * 3);
    screen_rgb(rgb.data());
    constexpr int pitch = screen_width * 4 + 64;  // a texture's rows may be padded
    std::vector<uint8_t> argb(static_cast<size_t>(pitch) * screen_height);
    screen_to_argb(argb.data(), pitch);
    int differ = 0;
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x) {
        uint32_t p;
        std::memcpy(&p, &argb[static_cast<size_t>(y) * pitch + x * 4], 4);
        const unsigned char* want = &rgb[(static_cast<size_t>(y) * screen_width + x) * 3];
        uint32_t expect = 0xFF000000u | want[0] << 16 | want[1] << 8 | want[2];
        differ += p != expect;
      }
    EXPECT_EQ(differ, 0) << "mode " << mode;
  }
  set_video_mode(mode_graphics);
}

}  // namespace
}  // namespace vellux::platform
