// Session cases: each folder below tests/sessions holds one run of the real
// program in batch mode.
//   cmd      the typed lines (standard input)
//   args     optional: the program parameters, one per line
//   in/      optional: files placed in the scratch directory before the run
//   out      the expected standard output (the transcript) from the first line
//            that begins with the prompt ">", exactly
//   banner   optional marker: out holds the whole transcript, start-up texts
//            included (for the cases about start-up, and for scripts run with
//            -s, which write no prompt)
//   err      optional: the expected standard error, exactly
//   status   optional: the expected exit status (default 0)
//   expect/  optional: files that must exist afterwards with exactly this content
//   setup    optional: one step a line before the run: "fifo NAME" makes a
//            FIFO, "chmod MODE NAME" sets permission bits (octal), "fsize N"
//            limits the size of files the program writes, "nonroot" skips the
//            case when running as root (who may write any file)
//   locale   optional: the locale the program runs in (LC_ALL; default C)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch_files.h"

namespace fs = std::filesystem;

namespace {

using tarnwick::test::ReadFile;

std::vector<fs::path> FindCases() {
  std::vector<fs::path> cases;
  const fs::path root = fs::path(TARNWICK_SOURCE_DIR) / "tests" / "sessions";
  if (!fs::exists(root)) return cases;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().filename() == "cmd") cases.push_back(entry.path().parent_path());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

struct RunResult {
  std::string out, err;
  int status = -1;
};

// Runs the program in dir with the parameters and the typed lines on stdin,
// in the given locale.
RunResult RunProgram(const fs::path& dir, const std::vector<std::string>& args, const fs::path& input,
                     long long fileSizeLimit, const std::string& locale) {
  const fs::path outPath = dir / ".stdout", errPath = dir / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    FILE* in = freopen(input.c_str(), "rb", stdin);
    FILE* out = freopen(outPath.c_str(), "wb", stdout);
    FILE* err = freopen(errPath.c_str(), "wb", stderr);
    if (!in || !out || !err) _exit(127);
    if (setenv("LC_ALL", locale.c_str(), 1) != 0) _exit(127);
    std::vector<char*> argv;
    std::string program = TARNWICK_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  int raw = 0;
  waitpid(pid, &raw, 0);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return result;
}

// The transcript from the first line that begins with the prompt on; empty
// when no prompt was written. The start-up texts before it are checked only
// by the cases about start-up, so that one wording there touches few cases.
std::string FromFirstPrompt(const std::string& out) {
  if (!out.empty() && out[0] == '>') return out;
  const std::size_t at = out.find("\n>");
  return at == std::string::npos ? std::string() : out.substr(at + 1);
}

class Session : public testing::TestWithParam<fs::path> {};

TEST_P(Session, TranscriptAndFiles) {
  const fs::path source = GetParam();
  const fs::path scratch =
      fs::temp_directory_path() / ("tarnwick-session-" + std::to_string(getpid()) + "-" + source.filename().string());
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  if (fs::exists(source / "in")) fs::copy(source / "in", scratch, fs::copy_options::recursive);

  long long fileSizeLimit = -1;
  if (fs::exists(source / "setup")) {
    std::istringstream steps(ReadFile(source / "setup"));
    for (std::string line; std::getline(steps, line);) {
      std::istringstream words(line);
      std::string step, a, b;
      words >> step >> a >> b;
      if (step == "nonroot" && geteuid() == 0) GTEST_SKIP() << "running as root";
      if (step == "fifo") {
        ASSERT_EQ(mkfifo((scratch / a).c_str(), 0600), 0);
      }
      if (step == "chmod") {
        ASSERT_EQ(chmod((scratch / b).c_str(), static_cast<mode_t>(std::stoi(a, nullptr, 8))), 0);
      }
      if (step == "fsize") fileSizeLimit = std::stoll(a);
    }
  }
  std::vector<std::string> args;
  if (fs::exists(source / "args")) {
    std::istringstream lines(ReadFile(source / "args"));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
  }
  std::string locale = "C";
  if (fs::exists(source / "locale")) {
    std::istringstream words(ReadFile(source / "locale"));
    words >> locale;
  }
  const RunResult result = RunProgram(scratch, args, source / "cmd", fileSizeLimit, locale);

  const bool wholeTranscript = fs::exists(source / "banner");
  EXPECT_EQ(wholeTranscript ? result.out : FromFirstPrompt(result.out), ReadFile(source / "out"))
      << "transcript of " << source;
  if (fs::exists(source / "err")) {
    EXPECT_EQ(result.err, ReadFile(source / "err")) << "stderr of " << source;
  }
  const int expected = fs::exists(source / "status") ? std::stoi(ReadFile(source / "status")) : 0;
  EXPECT_EQ(result.status, expected) << "exit status of " << source << "\nstderr: " << result.err;
  if (fs::exists(source / "expect")) {
    for (const auto& entry : fs::recursive_directory_iterator(source / "expect")) {
      if (!entry.is_regular_file()) continue;
      const fs::path produced = scratch / fs::relative(entry.path(), source / "expect");
      ASSERT_TRUE(fs::exists(produced)) << produced << " missing";
      EXPECT_EQ(ReadFile(produced), ReadFile(entry.path())) << "content of " << produced;
    }
  }
  if (!HasFailure()) fs::remove_all(scratch);
}

std::string CaseName(const testing::TestParamInfo<fs::path>& info) {
  const fs::path root = fs::path(TARNWICK_SOURCE_DIR) / "tests" / "sessions";
  std::string name = fs::relative(info.param, root).string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Session, testing::ValuesIn(FindCases()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Session);

}  // namespace
