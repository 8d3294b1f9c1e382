// The fuzz target's entry, run in the ordinary build over every seed of the
// fuzz corpus (the session cases and the inputs of past findings): the
// harness and its checks stay in working order without clang, and an input
// that once broke an invariant keeps being tried.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunOne(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

// A broken invariant aborts with its reason on standard error; every seed
// is taken (none is too large for the target).
TEST(FuzzHarness, RunsEverySeedOfTheCorpus) {
  std::vector<fs::path> seeds;
  for (const auto& entry : fs::directory_iterator(fs::path(TARNWICK_SOURCE_DIR) / "fuzz" / "corpus")) {
    if (entry.is_regular_file()) seeds.push_back(entry.path());
  }
  std::sort(seeds.begin(), seeds.end());
  ASSERT_GE(seeds.size(), 90u);
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    EXPECT_EQ(RunOne(ReadFile(seed)), 0);
  }
}

// The input format: file bytes, a separator choosing the character set, the
// typed lines, among them the directives (0x1D) for keys, interrupts, the
// terminal's replies and file faults; a file over the size limit is refused,
// not run.
TEST(FuzzHarness, TakesTheInputFormat) {
  const struct {
    std::string input;
    int result;
  } cases[] = {
      {"", 0},                                                       // nothing typed, no file
      {"Q", 0},                                                      // typed lines alone
      {std::string("one\ntwo\n\x1e") + "R 1 /one/ONE/\nSAV\nQ", 0},  // bytes
      {std::string("\xc3\xa9t\xc3\xa9\n\x1f") + "L\nQ", 0},          // UTF-8
      {"one\ntwo\n\x1eR 2 /two/TWO/", 0},                            // edits kept at the end of the input
      {"one\ntwo\n\x1eSM\nR 1 /one/1/", 0},                          // in subset mode too
      {"one\ntwo\n\x1e\x1d"
       "kK\nLA\nQ",
       0},  // a key stops the listing
      {"one\ntwo\n\x1e\x1d"
       "i\nLA\n\x03\nQ",
       0},  // Ctrl-C during it, at the prompt
      {"one\ntwo\n\x1e\x1d"
       "qL\x1b"
       "[5;1R\nH ALL\n\nQ",
       0},  // a cursor query's reply
      {"one\ntwo\n\x1e\x1d"
       "fw1n\nR 1 /one/1/\nSAV\nQ\nn",
       0},  // a full disk at SAV
      {"one\ntwo\n\x1e\x1d"
       "fr1m\nRES\ny\nQ",
       0},  // memory out reading it again
      {"one\ntwo\n\x1e\x1d"
       "fw1i\nR 1 /one/1/",
       0},                                     // the recovery file fails
      {std::string(4097, 'x') + "\x1eQ", -1},  // too large a file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    EXPECT_EQ(RunOne(c.input), c.result);
  }
}

}  // namespace
