// A scratch folder that another user can reach: a private mkdtemp under the
// system's temporary folder, so that a checkout below a 0700 home does not
// hide it. Opened to others for the one test that makes it, and removed with
// everything in it when that test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vellux::test {

class SharedScratch {
 public:
  SharedScratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info == nullptr ? "test" : std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    std::string pattern = (std::filesystem::temp_directory_path() / ("vellux-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    path_ = pattern + "/";
    // Readable and searchable by the other user, writable by its owner only.
    if (chmod(pattern.c_str(), 0755) != 0) throw std::runtime_error("chmod " + pattern + ": " + std::strerror(errno));
  }
  ~SharedScratch() {
    // A folder the test locked (mode 0) is opened again so that its contents go too.
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
  }
  SharedScratch(const SharedScratch&) = delete;
  SharedScratch& operator=(const SharedScratch&) = delete;

  // The folder, ending with "/".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vellux::test
