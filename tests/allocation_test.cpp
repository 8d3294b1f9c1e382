// Memory running out: before the first prompt, whichever allocation fails,
// the program ends with " not enough memory to start" and status 1 (never
// an abort); while the history records a change, the history goes with a
// word and the change stays. Allocations are made to fail by the global
// operator new of this test program, which does nothing unusual until a
// test arms its countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "editor/dispatcher.h"
#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "state/messages.h"
#include "tests/test_support.h"

namespace {

// 0: off. n > 0: the nth allocation from the arming fails (and every one
// after it too when failFromThenOn is set).
long gCountdown = 0;
bool gFailFromThenOn = false;
bool gFailing = false;
long gCounted = 0;  // allocations since the arming

void* Allocate(std::size_t size) {
  if (gCountdown > 0 || gFailing) {
    ++gCounted;
    if (gFailing) throw std::bad_alloc();
    if (--gCountdown == 0) {
      gFailing = gFailFromThenOn;
      throw std::bad_alloc();
    }
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// Arms the countdown for its lifetime.
class FailingAllocation {
 public:
  FailingAllocation(long nth, bool fromThenOn) {
    gCounted = 0;
    gFailFromThenOn = fromThenOn;
    gFailing = false;
    gCountdown = nth;
  }
  ~FailingAllocation() { Disarm(); }
  static void Disarm() {
    gCountdown = 0;
    gFailing = false;
  }
};

}  // namespace

// Every form that pairs with the plain delete is replaced, so that what one
// allocates the other frees (the sanitizers check that they match).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace tarnwick {
namespace {

// The first command prompt puts the countdown out of action, so that a
// count of the allocations up to it can be taken.
class CountingConsole : public MemoryConsole {
 public:
  long countAtPrompt = -1;
  std::string ReadCommandLine(std::string_view prompt, int maxChars) override {
    if (countAtPrompt < 0) countAtPrompt = gCounted;
    FailingAllocation::Disarm();
    return MemoryConsole::ReadCommandLine(prompt, maxChars);
  }
};

std::string NumberedLines(int n) {
  std::string content;
  for (int i = 1; i <= n; ++i) content += "line " + std::to_string(i) + "\r\n";
  return content;
}

struct Start {
  int status = -1;
  std::string output;
  long countAtPrompt = -1;
};

// A start through the whole dialogue: a one-letter name, a missing file, a
// name without extension, and a file with a cut line and a recovery file
// beside it; or a new file made. Q at the first prompt.
Start StartWith(long nth, bool fromThenOn, const std::vector<std::string>& parameters) {
  CountingConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", NumberedLines(300) + std::string(200, 'x') + "\r\n");
  files.SetFile("notes.txt.hup", "earlier\r\n");  // named at the start
  if (parameters.empty()) {
    console.lines = {"x", "n", "missing.txt", "n", "notes", "Q"};
  } else {
    console.lines = {"y", "Q", "n"};
  }
  Start start;
  {
    const FailingAllocation failing(nth, fromThenOn);
    start.status = RunProgram(console, files, parameters, "/bin/tarnwick");
  }
  start.output = console.output;
  start.countAtPrompt = console.countAtPrompt;
  return start;
}

TEST(MemoryAtStart, EveryFailingAllocationBeforeThePromptEndsWithAWordAndStatusOne) {
  for (const std::vector<std::string>& parameters : {std::vector<std::string>{}, std::vector<std::string>{"new.txt"}}) {
    SCOPED_TRACE(parameters.empty() ? "notes" : "a new file");
    // How many allocations come before the first prompt.
    const Start counted = StartWith(1L << 40, false, parameters);
    ASSERT_EQ(counted.status, 0) << counted.output;
    ASSERT_GE(counted.countAtPrompt, 25);
    // Every allocation before the prompt, and at least the first 50 (those
    // beyond the prompt end as a command running out does).
    for (long nth = 1; nth <= std::max(50L, counted.countAtPrompt); ++nth) {
      for (const bool fromThenOn : {false, true}) {
        SCOPED_TRACE("allocation " + std::to_string(nth) + (fromThenOn ? " and every one after it" : ""));
        const Start start = StartWith(nth, fromThenOn, parameters);
        if (nth > counted.countAtPrompt) {
          EXPECT_GE(start.countAtPrompt, 0);
          EXPECT_TRUE(start.status == 0 || start.status == 1) << start.status;
          continue;
        }
        EXPECT_EQ(start.status, 1);
        EXPECT_LT(start.countAtPrompt, 0) << "the prompt came";
        // When memory comes back at once, the message gets through.
        if (!fromThenOn) {
          EXPECT_TRUE(start.output.ends_with(std::string(kNoMemoryToStart) + "\n")) << start.output;
        }
      }
    }
  }
}

// Memory running out while the history records a change: the change stays,
// the history is cleared with a word, and the editing goes on. Every
// allocation of a command is made to fail in turn; each ends in one of the
// three ways a command may end.
TEST(MemoryInCommands, TheHistoryGoesWithAWordAndTheChangeStays) {
  int historyCleared = 0;
  for (long nth = 1; nth <= 400; ++nth) {
    SCOPED_TRACE("allocation " + std::to_string(nth));
    test::Editor editor;
    test::Fill(editor.state, 40);
    Dispatch(editor.state, "R 1-* /line/LINE/");  // the history is taken and has one change
    editor.console.output.clear();
    {
      const FailingAllocation failing(nth, false);
      Dispatch(editor.state, "R 1-20 /LINE/Row/");
    }
    const std::string& out = editor.console.output;
    const bool cleared = out.find(kHistoryCleared) != std::string::npos;
    const bool notCompleted = out.find(" not enough memory - command not completed") != std::string::npos;
    EXPECT_FALSE(cleared && notCompleted) << out;
    if (!cleared && !notCompleted) {
      // Done in full, the history with it: the change can be taken back.
      EXPECT_EQ(editor.state.lines.Line(20).text.Str(), "Row 20");
      editor.console.output.clear();
      Dispatch(editor.state, "U");
      EXPECT_EQ(editor.state.lines.Line(20).text.Str(), "LINE 20") << editor.console.output;
      break;  // every allocation of the command was tried
    }
    if (cleared) {
      ++historyCleared;
      EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "Row 1");
      EXPECT_EQ(editor.state.lines.Line(20).text.Str(), "Row 20");
      EXPECT_EQ(editor.state.lines.Line(21).text.Str(), "LINE 21");
      EXPECT_TRUE(editor.state.command.modified);
      editor.console.output.clear();
      Dispatch(editor.state, "U");
      EXPECT_EQ(editor.console.output, std::string(kNothingToUndo) + "\n");
      EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "Row 1");
      // The history starts again with the next change.
      Dispatch(editor.state, "R 2 /Row/Line/");
      editor.console.output.clear();
      Dispatch(editor.state, "U");
      EXPECT_EQ(editor.state.lines.Line(2).text.Str(), "Row 2") << editor.console.output;
    }
  }
  EXPECT_GT(historyCleared, 0);
}

}  // namespace
}  // namespace tarnwick
