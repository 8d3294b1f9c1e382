// The mapped-run property: a random editing session on ASCII text in a
// single-byte locale, and the same session with the letters of the file and
// of the typed texts mapped one-to-one to Cyrillic, Deseret, CJK or emoji
// letters, or to bytes that are no UTF-8, run in UTF-8, show and save the
// same under the map (see tests/mapped_run.h). Any parser or operation that
// reads, compares or cuts a byte of a wider character breaks it.
//
// The ordinary run takes a fixed set of seeds (fewer under the sanitizers).
// Whoever changes a parser or an operation runs many more, from any start:
//
//   TARNWICK_MAPPED_RUNS=100000 TARNWICK_MAPPED_SEED=0 build/tarnwick_tests --gtest_filter='MappedRun.*'
//
// A failing seed is reported with its map, file and typed lines; it runs
// alone with TARNWICK_MAPPED_RUNS=1 TARNWICK_MAPPED_SEED=<seed>.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/mapped_run.h"

namespace tarnwick {
namespace {

using namespace mapped;

#if defined(__SANITIZE_ADDRESS__)
constexpr long kDefaultRuns = 1000;
#else
constexpr long kDefaultRuns = 2000;
#endif

long FromEnvironment(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

// The mask classes of the mapped letters come from the C library: the runs
// take the C.UTF-8 locale's classes, and the locale is put back afterwards.
class Utf8Classes {
 public:
  Utf8Classes() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current != nullptr ? current : "C";
    ok_ = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
  }
  ~Utf8Classes() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST(MappedRun, TheUtf8RunIsTheByteRunUnderTheMap) {
  Utf8Classes classes;
  if (!classes.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  const long runs = FromEnvironment("TARNWICK_MAPPED_RUNS", kDefaultRuns);
  const long first = FromEnvironment("TARNWICK_MAPPED_SEED", 0);
  int failures = 0;
  for (long seed = first; seed < first + runs && failures < 5; ++seed) {
    const MappedRun run = RunMaker(static_cast<uint64_t>(seed)).Make();
    const std::string diff = CheckRun(run);
    if (diff.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << "\n" << Describe(run) << diff;
  }
}

}  // namespace
}  // namespace tarnwick
