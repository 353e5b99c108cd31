// The line array: its element semantics, its edge cases, its storage, and a
// long random run against a plain vector of strings.
#include "text/line_store.hh"

#include "support/image_lines.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

Lines contents(const LineStore& store) {
  Lines lines;
  for (int i = 0; i <= store.last_index(); ++i) lines.emplace_back(store.view(i));
  return lines;
}

void fill(LineStore& store, const Lines& lines) {
  store.reset(static_cast<int>(lines.size()) - 1);
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) store.set(i, lines[i]);
}

enum class Op { set, insert, remove, insert_range, remove_range, permute };

struct Step {
  Op op;
  int index;
  std::string text;
  Lines texts = {};                  // insert_range
  int count = 0;                     // remove_range
  std::vector<uint32_t> order = {};  // permute
};

struct Case {
  const char* name;
  Lines before;  // also fixes last_index
  std::vector<Step> steps;
  Lines after;
};

const std::vector<Case> semantics_cases = {
    {"set stores at the index", {"", "a", "", "", ""}, {{Op::set, 3, "c"}}, {"", "a", "", "c", ""}},
    {"set replaces, longer and shorter",
     {"", "a", "b", "", ""},
     {{Op::set, 1, std::string(70, 'x')}, {Op::set, 2, ""}, {Op::set, 1, "y"}},
     {"", "y", "", "", ""}},
    {"set outside the range is ignored",
     {"", "a", "", "", ""},
     {{Op::set, -1, "x"}, {Op::set, 5, "x"}, {Op::set, INT_MAX, "x"}, {Op::set, INT_MIN, "x"}},
     {"", "a", "", "", ""}},
    {"insert moves the rest up", {"", "a", "b", "", ""}, {{Op::insert, 1, "x"}}, {"", "x", "a", "b", ""}},
    {"insert of an empty line", {"", "a", "b", "", ""}, {{Op::insert, 2, ""}}, {"", "a", "", "b", ""}},
    {"insert after the text", {"", "a", "", "", ""}, {{Op::insert, 3, "x"}}, {"", "a", "", "x", ""}},
    {"insert into a full array drops the last",
     {"z", "a", "b", "c", "d"},
     {{Op::insert, 1, "x"}},
     {"z", "x", "a", "b", "c"}},
    {"insert at the last index of a full array",
     {"z", "a", "b", "c", "d"},
     {{Op::insert, 4, "x"}},
     {"z", "a", "b", "c", "x"}},
    {"insert into a full array, again and again",
     {"z", "a", "b", "c", "d"},
     {{Op::insert, 1, "x"}, {Op::insert, 1, "y"}, {Op::insert, 3, "w"}, {Op::insert, 0, "v"}},
     {"v", "z", "y", "x", "w"}},
    {"insert outside the range is ignored",
     {"", "a", "b", "", ""},
     {{Op::insert, -1, "x"}, {Op::insert, 5, "x"}, {Op::insert, INT_MAX, "x"}},
     {"", "a", "b", "", ""}},
    {"remove moves the rest down", {"", "a", "b", "c", ""}, {{Op::remove, 1}}, {"", "b", "c", "", ""}},
    {"remove in a full array empties the last",
     {"z", "a", "b", "c", "d"},
     {{Op::remove, 2}},
     {"z", "a", "c", "d", ""}},
    {"remove at the last index", {"z", "a", "b", "c", "d"}, {{Op::remove, 4}}, {"z", "a", "b", "c", ""}},
    {"remove after the text changes nothing", {"", "a", "", "", ""}, {{Op::remove, 3}}, {"", "a", "", "", ""}},
    {"remove outside the range is ignored",
     {"", "a", "b", "", ""},
     {{Op::remove, -1}, {Op::remove, 5}, {Op::remove, INT_MIN}},
     {"", "a", "b", "", ""}},
    {"remove of an empty line between lines", {"", "a", "", "b", ""}, {{Op::remove, 2}}, {"", "a", "b", "", ""}},
    {"emptied last line, then an insert before it",
     {"", "a", "b", "", ""},
     {{Op::set, 2, ""}, {Op::insert, 1, "x"}, {Op::remove, 3}},
     {"", "x", "a", "", ""}},
    {"one-element array", {"a"}, {{Op::insert, 0, "b"}, {Op::set, 1, "c"}}, {"b"}},
    {"one-element array, removed", {"a"}, {{Op::remove, 0}, {Op::remove, 0}}, {""}},
    {"insert_range moves the rest up",
     {"", "a", "b", "", "", ""},
     {{Op::insert_range, 2, "", {"x", "", "y"}}},
     {"", "a", "x", "", "y", "b"}},
    {"insert_range into a full array drops as many as needed",
     {"z", "a", "b", "c", "d"},
     {{Op::insert_range, 2, "", {"x", "y"}}},
     {"z", "a", "x", "y", "b"}},
    {"insert_range past the end keeps what fits",
     {"z", "a", "b", "c", "d"},
     {{Op::insert_range, 3, "", {"x", "y", "w", "v"}}},
     {"z", "a", "b", "x", "y"}},
    {"insert_range after the text", {"", "a", "", "", ""}, {{Op::insert_range, 3, "", {"x", "y", "w"}}},
     {"", "a", "", "x", "y"}},
    {"insert_range of nothing or outside the range",
     {"", "a", "b", "", ""},
     {{Op::insert_range, 1, "", {}}, {Op::insert_range, -1, "", {"x"}}, {Op::insert_range, 5, "", {"x"}}},
     {"", "a", "b", "", ""}},
    {"remove_range moves the rest down",
     {"", "a", "b", "c", "d", "e"},
     {{Op::remove_range, 2, "", {}, 2}},
     {"", "a", "d", "e", "", ""}},
    {"remove_range past the text stops at it",
     {"", "a", "b", "c", "", ""},
     {{Op::remove_range, 2, "", {}, 100}},
     {"", "a", "", "", "", ""}},
    {"remove_range of the whole array", {"z", "a", "b"}, {{Op::remove_range, 0, "", {}, 3}}, {"", "", ""}},
    {"remove_range of nothing or outside the range",
     {"", "a", "b", "", ""},
     {{Op::remove_range, 1, "", {}, 0}, {Op::remove_range, -1, "", {}, 2}, {Op::remove_range, 4, "", {}, 2}},
     {"", "a", "b", "", ""}},
    {"permute reorders the range", {"z", "a", "b", "c", "d"}, {{Op::permute, 1, "", {}, 0, {2, 0, 1}}},
     {"z", "c", "a", "b", "d"}},
    {"permute across the empty tail",
     {"", "a", "b", "", ""},
     {{Op::permute, 1, "", {}, 0, {3, 2, 1, 0}}},
     {"", "", "", "b", "a"}},
    {"permute of empty elements", {"", "a", "", "", ""}, {{Op::permute, 2, "", {}, 0, {1, 2, 0}}},
     {"", "a", "", "", ""}},
    {"permute with a repeated or too large index, or past the end, changes nothing",
     {"z", "a", "b", "c", "d"},
     {{Op::permute, 1, "", {}, 0, {0, 0, 1}},
      {Op::permute, 1, "", {}, 0, {0, 3, 1}},
      {Op::permute, 3, "", {}, 0, {2, 1, 0}},
      {Op::permute, -1, "", {}, 0, {1, 0}}},
     {"z", "a", "b", "c", "d"}},
};

// One step of a case on the store.
void apply(LineStore& store, const Step& s) {
  switch (s.op) {
    case Op::set: store.set(s.index, s.text); break;
    case Op::insert: store.insert_at(s.index, s.text); break;
    case Op::remove: store.remove_at(s.index); break;
    case Op::insert_range:
      store.insert_range(s.index, static_cast<int>(s.texts.size()),
                         [&](int k) { return std::string_view(s.texts[k]); });
      break;
    case Op::remove_range: store.remove_range(s.index, s.count); break;
    case Op::permute: store.permute(s.index, s.order); break;
  }
}

TEST(LineStore, ElementSemantics) {
  for (const Case& c : semantics_cases) {
    SCOPED_TRACE(c.name);
    LineStore store;
    fill(store, c.before);
    for (const Step& s : c.steps) apply(store, s);
    EXPECT_EQ(contents(store), c.after);
    EXPECT_EQ(store.view(-1), "");
    EXPECT_EQ(store.view(store.last_index() + 1), "");
    EXPECT_EQ(store.length(INT_MAX), 0);
  }
}

TEST(LineStore, ResetEmptiesAndGivesStorageBack) {
  LineStore store;
  store.reset(100000);
  for (int i = 1; i <= 50000; ++i) store.set(i, std::string(77, 'a'));
  const size_t full = store.memory_used();
  store.reset(10);
  EXPECT_EQ(store.last_index(), 10);
  EXPECT_EQ(contents(store), Lines(11));
  EXPECT_LT(store.memory_used(), full / 100);
  store.reset(-5);
  EXPECT_EQ(store.last_index(), 0);
  store.set(0, "a");
  store.set(1, "b");
  EXPECT_EQ(contents(store), Lines{"a"});
}

TEST(LineStore, CapacityCostsNothing) {
  LineStore store;
  store.reset(23'000'000);
  EXPECT_LT(store.memory_used(), 4096u);
  for (int i = 1; i <= 1000; ++i) store.insert_at(1, "line");
  EXPECT_EQ(store.view(1000), "line");
  EXPECT_EQ(store.view(1001), "");
  EXPECT_EQ(store.view(23'000'000), "");
  // One block of line bytes (a 2 MiB huge page) and the records: nothing in
  // proportion to the capacity.
  EXPECT_LT(store.memory_used(), size_t{3} << 20);
}

// Lines around and far beyond the largest slot, grown and shrunk in place
// next to short lines that must stay intact.
TEST(LineStore, LongLinesKeepTheirNeighbours) {
  const std::vector<size_t> lengths = {4095, 4096, 4097, 100000, 5000, 1, 4096, 300000, 79, 0, 8191};
  LineStore store;
  store.reset(30);
  for (int i = 1; i <= 20; ++i) store.set(i, std::string(10, static_cast<char>('a' + i)));
  char fill_char = 'A';
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::string line(length, fill_char++);
    store.set(10, line);
    store.insert_at(5, line);
    EXPECT_EQ(store.view(10), std::string(10, 'a' + 9));
    EXPECT_EQ(store.view(11), line);
    EXPECT_EQ(store.view(5), line);
    EXPECT_EQ(store.length(5), static_cast<int>(length));
    store.remove_at(5);
    EXPECT_EQ(store.view(10), line);
    EXPECT_EQ(store.view(9), std::string(10, 'a' + 9));
    EXPECT_EQ(store.view(11), std::string(10, 'a' + 11));
  }
  for (int i = 1; i <= 20; ++i)
    if (i != 10) {
      EXPECT_EQ(store.view(i), std::string(10, static_cast<char>('a' + i))) << i;
    }
}

// Changes whose text is a view of the store itself: moving a line, cutting a
// line with its own tail, inserting the element that falls off.
TEST(LineStore, TextFromTheStoreItself) {
  const std::string long_text(6000, 'L');
  LineStore store;
  fill(store, {"", "hello world", "second", long_text, "last"});
  store.set(1, store.view(1).substr(6));
  EXPECT_EQ(store.view(1), "world");
  store.set(2, store.view(3));
  EXPECT_EQ(store.view(2), long_text);
  store.set(3, store.view(3).substr(5990));
  EXPECT_EQ(store.view(3), std::string(10, 'L'));
  store.set(2, store.view(2).substr(1, 4500));
  EXPECT_EQ(store.view(2), std::string(4500, 'L'));
  store.insert_at(1, store.view(4));  // "last" falls off as it is inserted
  EXPECT_EQ(contents(store), (Lines{"", "last", "world", std::string(4500, 'L'), std::string(10, 'L')}));
  store.insert_at(0, store.view(3));
  EXPECT_EQ(contents(store), (Lines{std::string(4500, 'L'), "", "last", "world", std::string(4500, 'L')}));
}

std::string random_line(std::mt19937& rng, char fill_char) {
  const unsigned pick = rng() % 100;
  size_t length;
  if (pick < 10) {
    length = 0;
  } else if (pick < 97) {
    length = rng() % 100;
  } else if (pick < 99) {
    length = 4090 + rng() % 12;
  } else {
    length = 4097 + rng() % 20000;
  }
  std::string line(length, fill_char);
  for (char& c : line) c = static_cast<char>('a' + rng() % 26);
  return line;
}

// A file image as the loader makes it: the lines with CR LF after each,
// read into the store's blocks and kept where they lie.
void load_image(LineStore& store, int last_index, const Lines& lines) {
  test::load_image_lines(store, last_index, lines, [](size_t) { return std::string_view("\r\n"); });
}

Lines loaded_lines(std::mt19937& rng, int count) {
  Lines lines;
  for (int i = 0; i < count; ++i) {
    std::string line(rng() % 80, ' ');
    for (char& c : line) c = static_cast<char>('A' + rng() % 26);
    lines.push_back(line);
  }
  return lines;
}

// A loaded file's lines with the bytes that make its records awkward: the
// line end's own bytes inside lines where they end none (a lone LF or a
// trailing CR in a DOS line, a CR in a Unix one), lines with no line end
// after them (a long line's pieces, the last line), empty lines.
Lines awkward_lines(std::mt19937& rng, int count, std::string_view end) {
  const std::string letters = end == "\n" ? "ab \r" : "ab \r\n";
  Lines lines;
  for (int i = 0; i < count; ++i) {
    std::string line(rng() % 4 == 0 ? 0 : 1 + rng() % 90, ' ');
    for (char& c : line) c = letters[rng() % letters.size()];
    // No line end inside a line: a CR LF in a DOS line would have ended it.
    for (size_t k = 1; k < line.size(); ++k)
      if (line[k - 1] == '\r' && line[k] == '\n') line[k] = 'c';
    lines.push_back(line);
  }
  return lines;
}

// The lines read into image blocks with `end` after each, but after about
// one in six a space or nothing (a piece of a long line), and none after the
// last one, in stretches of 300 lines with whole ones between. A batch
// whose lines all have `end` after them goes by its line ends alone half of
// the time.
void load_awkward(LineStore& store, int last_index, const Lines& lines, std::string_view end, std::mt19937& rng) {
  store.reset(last_index);
  std::span<char> block = store.open_image();
  size_t filled = 0, batch_start = 0;
  int index = 0;
  std::vector<std::string_view> kept;
  std::vector<uint32_t> lfs;
  bool plain = true;  // every line of the batch has `end` after it
  const auto flush = [&] {
    if (plain && !kept.empty() && rng() % 2 == 0) {
      store.append_lines(index, batch_start, lfs, 0, end);
    } else {
      store.append_in_place(index, kept, end);
    }
    index += static_cast<int>(kept.size());
    kept.clear();
    lfs.clear();
    plain = true;
    batch_start = filled;
  };
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const unsigned pick = n / 300 % 2 == 0 ? rng() % 12 : 2;  // stretches of whole lines between
    const std::string_view after = n + 1 == lines.size() ? "" : pick == 0 ? " " : pick == 1 ? "" : end;
    if (filled + line.size() + end.size() > block.size()) {
      flush();
      store.close_image(filled);
      block = store.open_image();
      filled = batch_start = 0;
    }
    std::memcpy(block.data() + filled, line.data(), line.size());
    kept.emplace_back(block.data() + filled, line.size());
    filled += line.size();
    std::memcpy(block.data() + filled, after.data(), after.size());
    filled += after.size();
    plain = plain && after == end;
    lfs.push_back(static_cast<uint32_t>(filled - 1));
    // Now and then a batch ends here, as the loader's do.
    if (rng() % 100 == 0) flush();
  }
  flush();
  store.close_image(filled);
}

// Runs from every few elements on hold the elements' bytes at their starts
// and ends, in order.
void expect_runs_match(const LineStore& store, const Lines& model, std::mt19937& rng) {
  std::vector<uint32_t> starts(64), ends(64);
  for (int i = 0; i < static_cast<int>(model.size()); i += 1 + static_cast<int>(rng() % 40)) {
    size_t count = 0;
    const std::string_view run =
        store.run_from(i, store.last_index(), 1 + rng() % 3000, starts, ends, count);
    for (size_t k = 0; k < count; ++k) {
      ASSERT_LE(starts[k], ends[k]);
      ASSERT_LE(ends[k], run.size());
      if (k > 0) {
        ASSERT_LE(ends[k - 1], starts[k]);
      }
      ASSERT_EQ(run.substr(starts[k], ends[k] - starts[k]), model[i + k]) << "element " << i + k;
    }
  }
}

// Every operation on the store and on a vector of strings doing the same by
// the plainest means, compared element by element along the way. `loaded`
// lines start the text as a loaded file image.
// With `end`, the loaded lines are awkward ones with that line end.
void run_against_model(int last_index, int operations, unsigned seed, int loaded = 0, std::string_view end = "") {
  SCOPED_TRACE("seed " + std::to_string(seed) + ", last_index " + std::to_string(last_index));
  std::mt19937 rng(seed);
  LineStore store;
  store.reset(last_index);
  Lines model(last_index + 1);
  if (loaded > 0) {
    const Lines lines = end.empty() ? loaded_lines(rng, loaded) : awkward_lines(rng, loaded, end);
    if (end.empty()) {
      load_image(store, last_index, lines);
    } else {
      load_awkward(store, last_index, lines, end, rng);
    }
    std::copy(lines.begin(), lines.end(), model.begin());
    ASSERT_EQ(contents(store), model);
    expect_runs_match(store, model, rng);
  }
  auto index = [&] {
    const unsigned pick = rng() % 10;
    if (pick == 0) return static_cast<int>(rng() % 5) - 2;         // around 0, outside too
    if (pick == 1) return last_index - 2 + static_cast<int>(rng() % 5);  // around the end
    return static_cast<int>(rng() % (last_index + 1));
  };
  for (int n = 0; n < operations; ++n) {
    const int i = index();
    const bool in_range = i >= 0 && i <= last_index;
    std::string text = random_line(rng, 'x');
    const unsigned pick = rng() % 100;
    if (rng() % 8 == 0) {
      // A range operation of up to a few times the array's size.
      const int count = static_cast<int>(rng() % std::min(last_index / 4 + 3, 300));
      const int kind = static_cast<int>(rng() % 3);
      if (kind == 0) {
        Lines texts;
        for (int k = 0; k < count; ++k) texts.push_back(random_line(rng, 'r'));
        store.insert_range(i, count, [&](int k) { return std::string_view(texts[k]); });
        if (in_range) {
          model.insert(model.begin() + i, texts.begin(), texts.end());
          model.resize(static_cast<size_t>(last_index) + 1);
        }
      } else if (kind == 1) {
        store.remove_range(i, count);
        if (in_range) {
          model.erase(model.begin() + i, model.begin() + std::min(i + count, last_index + 1));
          model.resize(static_cast<size_t>(last_index) + 1);
        }
      } else {
        std::vector<uint32_t> order(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) order[k] = static_cast<uint32_t>(k);
        std::shuffle(order.begin(), order.end(), rng);
        store.permute(i, order);
        if (in_range && i + count <= last_index + 1) {
          const Lines old(model.begin() + i, model.begin() + i + count);
          for (int k = 0; k < count; ++k) model[i + k] = old[order[k]];
        }
      }
    } else if (pick < 10) {
      // A view of another element, as a move or a copy of a line does.
      const int from = static_cast<int>(rng() % (last_index + 1));
      text = model[from];
      if (pick < 5) {
        store.set(i, store.view(from));
      } else {
        store.insert_at(i, store.view(from));
      }
      if (in_range && pick < 5) model[i] = text;
      if (in_range && pick >= 5) {
        model.insert(model.begin() + i, text);
        model.pop_back();
      }
    } else if (pick < 20 && in_range) {
      // A replacement within the line, a few characters shorter or longer:
      // a loaded line takes it over its own bytes and line end where it fits.
      text = model[i];
      const size_t at = text.empty() ? 0 : rng() % text.size();
      const size_t cut = std::min(text.size() - at, size_t{rng() % 4});
      text.replace(at, cut, std::string(rng() % 6, 'p'));
      if (rng() % 2 == 0) {
        store.set(i, text);
      } else {
        store.set(i, store.view(i).substr(0, at));  // its own bytes, then the edit on top
        store.set(i, text);
      }
      model[i] = text;
    } else if (pick < 45) {
      store.set(i, text);
      if (in_range) model[i] = text;
    } else if (pick < 72) {
      store.insert_at(i, text);
      if (in_range) {
        model.insert(model.begin() + i, text);
        model.pop_back();
      }
    } else if (pick < 99) {
      store.remove_at(i);
      if (in_range) {
        model.erase(model.begin() + i);
        model.emplace_back();
      }
    } else {
      store.compact();
    }
    if (in_range) {
      ASSERT_EQ(store.view(i), model[i]) << "operation " << n;
    }
    if (n % 500 == 0) {
      ASSERT_EQ(contents(store), model) << "operation " << n;
      expect_runs_match(store, model, rng);
    }
  }
  ASSERT_EQ(contents(store), model);
  expect_runs_match(store, model, rng);
}

TEST(LineStore, MatchesAPlainVector) {
  run_against_model(1, 5000, 1);
  run_against_model(12, 40000, 2);    // often full: the last element falls off
  run_against_model(300, 40000, 3);
  run_against_model(5000, 30000, 4);  // long gap moves
  run_against_model(12, 40000, 5, 13);      // from a loaded file, full
  run_against_model(5000, 30000, 6, 4000);  // from a loaded file, lines where they lie
  run_against_model(70000, 4000, 7, 65000);   // an image of two blocks
}

// Loaded lines whose records take their lengths from the next line's start
// or from their line end, among lines that have their own (pieces, a last
// line without its end), across block ends, then edited, moved, sorted and
// packed so that they leave their places.
TEST(LineStore, AwkwardLoadedLinesMatchAPlainVector) {
  run_against_model(200, 20000, 11, 150, "\r\n");
  run_against_model(200, 20000, 12, 150, "\n");
  run_against_model(90000, 3000, 13, 85000, "\r\n");  // three blocks
  run_against_model(90000, 3000, 14, 85000, "\n");
}

// A file with other line ends merged into the text: its lines keep their
// own records, and both keep their bytes and their line ends.
TEST(LineStore, LinesWithAnotherLineEndKeepTheirOwn) {
  LineStore store;
  store.reset(10);
  std::span<char> block = store.open_image();
  std::memcpy(block.data(), "dos\r\nline\r\n", 11);
  const std::vector<std::string_view> dos = {{block.data(), 3}, {block.data() + 5, 4}};
  store.append_in_place(0, dos, "\r\n");
  store.close_image(11);
  block = store.open_image();
  std::memcpy(block.data(), "unix\r\nend\n", 10);
  const std::vector<std::string_view> unix = {{block.data(), 5}, {block.data() + 6, 3}};
  store.append_in_place(2, unix, "\n");
  store.close_image(10);
  EXPECT_EQ(contents(store), (Lines{"dos", "line", "unix\r", "end", "", "", "", "", "", "", ""}));
  std::string_view whole;
  EXPECT_TRUE(store.view_followed_by(1, "\r\n", whole));
  EXPECT_EQ(whole, "line\r\n");
  EXPECT_TRUE(store.view_followed_by(2, "\n", whole));
  EXPECT_EQ(whole, "unix\r\n");
  store.remove_at(0);
  store.compact();
  EXPECT_EQ(contents(store), (Lines{"line", "unix\r", "end", "", "", "", "", "", "", "", ""}));
}

// A change written over a loaded line's bytes and line end reaches no other
// line: a line whose "line end" is where the next one starts (here given in
// the next batch) keeps a record of its own, and so does the one before it.
TEST(LineStore, AChangeInPlaceLeavesTheLinesAroundIt) {
  LineStore store;
  store.reset(6);
  std::span<char> block = store.open_image();
  std::memcpy(block.data(), "x\r\nab\r\ntail\r\n", 13);
  const std::vector<std::string_view> head = {{block.data(), 1}, {block.data() + 3, 2}};
  store.append_in_place(0, head, "\r\n");
  const std::vector<std::string_view> rest = {{block.data() + 5, 1}, {block.data() + 7, 5}};
  store.append_in_place(2, rest, "\n");  // "\r" with LF after it, then "tail\r"
  store.close_image(13);
  EXPECT_EQ(contents(store), (Lines{"x", "ab", "\r", "tail\r", "", "", ""}));
  store.set(1, "abc");
  store.set(0, "yz");   // over its own bytes and CR LF
  store.set(3, "tale");  // a line with another line end, in a slot
  EXPECT_EQ(contents(store), (Lines{"yz", "abc", "\r", "tale", "", "", ""}));
  std::string_view whole;
  EXPECT_FALSE(store.view_followed_by(0, "\r\n", whole));
  store.compact();
  EXPECT_EQ(contents(store), (Lines{"yz", "abc", "\r", "tale", "", "", ""}));
}

// A loaded file stays where it was read, each line with its CR LF after it,
// until it is edited; once most of it is deleted, the store packs the rest
// and gives the blocks back.
TEST(LineStore, ALoadedImageIsKeptWhereItLiesAndPackedWhenEmptied) {
  std::mt19937 rng(9);
  const Lines lines = loaded_lines(rng, 400000);  // 16 MB: eight blocks
  LineStore store;
  load_image(store, 400000, lines);
  const size_t loaded = store.memory_used();
  std::string_view whole;
  ASSERT_TRUE(store.view_followed_by(70000, "\r\n", whole));
  EXPECT_EQ(whole, lines[70000] + "\r\n");
  EXPECT_EQ(store.view(70001).data(), whole.data() + whole.size());

  store.set(70000, "edited");
  EXPECT_FALSE(store.view_followed_by(70000, "\r\n", whole) && whole == "edited\r\n");
  EXPECT_EQ(store.view(70000), "edited");
  EXPECT_EQ(store.view(70001), lines[70001]);

  Lines model;
  for (int i = 399999; i >= 0; --i)
    if (i % 10 != 0) store.remove_at(i);
  for (int i = 0; i < 400000; i += 10) model.push_back(i == 70000 ? "edited" : lines[i]);
  EXPECT_LT(store.memory_used(), loaded * 3 / 4);  // packed by itself on the way
  store.compact();
  EXPECT_LT(store.memory_used(), loaded / 2);  // the records stay, the bytes are packed
  for (int i = 0; i < static_cast<int>(model.size()); ++i) ASSERT_EQ(store.view(i), model[i]) << i;
  EXPECT_EQ(store.view(static_cast<int>(model.size())), "");
}

// Re-typing lines within the same spread of lengths takes its slots from the
// free lists: the storage does not grow with the number of edits.
TEST(LineStore, EditingReusesSpace) {
  std::mt19937 rng(7);
  LineStore store;
  store.reset(30000);
  for (int i = 1; i <= 20000; ++i) store.set(i, std::string(60 + rng() % 40, 'a'));
  const size_t loaded = store.memory_used();
  for (int n = 0; n < 400000; ++n) {
    const int i = 1 + static_cast<int>(rng() % 20000);
    store.set(i, std::string(60 + rng() % 40, 'b'));
    if (n % 50 == 0) {
      store.remove_at(i);
      store.insert_at(1 + static_cast<int>(rng() % 19999), std::string(60 + rng() % 40, 'c'));
    }
  }
  EXPECT_LE(store.memory_used(), loaded + (size_t{1} << 20));
}

// Lines that move between size classes leave slots that no other line wants;
// the store packs them away instead of keeping them for ever.
TEST(LineStore, GarbageIsBounded) {
  constexpr int lines = 100000;
  LineStore store;
  store.reset(lines + 1);
  for (int i = 1; i <= lines; ++i) store.set(i, std::string(40, 'a'));
  for (int i = 1; i <= lines; ++i) store.set(i, std::string(200, 'b'));
  for (int i = 1; i <= lines; ++i) store.set(i, std::string(40, static_cast<char>('a' + i % 26)));
  // Without packing: 4 MB of 40-byte slots and 20 MB of 200-byte slots
  // (and 1.2 MB of records and side entries).
  EXPECT_LT(store.memory_used(), size_t{13'000'000});
  for (int i = 1; i <= lines; ++i) {
    ASSERT_EQ(store.view(i), std::string(40, static_cast<char>('a' + i % 26))) << i;
  }
}

}  // namespace
}  // namespace vellux
