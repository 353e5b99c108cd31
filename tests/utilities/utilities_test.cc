// The seven utilities, each run for real in a scratch directory of its own
// with its answers piped in; what it left on the disk and what it said.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the pipe can't be made or the program is ended by a signal, so it can't
// be mistaken for an exit code. Standard output and standard error are collected together in out.
struct Outcome {
  int code = -1;
  std::string out;
};

// Runs a utility in `dir` with `input` on its standard input.
Outcome run_utility(const std::string& program, const std::string& dir, const std::string& input,
                const std::map<std::string, std::string>& env = {}) {
  // The two parts are joined without a separator, so VELLUX_UTILITY_DIR has to end in a slash.
  const std::string path = std::string(VELLUX_UTILITY_DIR) + program;
  // The answers lie beside the working directory, not in it, so listing() doesn't see them and no
  // pattern typed into a utility matches them.
  std::string in_file = dir + "/../" + program + ".in";
  // The temporary stream is closed at the end of this statement, so the answers are on the disk
  // before the child opens the file.
  std::ofstream(in_file, std::ios::binary) << input;
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before chdir(), so a relative path still leads to the file. A plain file is no
    // terminal, so finish() leaves the terminal settings alone and reads the closing key as the
    // next byte.
    int fd = open(in_file.c_str(), O_RDONLY);
    dup2(fd, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    // 126 and 127 mark a failed chdir() or execl(); no case expects them. _exit() is used so that
    // the forked child doesn't run the test program's own exit handlers.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Removed first, so that a value from the environment of the test run can't reach the utility;
    // a test that wants the variable passes it in env.
    unsetenv("VELLUX_DIRECTORY_FILE");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to give up its copy of the write end, or the read loop below would never see
  // the end of the output.
  close(out[1]);
  Outcome r;
  char buffer[4096];
  // The output is drained before waitpid(). Waiting first could hang, with the child blocked on a
  // full pipe and the parent waiting for it to exit.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string scratch(const std::string& name) {
  fs::path dir = fs::path(VELLUX_TEST_TMP) / "utilities" / name / "work";
  // Removes the parent of the working directory, so the answer file and the handback file of an
  // earlier run go too.
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  return dir.string();
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a directory holds, one entry a string ("name" for a file with its
// bytes after "=", "name/" for a folder), sorted, recursively.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::string name = fs::relative(e.path(), dir).string();
    entries.push_back(e.is_directory() ? name + "/" : name + "=" + slurp(e.path().string()));
  }
  // Directory order isn't fixed, so the entries are sorted by bytes. The expected lists in the
  // cases must be written in that order: ".h.txt=H" before "a.txt=A", and "d/" before "d/a.txt=A".
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Entries are made in the order given, and opening a file doesn't create its folder, so "d/" has
// to come before "d/f=1".
void make(const std::string& dir, const std::vector<std::string>& entries) {
  for (const std::string& e : entries) {
    if (e.back() == '/') {
      fs::create_directories(dir + "/" + e);
    } else {
      // The first "=" ends the name, so the contents may hold further ones but a name can't. An
      // entry without "=" becomes an empty file.
      const size_t eq = e.find('=');
      std::ofstream(dir + "/" + e.substr(0, eq), std::ios::binary) << (eq == std::string::npos ? "" : e.substr(eq + 1));
    }
  }
}

// The name also becomes the test's id and its scratch directory. The after list must match the
// whole directory, while said need only occur somewhere in the output.
struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> before;  // the scratch directory before
  std::string input;                // the answers, the closing key last
  std::vector<std::string> after;   // and after
  std::string said;                 // a part of what it wrote
  int code;
};

// A name with a space, one with bytes that are no UTF-8 and a line end-free
// control byte: every answer is taken as it was typed.
const std::string odd = "odd \xff\x01 name";

// Rows join odd into their strings while this table is built at program start. Variables of one
// file are initialized in the order they are defined, so odd must stay above it. In an input, each
// line answers one question and the last byte is the closing key: "*.txt\nd\nk" gives the pattern,
// the target folder and the key. There ".h.txt" is not copied, because a pattern matches a leading
// dot only if it starts with one itself.
const std::vector<Case> cases = {
    {"copy one file to a new name", "dupfile.exe", {"a.txt=A"}, "a.txt\nb.txt\nk",
     {"a.txt=A", "b.txt=A"}, "Copied a.txt to b.txt", 0},
    {"copy a pattern into a folder", "dupfile.exe", {"a.txt=A", "b.txt=B", "c.doc=C", ".h.txt=H", "d/"},
     "*.txt\nd\nk", {".h.txt=H", "a.txt=A", "b.txt=B", "c.doc=C", "d/", "d/a.txt=A", "d/b.txt=B"},
     "2 files copied.", 0},
    {"copy with ? matching one byte", "dupfile.exe", {"a1=1", "a22=2", "d/"}, "a?\nd/\nk",
     {"a1=1", "a22=2", "d/", "d/a1=1"}, "Copied a1 to d/a1", 0},
    {"copy names with spaces and odd bytes", "dupfile.exe", {"my file=M"}, "my file\n" + odd + "\nk",
     {"my file=M", odd + "=M"}, "Copied my file to " + odd, 0},
    {"copy asks before replacing: no keeps the file", "dupfile.exe", {"a=new", "b=old"}, "a\nb\nn\nk",
     {"a=new", "b=old"}, "b exists. Replace it (Y/N)? ", 1},
    {"copy asks before replacing: yes replaces it", "dupfile.exe", {"a=new", "b=old"}, "a\nb\ny\nk",
     {"a=new", "b=new"}, "Copied a to b", 0},
    {"copy refuses several files to one file", "dupfile.exe", {"a=1", "b=2"}, "?\nc\nk", {"a=1", "b=2"},
     "c: not a folder", 1},
    {"copy refuses a file onto itself", "dupfile.exe", {"a=1"}, "a\n.\nk", {"a=1"}, "are the same file", 1},
    {"copy of a missing file gives the system's message", "dupfile.exe", {}, "nothing\nx\nk", {},
     "nothing: No such file or directory", 1},
    {"copy skips a folder", "dupfile.exe", {"d/", "e/"}, "d\ne\nk", {"d/", "e/"}, "d: a folder, not copied", 1},
    {"copy without an answer does nothing", "dupfile.exe", {"a=1"}, "\nk", {"a=1"}, "Nothing done.", 1},

    {"kill a pattern after one yes", "zapfile.exe", {"a.bak=1", "b.bak=2", "c.txt=3"}, "*.bak\ny\nk",
     {"c.txt=3"}, "  a.bak\n  b.bak\nDelete 2 files (Y/N)? ", 0},
    {"kill answered no deletes nothing", "zapfile.exe", {"a.bak=1"}, "*.bak\nn\nk", {"a.bak=1"},
     "Nothing deleted.", 1},
    {"kill never deletes a folder", "zapfile.exe", {"x1=1", "x2/"}, "x*\ny\nk", {"x2/"},
     "x2  (a folder: left alone)", 0},
    {"kill of a folder by name refuses", "zapfile.exe", {"d/"}, "d\nk", {"d/"}, "No file to delete.", 1},
    {"kill a name with spaces and odd bytes", "zapfile.exe", {odd + "=1", "keep=2"}, odd + "\nY\nk",
     {"keep=2"}, "Deleted " + odd, 0},
    {"kill of a pattern that matches nothing", "zapfile.exe", {"a=1"}, "*.zip\nk", {"a=1"},
     "no file matches *.zip", 1},

    {"rename a file", "newname.exe", {"a=1"}, "a\nb c\nk", {"b c=1"}, "Renamed a to b c", 0},
    {"rename a folder", "newname.exe", {"d/", "d/f=1"}, "d\ne\nk", {"e/", "e/f=1"}, "Renamed d to e", 0},
    {"rename never replaces", "newname.exe", {"a=1", "b=2"}, "a\nb\nk", {"a=1", "b=2"},
     "b: already exists; nothing renamed", 1},
    {"rename of a missing name", "newname.exe", {}, "a\nb\nk", {}, "a: No such file or directory", 1},

    {"make a folder with odd bytes", "addfold.exe", {}, odd + "\nk", {odd + "/"}, "Made the folder " + odd, 0},
    {"make a folder that exists", "addfold.exe", {"d/"}, "d\nk", {"d/"}, "d: File exists", 1},
    {"make a folder in a missing one", "addfold.exe", {}, "x/y\nk", {}, "x/y: No such file or directory", 1},

    {"remove an empty folder", "rmfold.exe", {"d/", "e/"}, "d\nk", {"e/"}, "Removed the folder d", 0},
    {"remove refuses a folder that is not empty", "rmfold.exe", {"d/", "d/f=1"}, "d\nk", {"d/", "d/f=1"},
     "d: Directory not empty", 1},
    {"remove refuses a file", "rmfold.exe", {"f=1"}, "f\nk", {"f=1"}, "f: Not a directory", 1},

    {"free space names the current directory", "dskroom.exe", {}, "k", {}, "bytes free of", 0},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would show the case as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Utility : public ::testing::TestWithParam<Case> {};

// GoogleTest takes only letters, digits and underscores in a parameter name, and no name twice.
// "copy with ? matching one byte" becomes "copy_with___matching_one_byte", so two case names that
// differ only in punctuation would clash.
std::string case_id(const ::testing::TestParamInfo<Case>& param) {
  std::string id = param.param.name;
  for (char& ch : id)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return id;
}

TEST_P(Utility, DoesWhatItSaysAndEndsOnAKey) {
  const Case& c = GetParam();
  // The same replacement as in case_id(), so the scratch directory carries the name of the test
  // and holds no spaces or slashes.
  std::string id = c.name;
  for (char& ch : id)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  const std::string dir = scratch(id);
  make(dir, c.before);
  Outcome r = run_utility(c.program, dir, c.input);
  EXPECT_EQ(listing(dir), c.after) << r.out;
  EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  // finish() in common.hh writes this line, so finding it shows that the utility reached its
  // regular end, on failures as well.
  EXPECT_NE(r.out.find("Press a key to return to the editor."), std::string::npos) << r.out;
  EXPECT_EQ(r.code, c.code) << r.out;
  // No temporary file of a copy is ever left behind.
  for (const std::string& e : listing(dir)) EXPECT_EQ(e.find(".dupfile-"), std::string::npos) << e;
}

INSTANTIATE_TEST_SUITE_P(Each, Utility, ::testing::ValuesIn(cases), case_id);

// The new directory goes back through the file the editor named; nothing
// goes there when the change fails or nobody asked for it.
TEST(ChangeDirectory, HandsTheNewDirectoryBack) {
  const std::string dir = scratch("change");
  make(dir, {"sub dir \xfe/"});
  // Lies beside the working directory, like the answer file.
  const std::string back = dir + "/../handback";
  std::ofstream(back).close();
  Outcome r = run_utility("gofold.exe", dir, "sub dir \xfe\nk", {{"VELLUX_DIRECTORY_FILE", back}});
  EXPECT_EQ(r.code, 0) << r.out;
  // The path is compared in its canonical form, so the test also holds when the scratch directory
  // is reached through a symbolic link. The file must contain the bare path, without a line end.
  EXPECT_EQ(slurp(back), fs::canonical(dir).string() + "/sub dir \xfe");
  EXPECT_NE(r.out.find("The current directory is now "), std::string::npos) << r.out;

  // Emptied again, so that the path left by the first run can't hide whether the failed change
  // wrote anything.
  std::ofstream(back).close();
  r = run_utility("gofold.exe", dir, "missing\nk", {{"VELLUX_DIRECTORY_FILE", back}});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("missing: No such file or directory"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(back), "");

  // No env is passed, and run_utility() removes the variable, so the utility runs as if started
  // outside the editor. The folder exists, so the failure comes from the missing variable alone.
  r = run_utility("gofold.exe", dir, "sub dir \xfe\nk");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("No editor to hand the directory to"), std::string::npos) << r.out;
}

// The end of the input stands for no answer: every utility ends by itself.
TEST(Utilities, EndOfInputEndsEachOne) {
  for (const char* program : {"dskroom.exe", "dupfile.exe", "zapfile.exe", "newname.exe", "addfold.exe",
                              "rmfold.exe", "gofold.exe"}) {
    const std::string dir = scratch(std::string("eof_") + program);
    // With empty input, ask() returns false at the first question, and the read in finish()
    // returns 0 instead of waiting. The exit code isn't compared, since dskroom.exe asks nothing
    // and can succeed.
    Outcome r = run_utility(program, dir, "");
    EXPECT_NE(r.out.find("Press a key to return to the editor."), std::string::npos) << program << r.out;
    EXPECT_TRUE(listing(dir).empty()) << program;
  }
}

}  // namespace
