// Files on disk for the tests that run the real program or its file seam
// against the real file system: reading a file whole, writing one, and a
// scratch directory of the test's own that goes away after it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarnwick::test {

namespace fs = std::filesystem;

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// An empty directory named after the process and the running test, so that
// tests run in parallel never share one.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& kind) {
    path_ = fs::temp_directory_path() / ("tarnwick-" + kind + "-" + std::to_string(getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() { fs::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  // Writes name in the directory; gives its path.
  std::string Write(const std::string& name, const std::string& content) const {
    WriteFile(path_ / name, content);
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

}  // namespace tarnwick::test
