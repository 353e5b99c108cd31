// initialise() is the editor's fresh start: after a session that touched
// every kind of state it leaves the same state (as the scripts' state dump
// reads it) as a process that has only just started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/startup.hh"
#include "core/state_json.hh"
#include "edit/modes.hh"
#include "files/files.hh"
#include "print/layout.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

TEST(FreshStart, InitialiseAfterADisturbingSessionEqualsAFreshStart) {
  // Each test runs in a process of its own: this is the state of a start.
  test::fresh_editor();
  const nlohmann::json fresh = nlohmann::json::parse(state_json());

  // A session: text typed and split, the modes flipped, a block and a mark
  // set, the cursor moved, then the print layout, the file and the texts
  // changed behind the commands' backs.
  test::type("Hello, world");
  test::press("enter");
  test::type("second line");
  test::press("ins ctrl+o ctrl+k f2 up f3 ctrl+f1 ctrl+left home");
  top_margin = 9;
  page_length = 40;
  pica = true;
  nlq = true;
  fanfold = false;
  text_width = 70;
  file_name = "letter.txt";
  file_dir = "/somewhere/else/";
  title_text = "something else";
  quit_flag = true;
  ASSERT_NE(nlohmann::json::parse(state_json()), fresh);

  initialise();
  const nlohmann::json again = nlohmann::json::parse(state_json());
  for (auto& [key, value] : fresh.items())
    EXPECT_EQ(again.value(key, nlohmann::json()), value) << key;
  EXPECT_EQ(again.size(), fresh.size());
  EXPECT_EQ(title_text, "VELLUX v4.0");
}

}  // namespace
}  // namespace vellux
