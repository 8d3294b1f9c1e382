// The yes/no questions: with nothing unsaved every answer means what it
// always did; while lines are unsaved no single key can drop them. Each
// question is asked by the whole program on the in-memory console and
// files, and what the answer did is read off the files, the end and the
// screen.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/run_program.h"
#include "platform/memory_console.h"
#include "platform/memory_files.h"
#include "state/messages.h"

namespace tarnwick {
namespace {

const std::string kNotes = "one\r\ntwo\r\n";
const std::string kEdited = "ONE\r\ntwo\r\n";
constexpr const char* kCtrlC = MemoryConsole::kInterruptKey;

// The questions, and how each is brought about.
enum class Ask { kQuit, kNewFile, kPager, kChangedOnDisk, kNotReadWhole };

const char* QuestionText(Ask ask) {
  switch (ask) {
    case Ask::kQuit:
    case Ask::kNewFile: return " save current file? y/n > ";
    case Ask::kPager: return " exit from help to save file? y/n > ";
    case Ask::kChangedOnDisk: return " the file has changed since it was read - save anyway? y/n > ";
    case Ask::kNotReadWhole: return kNotReadWholeQuestion;
  }
  return "";
}

const char* Name(Ask ask) {
  switch (ask) {
    case Ask::kQuit: return "Q";
    case Ask::kNewFile: return "NF";
    case Ask::kPager: return "help pager";
    case Ask::kChangedOnDisk: return "changed on disk";
    case Ask::kNotReadWhole: return "not read whole";
  }
  return "";
}

std::string HelpFile() {
  std::ifstream in(TARNWICK_SOURCE_DIR "/help/tarnwick.hlp", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A console that changes a file as another program would when a given line
// is about to be read.
class HookConsole : public MemoryConsole {
 public:
  std::map<std::string, std::function<void()>> actions;
  std::string ReadLine(int maxChars) override {
    if (!lines.empty()) {
      const auto it = actions.find(lines.front());
      if (it != actions.end()) {
        it->second();
        actions.erase(it);
      }
    }
    return MemoryConsole::ReadLine(maxChars);
  }
};

struct Outcome {
  int status = -1;
  std::string output;
  std::string file;  // notes.txt afterwards
  bool recovery = false;
  bool restarted = false;  // NF started a new run
  bool atPrompt = false;   // the command loop went on after the question
};

// Brings the question about (after an edit when unsaved), gives the answers,
// then I, Q and n: I shows whether the command loop went on.
Outcome AskAndAnswer(Ask ask, bool unsaved, const std::vector<std::string>& answers) {
  HookConsole console;
  MemoryFileSystem files;
  // A line of 200 characters is cut in the load: the file is not read whole.
  const std::string longLine = std::string(200, 'x') + "\r\n";
  files.SetFile("notes.txt", ask == Ask::kNotReadWhole ? kNotes + longLine : kNotes);
  files.SetFile("tarnwick.hlp", HelpFile());
  std::vector<std::string> typed;
  if (unsaved) typed.push_back("R 1 /one/ONE/");
  switch (ask) {
    case Ask::kQuit: typed.push_back("Q"); break;
    case Ask::kNewFile: typed.push_back("NF"); break;
    case Ask::kPager: typed.insert(typed.end(), {"H ALL", "q"}); break;
    case Ask::kChangedOnDisk:
      typed.push_back("SAV");
      console.actions["SAV"] = [&files] { files.Touch("notes.txt", "theirs\r\n"); };
      break;
    case Ask::kNotReadWhole: typed.push_back("SAV"); break;
  }
  typed.insert(typed.end(), answers.begin(), answers.end());
  typed.insert(typed.end(), {"I", "Q", "n"});
  console.lines.assign(typed.begin(), typed.end());
  // What the file holds when the question is asked.
  const std::string before = ask == Ask::kChangedOnDisk ? "theirs\r\n" : files.Content("notes.txt");
  Outcome run;
  run.status = RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick");
  run.output = console.output;
  run.file = files.Content("notes.txt");
  if (run.file == before) run.file = "unchanged";
  run.recovery = files.Exists("notes.txt.hup");
  run.restarted = run.output.find("  Input file > ") != std::string::npos;
  run.atPrompt = run.output.find(">I\n file: notes.txt") != std::string::npos;
  return run;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What an answer did. kYes and kNo as the question says; kEnds: the program
// ended at once without saving (Q with nothing unsaved); kDropped: Ctrl-C,
// back at the prompt with the command not done.
enum class Did { kYes, kNo, kEnds, kDropped };

void CheckOutcome(Ask ask, bool unsaved, Did did, const Outcome& run) {
  // The table as a save writes it: a cut line stays cut.
  std::string saved = unsaved ? kEdited : kNotes;
  if (ask == Ask::kNotReadWhole) saved += std::string(160, 'x') + "\r\n";
  switch (did) {
    case Did::kYes:
      EXPECT_EQ(run.file, ask == Ask::kPager ? "unchanged" : saved);
      EXPECT_EQ(run.atPrompt, ask != Ask::kQuit && ask != Ask::kNewFile);
      EXPECT_EQ(run.restarted, ask == Ask::kNewFile);
      break;
    case Did::kNo:
      EXPECT_EQ(run.file, "unchanged");
      // Q and NF go on as the user said; the pager ends without saving;
      // a save question leaves the editing going on.
      EXPECT_EQ(run.atPrompt, ask == Ask::kChangedOnDisk || ask == Ask::kNotReadWhole);
      EXPECT_EQ(run.restarted, ask == Ask::kNewFile);
      if (run.atPrompt) {
        EXPECT_NE(run.output.find(std::string(kFileNotSaved) + "\n"), std::string::npos);
      }
      break;
    case Did::kEnds:
      EXPECT_EQ(run.file, "unchanged");
      EXPECT_FALSE(run.atPrompt);
      EXPECT_FALSE(run.restarted);
      break;
    case Did::kDropped:
      EXPECT_EQ(run.file, "unchanged");
      EXPECT_TRUE(run.atPrompt);
      EXPECT_FALSE(run.restarted);
      EXPECT_EQ(run.output.find(kFileNotSaved), std::string::npos);
      break;
  }
  EXPECT_EQ(run.status, 0);
  // An explicit answer never leaves a recovery file behind.
  EXPECT_FALSE(run.recovery);
}

TEST(Questions, EveryQuestionAndAnswerWithAndWithoutUnsavedLines) {
  struct Case {
    bool unsaved;
    std::string answer;
    bool asksAgain;  // then n is given
    Did quitting;    // at Q's, NF's and the pager's question
    Did ordinary;    // at the questions before a save
  } cases[] = {
      // Unsaved lines: y or n in words, Q only where it asks about quitting.
      {true, "", true, Did::kNo, Did::kNo},
      {true, "x", true, Did::kNo, Did::kNo},
      {true, "yellow", true, Did::kNo, Did::kNo},
      {true, "y", false, Did::kYes, Did::kYes},
      {true, " Yes ", false, Did::kYes, Did::kYes},
      {true, "YES", false, Did::kYes, Did::kYes},
      {true, "n", false, Did::kNo, Did::kNo},
      {true, "No", false, Did::kNo, Did::kNo},
      {true, "Q", false, Did::kNo, Did::kNo},
      {true, "quit", false, Did::kNo, Did::kNo},
      {true, kCtrlC, false, Did::kDropped, Did::kDropped},
      // Nothing unsaved: the first character decides, Q ends at once, and
      // Ctrl-C asks again.
      {false, "", false, Did::kNo, Did::kNo},
      {false, "x", false, Did::kNo, Did::kNo},
      {false, "y", false, Did::kYes, Did::kYes},
      {false, "yellow", false, Did::kYes, Did::kYes},
      {false, "n", false, Did::kNo, Did::kNo},
      {false, "Q", false, Did::kEnds, Did::kEnds},
      {false, kCtrlC, true, Did::kNo, Did::kNo},
  };
  for (const Ask ask : {Ask::kQuit, Ask::kNewFile, Ask::kPager, Ask::kChangedOnDisk, Ask::kNotReadWhole}) {
    for (const Case& c : cases) {
      // Q and NF ask only when lines are unsaved.
      if (!c.unsaved && (ask == Ask::kQuit || ask == Ask::kNewFile)) continue;
      const bool quitting = ask == Ask::kQuit || ask == Ask::kNewFile || ask == Ask::kPager;
      // Q is no answer at a question before a save while lines are unsaved.
      const bool asksAgain = c.asksAgain || (c.unsaved && !quitting && (c.answer == "Q" || c.answer == "quit"));
      SCOPED_TRACE(std::string(Name(ask)) + (c.unsaved ? ", unsaved" : ", nothing unsaved") + ", answer \"" +
                   (c.answer == kCtrlC ? "Ctrl-C" : c.answer) + "\"");
      std::vector<std::string> answers = {c.answer};
      if (asksAgain) answers.push_back("n");
      const Outcome run = AskAndAnswer(ask, c.unsaved, answers);
      const int failuresBefore = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      CheckOutcome(ask, c.unsaved, quitting ? c.quitting : c.ordinary, run);
      if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore) {
        ADD_FAILURE() << run.output;
      }
      // After a dropped Q or NF the Q that follows asks its question again.
      const Did did = quitting ? c.quitting : c.ordinary;
      const bool askedByTheNextQ = did == Did::kDropped && (ask == Ask::kQuit || ask == Ask::kNewFile);
      EXPECT_EQ(Count(run.output, QuestionText(ask)), (asksAgain ? 2 : 1) + (askedByTheNextQ ? 1 : 0)) << run.output;
      const bool please = run.output.find(std::string(kPleaseAnswer) + "\n") != std::string::npos;
      EXPECT_EQ(please, asksAgain && c.unsaved) << run.output;
    }
  }
}

// The question comes again after the line that says why, as often as needed.
TEST(Questions, AsksAgainUntilAnswered) {
  const Outcome run = AskAndAnswer(Ask::kQuit, true, {"", "maybe", "  ", "y"});
  EXPECT_EQ(run.file, kEdited);
  const std::string again = std::string("\n") + kPleaseAnswer + "\n save current file? y/n > ";
  EXPECT_NE(run.output.find(">Q\n save current file? y/n > " + again + "maybe" + again + "  " + again + "y\n"),
            std::string::npos)
      << run.output;
}

// In batch terms: an input that ends while the question is asked again is an
// end of input with unsaved lines, which go to the recovery file.
TEST(Questions, InputEndingAtAQuestionKeepsTheLines) {
  MemoryConsole console;
  MemoryFileSystem files;
  files.SetFile("notes.txt", kNotes);
  console.lines = {"R 1 /one/ONE/", "Q", ""};
  EXPECT_EQ(RunProgram(console, files, {"notes.txt"}, "/bin/tarnwick"), 1);
  EXPECT_EQ(files.Content("notes.txt"), kNotes);
  EXPECT_EQ(files.Content("notes.txt.hup"), kEdited);
}

}  // namespace
}  // namespace tarnwick
