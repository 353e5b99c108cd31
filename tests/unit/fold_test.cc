#include "text/fold.hh"

#include <gtest/gtest.h>

namespace vellux {
namespace {

TEST(UpperFold, FoldsAsciiAndTheEightCodePageLetters) {
  EXPECT_EQ(upper_fold("abc xyz ABC 019 {}"), "ABC XYZ ABC 019 {}");
  EXPECT_EQ(upper_fold("\x81\x82\x84\x86\x87\x91\x94\xA4"), "\x9A\x90\x8E\x8F\x80\x92\x99\xA5");
  // à, á, the capitals themselves and ß have no fold.
  EXPECT_EQ(upper_fold("\x85\xA0\x9A\xE1"), "\x85\xA0\x9A\xE1");
  EXPECT_EQ(upper_fold(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(upper_fold(""), "");
}

}  // namespace
}  // namespace vellux
