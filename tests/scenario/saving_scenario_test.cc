// The real program, headless: a save that keeps the file what it was. A
// file only partly in memory is not cut without asking; a file another
// program changed is not written over without asking; hard links, set-id
// bits, extended attributes, ACLs, links to nothing and read-only folders
// keep the file's identity; stray temporary files and backups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "support/run_program.hh"
#include "support/shared_scratch.hh"

namespace vellux::test {
namespace {

namespace fs = std::filesystem;

const std::string old_text = "the old text\r\nof two lines\r\n";
// Loads FILE from the command line, adds a line at the top, saves it under
// its own name with the answer given to "File already exists".
const std::string opened = "key space\nkey a\nkey ins\n";  // the about box, All, insert mode
std::string edit_and_save(const std::string& answer, const std::string& after = "") {
  return "type new \nkey ctrl+w\nkey enter\nkey " + answer + "\n" + after + "state s.json\nkey esc\nkey n\n";
}

std::string lines_of(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(SavingScenario, AFileOnlyPartlyInMemoryIsNotCutWithoutAsking) {
  // 400000 bytes of memory hold 4170 lines: the file has more.
  const std::string whole = lines_of(6000);
  struct Case {
    std::string answer, then;
    bool asked, cut;
  } cases[] = {
      {"r", "key enter\n", true, false},  // Replace, the default Abort
      {"b", "key a\n", true, false},      // Backup, Abort
      {"r", "key s\n", true, true},       // Replace, Save anyway
      {"a", "", false, false},            // Append cuts nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + " then " + c.then);
    const std::string dir = scratch_dir();
    write_file(dir + "big.txt", whole);
    Result r = run_vellux({"key space\nkey a\nkey enter\nkey ctrl+w\nkey enter\nkey " + c.answer + "\n" + c.then +
                               "key esc\nkey n\n",
                           {"big.txt"}},
                          dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    bool asked = false;
    for (const auto& alert : r.events("alert")) {
      if (alert["text"] != "VELLUX v4.0||'big.txt' is only|partly in memory!|Save anyway?") continue;
      asked = true;
      EXPECT_EQ(alert["buttons"], "_Save|_Abort");
      EXPECT_EQ(alert["default"], 2);
    }
    EXPECT_EQ(asked, c.asked);
    const std::string now = read_file(dir + "big.txt");
    if (c.cut) {
      EXPECT_LT(now.size(), whole.size());
    } else if (c.answer == "a") {
      EXPECT_GT(now.size(), whole.size());
    } else {
      EXPECT_EQ(now, whole);
    }
  }
}

TEST(SavingScenario, AFileChangedByAnotherProgramIsNotWrittenOverWithoutAsking) {
  struct Case {
    std::string answer, then, expected;
  } cases[] = {
      {"r", "key enter\n", old_text + "by the shell\n"},                // Abort, the default
      {"r", "key s\n", "new " + old_text},                              // Save anyway
      {"a", "key enter\n", old_text + "by the shell\n"},                // Append too asks
      {"a", "key s\n", old_text + "by the shell\nnew " + old_text},     // and appends to the changed file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer + " then " + c.then);
    const std::string dir = scratch_dir();
    write_file(dir + "doc.txt", old_text);
    // The shell appends a line to the file while it is in the editor.
    Result r = run_vellux({opened + "key alt+d\ntype echo by the shell >>doc.txt\nkey enter\ntype exit\n"
                           "key enter\n" + edit_and_save(c.answer, c.then),
                           {"doc.txt"},
                           {{"SHELL", "/bin/sh"}}},
                          dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir + "doc.txt"), c.expected);
    int asked = 0;
    for (const auto& alert : r.events("alert")) {
      if (alert["text"] != "VELLUX v4.0||'doc.txt' was changed|by another program!|Save anyway?") continue;
      ++asked;
      EXPECT_EQ(alert["buttons"], "_Save|_Abort");
      EXPECT_EQ(alert["default"], 2);
    }
    EXPECT_EQ(asked, 1);
  }
}

TEST(SavingScenario, TheEditorsOwnSavesAreNotAChangeByAnotherProgram) {
  const std::string dir = scratch_dir();
  write_file(dir + "doc.txt", old_text);
  // Two saves in a row over the file the text came from.
  Result r = run_vellux({opened + "type new \nkey ctrl+w\nkey enter\nkey r\ntype x\nkey ctrl+w\nkey enter\nkey a\n"
                         "key esc\nkey n\n",
                         {"doc.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const auto& alert : r.events("alert")) EXPECT_EQ(alert["text"].get<std::string>().find("changed"), std::string::npos);
  EXPECT_EQ(read_file(dir + "doc.txt"), "new " + old_text + "new xthe old text\r\nof two lines\r\n");
}

struct Identity {
  ino_t inode;
  nlink_t links;
  mode_t mode;
};
Identity identity_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_nlink, st.st_mode & 07777};
}

// A file with a second name: written over in place, both names see the new
// text, no copy left in the state directory.
TEST(SavingScenario, AHardLinkedFileKeepsItsOtherName) {
  for (const std::string answer : {"r", "b", "a"}) {
    SCOPED_TRACE(answer);
    const std::string dir = scratch_dir();
    write_file(dir + "doc.txt", old_text);
    ASSERT_EQ(link((dir + "doc.txt").c_str(), (dir + "other.txt").c_str()), 0);
    const Identity before = identity_of(dir + "doc.txt");
    Result r = run_vellux({opened + edit_and_save(answer), {"doc.txt"}}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string expected = answer == "a" ? old_text + "new " + old_text : "new " + old_text;
    EXPECT_EQ(read_file(dir + "doc.txt"), expected);
    EXPECT_EQ(read_file(dir + "other.txt"), expected);
    EXPECT_EQ(identity_of(dir + "doc.txt").inode, before.inode);
    EXPECT_EQ(identity_of(dir + "doc.txt").links, 2u);
    if (answer == "b") {
      EXPECT_EQ(read_file(dir + "doc.txt.bak"), old_text);
      EXPECT_NE(identity_of(dir + "doc.txt.bak").inode, before.inode);
    }
    const std::string state = dir.substr(0, dir.size() - 1) + ".state/vellux";
    if (fs::exists(state)) {
      EXPECT_TRUE(fs::is_empty(state));
    }
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0);
  }
}

// For a run as user 65534: the test's files in files/ of a folder that user
// reaches (under the system's temporary folder), the state beside them.
std::string folder_for_nobody(const SharedScratch& shared) {
  const std::string dir = shared.path() + "files/";
  fs::create_directory(dir);
  return dir;
}

// The scratch directory and the state directory beside it, for a run as
// user 65534.
void given_to_nobody(const std::string& dir) {
  const std::string state = dir.substr(0, dir.size() - 1) + ".state";
  fs::create_directories(state);
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(state.c_str(), 65534, 65534), 0);
}

// The mode is set after the last byte: writing would clear the set-id bits.
// Extended attributes and ACL entries go to the new file.
TEST(SavingScenario, SetIdBitsAttributesAndAclsAreKept) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "renamed");
    const SharedScratch shared;
    const std::string dir = folder_for_nobody(shared);
    const std::string path = dir + "tool.sh";
    write_file(path, old_text);
    if (linked) {
      ASSERT_EQ(link(path.c_str(), (dir + "other").c_str()), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), 02775), 0);
    const bool attributes = setxattr(path.c_str(), "user.origin", "kept", 4, 0) == 0;
    // An ACL: the owner, one more user (65534) with read, the group, the mask, the rest.
    struct Entry {
      uint16_t tag, perm;
      uint32_t id;
    };
    struct {
      uint32_t version = 2;
      Entry entries[5] = {{0x01, 7, 0xffffffff}, {0x02, 4, 65534}, {0x04, 7, 0xffffffff}, {0x10, 7, 0xffffffff},
                          {0x20, 5, 0xffffffff}};
    } acl;
    const bool acls = setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
    ASSERT_EQ(chmod(path.c_str(), 02775), 0);
    // A user who is not root, so that writing clears the set-id bits.
    if (geteuid() != 0) {
      GTEST_SKIP() << "needs root to run the editor as another user";
    }
    given_to_nobody(dir);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 02775), 0);
    Result r = run_vellux({opened + edit_and_save("r"), {"tool.sh"}, {}, "headless", 60, 65534}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(path), "new " + old_text);
    EXPECT_EQ(identity_of(path).mode, 02775u);
    if (attributes) {
      char value[16] = {};
      EXPECT_EQ(getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
      EXPECT_EQ(std::string(value), "kept");
    }
    if (acls) {
      char value[256];
      const ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
      EXPECT_EQ(n, static_cast<ssize_t>(sizeof acl));
    }
  }
}

// A file of another owner that the user may write: a new file could not be
// given its owner, so it is written over in place and stays the owner's.
TEST(SavingScenario, AFileOfAnotherOwnerStaysItsOwners) {
  const SharedScratch shared;
  const std::string dir = folder_for_nobody(shared);
  const std::string path = dir + "shared.txt";
  write_file(path, old_text);
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to run the editor as another user";
  }
  given_to_nobody(dir);
  ASSERT_EQ(chown(path.c_str(), 0, 65534), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  const Identity before = identity_of(path);
  Result r = run_vellux({opened + edit_and_save("r"), {"shared.txt"}, {}, "headless", 60, 65534}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(path), "new " + old_text);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_ino, before.inode);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A link to nothing stays a link, and its destination is made.
TEST(SavingScenario, ALinkToNothingGetsItsDestination) {
  const std::string dir = scratch_dir();
  fs::create_directory(dir + "real");
  ASSERT_EQ(symlink("real/doc.txt", (dir + "doc.txt").c_str()), 0);
  Result r = run_vellux({"key space\ntype new\nkey ctrl+w\nkey tab\ntype " + dir + "doc.txt\nkey enter\nkey r\nkey esc\nkey n\n"},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir + "doc.txt"));
  EXPECT_EQ(read_file(dir + "real/doc.txt"), "new\r\n");
}

// A file the user may write in a folder the user may not: written in place.
TEST(SavingScenario, AWritableFileInAReadOnlyFolderIsSaved) {
  const SharedScratch shared;
  const std::string dir = folder_for_nobody(shared);
  fs::create_directory(dir + "locked");
  const std::string path = dir + "locked/doc.txt";
  write_file(path, old_text);
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to run the editor as another user";
  }
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir + "locked").c_str(), 0555), 0);
  given_to_nobody(dir);
  const Identity before = identity_of(path);
  Result r = run_vellux({opened + edit_and_save("r"), {"locked/doc.txt"}, {}, "headless", 60, 65534}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(path), "new " + old_text);
  EXPECT_EQ(identity_of(path).inode, before.inode);
  for (const auto& alert : r.events("alert")) EXPECT_EQ(alert["text"].get<std::string>().find("not saved"), std::string::npos);
  chmod((dir + "locked").c_str(), 0755);
}

// A kill left a temporary file and a copy of a file being written over: the
// next start tells where the copy is, and drops copies whose note was never
// finished (their file was not touched); reading a file from the folder
// sweeps the temporary file.
TEST(SavingScenario, StrayFilesOfAKilledSaveAreSweptOrTold) {
  const std::string dir = scratch_dir();
  write_file(dir + "doc.txt", old_text);
  write_file(dir + ".doc.txt.vellux-AbC123", "half a save");
  write_file(dir + ".other.vellux-x", "not ours: the wrong length");
  const std::string state = dir.substr(0, dir.size() - 1) + ".state/vellux/";
  fs::create_directories(state);
  write_file(state + "copy-Q1w2E3", old_text);
  write_file(state + "copy-Q1w2E3.target", dir + "doc.txt\n");
  write_file(state + "copy-R4t5Y6", "a copy whose note was never finished");
  write_file(state + "copy-R4t5Y6.target.new", dir);
  write_file(state + "copy-Z9x8C7.target.new", dir + "doc.txt\n");  // its copy already gone
  Result r = run_vellux({"key space\nkey enter\nkey a\nstate s.json\nkey esc\nkey n\n", {"doc.txt"}}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir + ".doc.txt.vellux-AbC123"));
  EXPECT_TRUE(fs::exists(dir + ".other.vellux-x"));
  EXPECT_FALSE(fs::exists(state + "copy-R4t5Y6"));
  EXPECT_FALSE(fs::exists(state + "copy-R4t5Y6.target.new"));
  EXPECT_FALSE(fs::exists(state + "copy-Z9x8C7.target.new"));
  EXPECT_FALSE(fs::exists(state + "copy-Q1w2E3.target"));
  std::string kept;
  for (const auto& e : fs::directory_iterator(state))
    if (e.path().filename().string().starts_with("doc.txt.before-save-")) kept = e.path().string();
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(read_file(kept), old_text);
  auto alerts = r.events("alert");
  ASSERT_GE(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||A save of 'doc.txt' was cut!|Its old text is kept in|'" + kept + "' ");
  EXPECT_EQ(read_json(dir + "s.json")["lines"][0], "the old text");
}

}  // namespace
}  // namespace vellux::test
