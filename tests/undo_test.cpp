// U and REDO: every kind of change taken back and put back exactly, random
// sessions, the modified flag, subset mode, the messages and the bound; the
// history's shadow kept equal to the table, its store's memory policy, and
// the shared ends of changed texts against their reference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "editor/dispatcher.h"
#include "editor/startup.h"
#include "platform/files.h"
#include "platform/memory_console.h"
#include "state/state.h"
#include "tests/test_support.h"

namespace fs = std::filesystem;

namespace tarnwick {
namespace {

const std::vector<std::string> kFile = {
    "apple 12 red",  "pear 7\tgreen",  "plum 30 blue",  "apple 12 red",   "cherry 5 dark", "fig 8\tpurple",
    "kiwi 44 brown", "lime 3   green", "date 19 brown", "melon 2 yellow", "Total 100",     "grape 61 violet",
};

// A file of the given lines in a scratch directory of its own.
class ScratchFile {
 public:
  explicit ScratchFile(const std::vector<std::string>& lines) {
    dir_ = fs::temp_directory_path() / ("tarnwick-undo-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream out(Path(), std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  ~ScratchFile() { fs::remove_all(dir_); }
  std::string Path() const { return (dir_ / "f.txt").string(); }

 private:
  fs::path dir_;
};

// An editor with the file loaded as start-up loads it, with a fixed random seed.
struct EditorOnFile : test::Editor {
  explicit EditorOnFile(const std::string& path) : test::Editor(SystemFiles()) {
    state.random.seed(7);
    Load(path);
  }
};

// Everything of the lines that a change can alter, and where the user stands.
struct Snapshot {
  std::vector<std::string> texts;
  std::vector<int> datasets;
  std::vector<int> numbers;
  int currentLine;
  int currentDataset;
  bool subsetMode;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const EditorState& state) {
  Snapshot s{test::Texts(state),        test::Datasets(state),        {},
             state.command.currentLine, state.command.currentDataset, state.subsetMode};
  for (int i = 1; i <= state.LineCount(); ++i) s.numbers.push_back(state.lines.Line(i).lineNumber);
  return s;
}

std::string Show(const Snapshot& s) {
  std::string out = "line " + std::to_string(s.currentLine) + " dataset " + std::to_string(s.currentDataset) +
                    (s.subsetMode ? " subset" : "") + "\n";
  for (std::size_t k = 0; k < s.texts.size(); ++k) {
    out += std::to_string(s.numbers[k]) + " " + std::to_string(s.datasets[k]) + " [" + s.texts[k] + "]\n";
  }
  return out;
}

// Dispatches a command and checks that the history's shadow holds the table.
void DispatchChecked(EditorState& state, const std::string& command) {
  Dispatch(state, command);
  const std::string mismatch = ShadowMismatch(state);
  ASSERT_TRUE(mismatch.empty()) << "after " << command << ": " << mismatch;
}

// U back through every version to the first, then REDO forward to the last,
// each version compared whole.
void GoBackAndForth(EditorState& state, const std::vector<Snapshot>& versions) {
  for (std::size_t k = versions.size() - 1; k > 0; --k) {
    DispatchChecked(state, "U");
    ASSERT_EQ(Show(Take(state)), Show(versions[k - 1])) << "undo to version " << k - 1;
  }
  for (std::size_t k = 1; k < versions.size(); ++k) {
    DispatchChecked(state, "REDO");
    ASSERT_EQ(Show(Take(state)), Show(versions[k])) << "redo to version " << k;
  }
}

TEST(Undo, EveryKindOfChangeComesBackAndGoesAgain) {
  struct Case {
    std::vector<std::string> commands;
    int undos;
    int redos;
    std::vector<std::string> same;  // the shorter session whose lines must result
  } cases[] = {
      {{"R 1-* /e/E/"}, 1, 0, {}},
      {{"R 1-* /e/E/"}, 1, 1, {"R 1-* /e/E/"}},
      {{"RA /e/EE/"}, 1, 0, {}},
      {{"RT 1-* 4"}, 1, 0, {}},
      {{"IT 1-* 2"}, 1, 0, {}},
      {{"O 1     /XYZ/"}, 1, 0, {}},
      {{"II  /XY/ 4"}, 1, 0, {}},
      {{"5 hello"}, 1, 0, {}},
      {{"A 1 /*     /"}, 1, 0, {}},
      {{"C 1-3 1-5 20"}, 1, 0, {}},
      {{"ML 2-5 /a/ 1"}, 1, 0, {}},
      {{"MT 1 1,22/11/33,"}, 1, 0, {}},
      {{"PP 1-* /12/NN/red/"}, 1, 0, {}},
      {{"IP 1-* /12/NN/red/ 1"}, 1, 0, {}},
      {{"CP 1-* /12/NN/red/ -1"}, 1, 0, {}},
      {{"D /apple/"}, 1, 0, {}},
      {{"D 1"}, 1, 1, {"D 1"}},
      {{"D 3-5", "D 1"}, 2, 1, {"D 3-5"}},
      {{"NL 3 2"}, 1, 0, {}},
      {{"NL 12 3", "NL 1 -2"}, 2, 0, {}},
      {{"SD"}, 1, 0, {}},
      {{"SD 6 2 D"}, 1, 1, {"SD 6 2 D"}},
      {{"SDX 1 5"}, 1, 0, {}},
      {{"EC ENC", "ENC 1-4"}, 1, 0, {"EC ENC"}},
      {{"EC ENC", "EC DEC", "ENC 1-4", "DEC 1-4"}, 1, 0, {"EC ENC", "EC DEC", "ENC 1-4"}},
      {{"LX /e/"}, 1, 0, {}},
      {{"S", "LX /e/", "R /a/A/"}, 2, 0, {"S"}},
      {{"LPX /12/NN/"}, 1, 0, {}},
      {{"LSX 3"}, 1, 0, {}},
      {{"LX /e/", "DX"}, 1, 0, {"LX /e/"}},
      {{"LX /e/", "PX"}, 1, 0, {"LX /e/"}},
      {{"LX /e/", "PX"}, 2, 2, {"LX /e/", "PX"}},
      {{"R /a/A/", "RES"}, 1, 0, {"R /a/A/"}},
      {{"R /a/A/", "RES"}, 2, 2, {"R /a/A/", "RES"}},
      // Listing moves the current line; U brings back the one before the change.
      {{"LF 5", "D 1", "LF 2"}, 1, 0, {"LF 5"}},
      {{"LX /e/", "X", "R /a/A/"}, 1, 0, {"LX /e/", "X"}},
      // In subset mode the subset's own changes.
      {{"SM", "R 1 /a/A/", "R 2 /e/E/"}, 1, 0, {"SM", "R 1 /a/A/"}},
      {{"SM", "R 1 /a/A/", "SD"}, 2, 1, {"SM", "R 1 /a/A/"}},
      // SME is one change of the full table; SMA is none.
      {{"LX /e/", "SM", "R 1 /a/A/", "D 2", "SD", "SME"}, 1, 0, {"LX /e/"}},
      {{"LX /e/", "SM", "R 1 /a/A/", "SME"}, 1, 1, {"LX /e/", "SM", "R 1 /a/A/", "SME"}},
      {{"R 1 /a/A/", "SM", "R 1 /e/E/", "SMA"}, 1, 0, {}},
      // Commands that change nothing are no changes.
      {{"R 1 /a/A/", "L", "I", "W 3", "R /nothing/x/", "E", "U 3"}, 1, 0, {"W 3", "E"}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& command : c.commands) trace += command + "; ";
    SCOPED_TRACE(trace + "U x" + std::to_string(c.undos) + ", REDO x" + std::to_string(c.redos));
    ScratchFile file(kFile);
    EditorOnFile full(file.Path());
    full.Run(c.commands);
    full.Repeat("U", c.undos);
    full.Repeat("REDO", c.redos);
    EditorOnFile shorter(file.Path());
    shorter.Run(c.same);
    EXPECT_EQ(Show(Take(full.state)), Show(Take(shorter.state)));
    EXPECT_TRUE(test::Settled(full.state));
  }
}

// Random sessions of changes: U until nothing is left gives back the loaded
// lines byte for byte, and as many REDO the final lines.
TEST(Undo, RandomSessionsGoBackToTheFileAndForwardToTheEnd) {
  std::mt19937 random(2024);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> words = {"a", "e", "12", " ", "apple", "x", "\t", ""};
  auto lines = [](const Snapshot& s) { return Show(s).substr(Show(s).find('\n')); };  // without the cursor
  for (int session = 0; session < 40; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    ScratchFile file(kFile);
    EditorOnFile editor(file.Path());
    editor.Run({"EC ENC", "EC DEC"});
    const Snapshot loaded = Take(editor.state);
    std::string log;
    for (int step = 0; step < 30; ++step) {
      const int count = editor.state.LineCount();
      const std::string n = std::to_string(1 + pick(count > 0 ? count : 1));
      const std::string w1 = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      const std::string w2 = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      // clang-format off
      const std::string commands[] = {
          "R " + n + " /" + w1 + "/" + w2 + "/", "RA /" + w1 + "/" + w2 + "/", "D " + n, "NL " + n + " 2",
          "SD " + std::to_string(1 + pick(8)) + " 3", "SDX 1 4", "LX /" + w1 + "/", "DX", "PX", "X",
          "ENC " + n, "DEC " + n, "O " + n + "     /" + w1 + "Q/", "C 1-3 " + n + " 9", "LF " + n, "RT", "IT 1-* 2",
          "LSX 2", "SM", "SME", "SMA"};
      // clang-format on
      const std::string command = commands[pick(static_cast<int>(std::size(commands)))];
      Dispatch(editor.state, command);
      log += command + "; ";
    }
    if (editor.state.subsetMode) {
      editor.Run({"SMA"});
      log += "SMA";
    }
    SCOPED_TRACE(log);
    const Snapshot final = Take(editor.state);
    int undone = 0;
    for (;; ++undone) {
      if (editor.Said({"U"}) == " nothing to undo\n") break;
      ASSERT_LE(undone, 30);
    }
    EXPECT_EQ(lines(Take(editor.state)), lines(loaded));
    EXPECT_FALSE(editor.state.command.modified);
    editor.Repeat("REDO", undone);
    EXPECT_EQ(lines(Take(editor.state)), lines(final));
    EXPECT_EQ(editor.Said({"REDO"}), " nothing to redo\n");
  }
}

TEST(Undo, ModifiedFollowsTheSavedLines) {
  ScratchFile file(kFile);
  EditorOnFile editor(file.Path());
  bool& modified = editor.state.command.modified;
  editor.Run({"R 1 /apple/pear/"});
  EXPECT_TRUE(modified);
  editor.Run({"SAV"});
  EXPECT_FALSE(modified);
  editor.Run({"U"});  // before the save
  EXPECT_TRUE(modified);
  editor.Run({"REDO"});  // the saved lines again
  EXPECT_FALSE(modified);
  editor.Run({"R 2 /pear/fig/"});
  EXPECT_TRUE(modified);
  editor.Run({"U"});
  EXPECT_FALSE(modified);
  editor.Run({"U", "U"});  // back to the loaded lines, which are no longer the saved ones
  EXPECT_TRUE(modified);
  // A reload is what was last loaded.
  editor.Run({"RES"});
  EXPECT_FALSE(modified);
  EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "pear 12 red");
  editor.Run({"U"});
  EXPECT_TRUE(modified);
  EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "apple 12 red");
  editor.Run({"REDO"});
  EXPECT_FALSE(modified);
  // The save writes the lines as they are; SAV itself is no change to take back.
  EditorOnFile trimmed(file.Path());
  trimmed.Run({"R 3 /blue/blue   /", "SAV"});
  EXPECT_EQ(trimmed.Said({"U"}), " undone: R 3 /blue/blue /\n");
}

// The history looks at the lines only from the first command that may
// change them: what listings, settings and a save leave is where it starts.
TEST(Undo, StartsAtTheFirstCommandThatMayChangeLines) {
  ScratchFile file({"apple 12 red   ", "pear 7", "plum 30"});
  EditorOnFile editor(file.Path());
  const bool& modified = editor.state.command.modified;
  EXPECT_EQ(editor.Said({"U"}), " nothing to undo\n");
  editor.Run({"E", "L", "LA", "LP /A12/ANN/", "I", "S", "G", "K", "EC ENC", "DC ENC", "SAV"});
  EXPECT_FALSE(modified);
  EXPECT_EQ(editor.Said({"U"}), " nothing to undo\n");
  editor.Run({"R 1 /apple/plum/", "LX /pear/"});
  EXPECT_TRUE(modified);
  EXPECT_EQ(editor.Said({"U", "U"}), " undone: LX /pear/\n undone: R 1 /apple/plum/\n");
  // Back at the saved lines, their trailing blanks gone with the save.
  EXPECT_FALSE(modified);
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"apple 12 red", "pear 7", "plum 30"}));
  EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(editor.Said({"U"}), " nothing to undo\n");
  EXPECT_EQ(editor.Said({"REDO", "REDO"}), " redone: R 1 /apple/plum/\n redone: LX /pear/\n");
  EXPECT_TRUE(modified);
}

// Changes of most lines that make them longer or shorter: the shadow is
// then made afresh rather than grown, and every version still comes back.
TEST(Undo, ChangesOfMostLinesComeBackWhetherTheyGrowOrShrink) {
  ScratchFile file(kFile);
  EditorOnFile editor(file.Path());
  editor.Run({"E"});
  std::vector<Snapshot> versions = {Take(editor.state)};
  for (const char* c : {"RA /e/eee/", "RA /eee/e/", "RA / /    /", "R 1-3 /a/x/", "RA /    / /", "RA /e//"}) {
    editor.Run({c});
    versions.push_back(Take(editor.state));
  }
  for (std::size_t k = versions.size() - 1; k > 0; --k) {
    editor.Run({"U"});
    ASSERT_EQ(Take(editor.state), versions[k - 1]) << Show(Take(editor.state));
  }
  for (std::size_t k = 1; k < versions.size(); ++k) {
    editor.Run({"REDO"});
    ASSERT_EQ(Take(editor.state), versions[k]) << Show(Take(editor.state));
  }
}

// The lines and words random sessions are made of: one-, two- and
// four-byte characters, tabs, blanks, an empty line and an empty word.
const std::vector<std::string> kSessionTexts = {"apple 12 red",
                                                "gr\xc3\xbc\xc3\x9f"
                                                "e 7\tblau",
                                                "\xd0\xbc\xd0\xb8\xd1\x80 30 x",
                                                "fig  8   e ",
                                                "\xf0\x9f\x8d\x8e pear e",
                                                "",
                                                "  e",
                                                "kiwi 44 brown e e e"};
const std::vector<std::string> kSessionWords = {"e", "ee", "\xc3\xbc", "\xd0\xb8", "\xf0\x9f\x8d\x8e", " ", "x", ""};

// Changes of all or most lines move most kept texts or write the shadow
// afresh; changes of a few write those few in place. Random sessions of both, on one-, two- and four-byte texts whose lengths
// come and go, give back every version on the way, back and forth.
TEST(Undo, EveryVersionComesBackAfterChangesOfMostLinesAndOfFew) {
  std::mt19937 random(77);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string>& texts = kSessionTexts;
  const std::vector<std::string>& words = kSessionWords;
  for (int session = 0; session < 20; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    std::vector<std::string> lines;
    for (int k = 0; k < 60; ++k) lines.push_back(texts[static_cast<std::size_t>(pick(static_cast<int>(texts.size())))]);
    ScratchFile file(lines);
    test::Utf8Editor editor(SystemFiles());
    ASSERT_TRUE(editor.Load(file.Path()));
    Dispatch(editor.state, "E");
    std::vector<Snapshot> versions = {Take(editor.state)};
    std::string log;
    for (int step = 0; step < 25; ++step) {
      const std::string w1 = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      const std::string w2 = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      const std::string n = std::to_string(1 + pick(editor.state.LineCount() > 0 ? editor.state.LineCount() : 1));
      const std::string commands[] = {"RA /" + w1 + "/" + w2 + "/",
                                      "RA /e/" + w2 + "/",
                                      "R 1-* /" + w1 + "/" + w2 + "/",
                                      "R " + n + " /" + w1 + "/" + w2 + "/",
                                      "RT",
                                      "IT 1-* 2",
                                      "O 1-*     /" + w2 + "/",
                                      "PP 1-* /?"
                                      "?/ /",
                                      "IP 1-* /?"
                                      "?/ /",
                                      "D " + n,
                                      "NL " + n + " 1",
                                      "SD 2 3"};
      const std::string command = commands[pick(static_cast<int>(std::size(commands)))];
      const std::size_t changes = editor.state.history.track.undo.size();
      Dispatch(editor.state, command);
      log += command + "; ";
      // A command that changed nothing may still move the current line.
      if (editor.state.history.track.undo.size() == changes) versions.pop_back();
      versions.push_back(Take(editor.state));
    }
    SCOPED_TRACE(log);
    GoBackAndForth(editor.state, versions);
  }
}

TEST(Undo, Messages) {
  ScratchFile file(kFile);
  EditorOnFile editor(file.Path());
  EXPECT_EQ(editor.Said({"U", "REDO", "UNDO", "redo"}),
            " nothing to undo\n nothing to redo\n nothing to undo\n nothing to redo\n");
  editor.Run({"E"});
  EXPECT_EQ(editor.Said({"  r   1  /apple/pear/ ", "undo", "Redo", "und"}),
            " undone: r 1 /apple/pear/\n redone: r 1 /apple/pear/\n undone: r 1 /apple/pear/\n");
  // Arguments are refused; DC and EC take the commands like any other.
  EXPECT_EQ(editor.Said({"U 1", "REDO x"}),
            " invalid command\n   U takes no arguments\n invalid command\n   REDO takes no arguments\n");
  EXPECT_EQ(editor.Said({"DC U", "U", "REDO", "EC U", "U"}),
            " invalid command\n   disabled (see H DC)\n redone: r 1 /apple/pear/\n undone: r 1 /apple/pear/\n");
  // Subset mode: U does not reach back past its entry.
  EXPECT_EQ(editor.Said({"R 2 /pear/fig/", "SM", "U", "R 1 /apple/plum/", "U", "U", "REDO", "SME", "U", "U"}),
            " entering subset mode\n nothing to undo\n undone: R 1 /apple/plum/\n nothing to undo\n"
            " redone: R 1 /apple/plum/\n exiting subset mode\n undone: SME\n undone: R 2 /pear/fig/\n");
  EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "apple 12 red");
}

TEST(Undo, KeepsTheLastChangesWithinTheBound) {
  test::Editor editor;
  test::Fill(editor.state, 3);
  for (int k = 1; k <= 205; ++k) Dispatch(editor.state, "1 text " + std::to_string(k));
  int undone = 0;
  for (;;) {
    if (editor.Said({"U"}) == " nothing to undo\n") break;
    ++undone;
  }
  EXPECT_EQ(undone, UndoHistory::kKeptChanges);
  EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "text 5");

  // Fewer when the changes grow large: here room for two changes of every line.
  test::Editor big;
  test::Fill(big.state, 1000);
  Dispatch(big.state, "RA /line/LINE/");
  const std::size_t one = big.state.history.track.bytes;
  big.state.history.keptBytes = one * 5 / 2;
  Dispatch(big.state, "RA /LINE/line/");
  Dispatch(big.state, "RA /line/Line/");
  Dispatch(big.state, "RA /Line/LINE/");
  EXPECT_EQ(big.state.history.track.undo.size(), 2u);
  EXPECT_LE(big.state.history.track.bytes, big.state.history.keptBytes);
  Dispatch(big.state, "U");
  Dispatch(big.state, "U");
  EXPECT_EQ(big.Said({"U"}), " nothing to undo\n");
  EXPECT_EQ(big.state.lines.Line(7).text.Str(), "line 7");  // as the second change left it
}

// Where a change's log lies, and whether it is large enough to be taken over.
struct ChangeLogRoom {
  ChangeLogRoom() = default;
  explicit ChangeLogRoom(const std::vector<char, LargeAllocator<char>>& log)
      : data(log.data()), large(log.capacity() >= LargeAllocator<char>::kLeast) {}
  const char* data = nullptr;
  bool large = false;
};

// A full history writes a new change into the room of the change it drops
// for it, and U and REDO write the way back into the room of the change they
// read, when that room holds it: every version still comes back.
TEST(Undo, NewChangesTakeTheRoomOfChangesThatGo) {
  test::Editor editor;
  test::Fill(editor.state, kMaxLines);
  editor.Run({"E", "R 1-* /line/" + std::string(70, 'x') + "line/", "EC ENC"});
  editor.state.history.keptChanges = 2;
  const UndoTrack& track = editor.state.history.track;
  std::vector<Snapshot> versions{Take(editor.state)};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // The oldest change goes for the new one; the first, of a few characters a line, is too small to take it.
    const ChangeLogRoom oldest = track.undo.size() == 2 ? ChangeLogRoom{track.undo.front().back.log} : ChangeLogRoom{};
    editor.Run({"ENC"});
    versions.push_back(Take(editor.state));
    ASSERT_EQ(track.undo.size(), std::min(k + 2, 2));
    ASSERT_GE(track.undo.back().back.log.size(), LargeAllocator<char>::kLeast);  // a change of every text
    if (oldest.large) {
      EXPECT_EQ(track.undo.back().back.log.data(), oldest.data);
    }
  }
  const char* read = track.undo.back().back.log.data();
  editor.Run({"U"});
  EXPECT_EQ(track.redo.back().back.log.data(), read);
  EXPECT_EQ(Show(Take(editor.state)), Show(versions[3]));
  editor.Run({"U"});
  EXPECT_EQ(Show(Take(editor.state)), Show(versions[2]));
  editor.Run({"REDO", "REDO"});
  EXPECT_EQ(Show(Take(editor.state)), Show(versions[4]));
  editor.Run({"U", "ENC"});  // the change that can no longer be redone gives its room
  EXPECT_TRUE(track.redo.empty());
  EXPECT_EQ(ShadowMismatch(editor.state), "");
  editor.Run({"U", "U"});
  EXPECT_EQ(Show(Take(editor.state)), Show(versions[2]));
}

// A change of one line of a full table keeps that line, not the table.
TEST(Undo, AChangeCostsWhatItChanged) {
  test::Editor editor;
  test::Fill(editor.state, kMaxLines);
  Dispatch(editor.state, "E");
  const UndoTrack& track = editor.state.history.track;
  const std::size_t small = 2048;
  for (const char* command : {"R 100 /line/LINE/", "D 5000", "NL 3 1", "LX 7", "SDX 1 4", "PX"}) {
    SCOPED_TRACE(command);
    Dispatch(editor.state, command);
    EXPECT_LT(track.undo.back().bytes, small);
  }
  // The way back from an empty table keeps every line (its fields and its
  // text, "line 1" the shortest); the way forward again almost nothing.
  Dispatch(editor.state, "D 1-*");
  EXPECT_GT(track.undo.back().bytes,
            std::size_t{kMaxLines} *
                (sizeof(TableChange::LineHeader) + sizeof(TableChange::LineFields) + std::string("line 1").size()));
  Dispatch(editor.state, "U");
  EXPECT_LT(track.redo.back().bytes, small);
  EXPECT_EQ(editor.state.LineCount(), kMaxLines);
}

// Random sessions of every kind of change: permutations, dataset moves,
// changes of most lines and of a few characters, lines added and removed,
// subset mode in and out, on one-, two- and four-byte texts. After every
// command the shadow holds the table; U goes back through every version to
// the loaded lines and REDO forward again to the last.
TEST(Undo, RandomSessionsOfEveryKindGoBackThroughEveryVersion) {
  std::mt19937 random(4711);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> texts = kSessionTexts;
  texts.push_back("a long line of text with many e in it, longer than sixteen bytes");
  std::vector<std::string> words = kSessionWords;
  words.push_back("eeeeeeeeeeeeeeeeeeee");
  for (int session = 0; session < 24; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    std::vector<std::string> lines;
    const int count = 5 + pick(60);
    for (int k = 0; k < count; ++k)
      lines.push_back(texts[static_cast<std::size_t>(pick(static_cast<int>(texts.size())))]);
    ScratchFile file(lines);
    test::Utf8Editor editor(SystemFiles());
    editor.state.random.seed(static_cast<unsigned>(session));
    ASSERT_TRUE(editor.Load(file.Path()));
    DispatchChecked(editor.state, "E");
    DispatchChecked(editor.state, "EC ENC");
    DispatchChecked(editor.state, "EC DEC");
    DispatchChecked(editor.state, "R 1-* /nowhere/x/");  // the history starts, at the loaded lines
    std::vector<Snapshot> versions = {Take(editor.state)};
    uint64_t fullVersion = editor.state.history.track.version;
    std::string log;
    for (int step = 0; step < 40; ++step) {
      const std::string w1 = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      const std::string w2 = words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))];
      const int n = editor.state.LineCount() > 0 ? editor.state.LineCount() : 1;
      const std::string a = std::to_string(1 + pick(n));
      // clang-format off
      const std::string commands[] = {
          "RA /" + w1 + "/" + w2 + "/", "R " + a + " /" + w1 + "/" + w2 + "/", "R 1-* /e/" + w2 + "/", "RT", "IT 1-* 2",
          "ENC 1-*", "DEC " + a, "SD", "SD 2 3 D", "SD 1 160 D", "SDX 1 3", "LX /" + w1 + "/", "LX 1-*", "X", "DX",
          "PX", "LSX 3", "D " + a, "D 2-*", "NL " + a + " 3", "NL 1 20", "O 1-*     /" + w2 + "/", "SM", "SME", "SMA",
          "LF " + a, "L", "SAV", "R 1-* //  /"};
      // clang-format on
      const std::string command = commands[pick(static_cast<int>(std::size(commands)))];
      DispatchChecked(editor.state, command);
      log += command + "; ";
      // Versions are those of the full table; a subset's own come and go with it.
      if (editor.state.subsetMode) continue;
      if (editor.state.history.track.version == fullVersion) versions.pop_back();
      fullVersion = editor.state.history.track.version;
      versions.push_back(Take(editor.state));
    }
    if (editor.state.subsetMode) {
      DispatchChecked(editor.state, "SMA");
      log += "SMA";
      if (editor.state.history.track.version == fullVersion) versions.pop_back();
      versions.push_back(Take(editor.state));
    }
    SCOPED_TRACE(log);
    // The last snapshot may hold a cursor a later listing moved: the lines
    // are compared. A save trims blanks off line ends for good (no change to
    // take back), while U gives a line it takes back its text whole: after a
    // save the lines are compared without their trailing blanks.
    const bool saved = log.find("SAV") != std::string::npos;
    auto lines_of = [saved](Snapshot s) {
      if (saved) {
        for (std::string& text : s.texts) text.erase(text.find_last_not_of(' ') + 1);
      }
      return Show(s).substr(Show(s).find('\n'));
    };
    for (std::size_t k = versions.size() - 1; k > 0; --k) {
      DispatchChecked(editor.state, "U");
      ASSERT_EQ(lines_of(Take(editor.state)), lines_of(versions[k - 1])) << "undo to version " << k - 1;
    }
    editor.console.output.clear();
    DispatchChecked(editor.state, "U");
    EXPECT_EQ(editor.console.output, " nothing to undo\n");
    for (std::size_t k = 1; k < versions.size(); ++k) {
      DispatchChecked(editor.state, "REDO");
      ASSERT_EQ(lines_of(Take(editor.state)), lines_of(versions[k])) << "redo to version " << k;
    }
  }
}

// With the bound at a few changes or a few kilobytes, the oldest changes
// go: U goes back exactly as far as the changes kept, and REDO forward.
TEST(Undo, RandomSessionsWithinTheBoundGoBackAsFarAsTheChangesKept) {
  std::mt19937 random(99);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int session = 0; session < 30; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    test::Editor editor;
    test::Fill(editor.state, 40 + pick(200));
    const bool byCount = session % 2 == 0;
    if (byCount) {
      editor.state.history.keptChanges = 1 + pick(6);
    } else {
      editor.state.history.keptBytes = std::size_t{1000} + static_cast<std::size_t>(pick(20000));
    }
    DispatchChecked(editor.state, "E");
    DispatchChecked(editor.state, "R 1-* /nowhere/x/");  // the history starts, at the filled lines
    std::vector<Snapshot> versions = {Take(editor.state)};
    std::string log;
    for (int step = 0; step < 25; ++step) {
      const std::string a = std::to_string(1 + pick(editor.state.LineCount() > 0 ? editor.state.LineCount() : 1));
      const std::vector<std::vector<std::string>> steps = {
          {"RA /line/LINE/"}, {"RA /LINE/line/"}, {"R " + a + " /e/eeeeeeeeeeeeeeeeeeeeeeeee/"},
          {"SD 6 3 D"},       {"LX /1/"},         {"PX"},
          {"D " + a},         {"NL " + a + " 2"}, {"SM", "R 1-* /i/I/", "SME"},
          {"SM", "SD", "SMA"}};
      const uint64_t version = editor.state.history.track.version;
      for (const std::string& command : steps[static_cast<std::size_t>(pick(static_cast<int>(steps.size())))]) {
        DispatchChecked(editor.state, command);
        log += command + "; ";
      }
      if (editor.state.history.track.version != version) versions.push_back(Take(editor.state));
    }
    SCOPED_TRACE(log);
    const int changes = static_cast<int>(versions.size()) - 1;
    const UndoTrack& track = editor.state.history.track;
    if (byCount) {
      EXPECT_EQ(static_cast<int>(track.undo.size()), std::min(changes, editor.state.history.keptChanges));
    } else if (track.undo.size() > 1) {
      EXPECT_LE(track.bytes, editor.state.history.keptBytes);
    }
    int undone = 0;
    for (;; ++undone) {
      editor.console.output.clear();
      DispatchChecked(editor.state, "U");
      if (editor.console.output == " nothing to undo\n") break;
      ASSERT_LE(undone, changes);
    }
    EXPECT_EQ(Show(Take(editor.state)).substr(Show(Take(editor.state)).find('\n')),
              Show(versions[static_cast<std::size_t>(changes - undone)])
                  .substr(Show(versions[static_cast<std::size_t>(changes - undone)]).find('\n')));
    for (int k = 0; k < undone; ++k) DispatchChecked(editor.state, "REDO");
    EXPECT_EQ(test::Texts(editor.state), versions.back().texts);
    EXPECT_EQ(test::Datasets(editor.state), versions.back().datasets);
  }
}

// The shadow's store: a changed text is written where it is kept while it
// fits, a text that outgrew its room moves to the end of the store, and the
// store is written afresh from the table only when it has no room left (in
// the same store while that is large enough) or holds far more than the
// table needs. Every version comes back on the way.
TEST(Undo, TheShadowStoreIsWrittenInPlaceAndAfreshOnlyWhenItMustBe) {
  test::Editor editor;
  test::Fill(editor.state, 200);
  const KeptLines& shadow = editor.state.history.track.shadow;
  std::vector<Snapshot> versions;
  auto run = [&](const std::string& command) {
    DispatchChecked(editor.state, command);
    versions.push_back(Take(editor.state));
  };
  run("E");
  run("R 1-* /line/LINE/");  // same lengths: in place
  const std::size_t capacity = shadow.Capacity();
  const std::size_t used = shadow.Used();
  EXPECT_GE(capacity, 2 * used);  // room for the table's texts twice over
  EXPECT_EQ(shadow.Unused(), 0u);
  run("R 1-* /LINE/L/");  // shorter: in place, nothing moves
  EXPECT_EQ(shadow.Used(), used);
  EXPECT_EQ(shadow.Capacity(), capacity);
  run("R 7 /L/a much longer text in place of the word/");  // outgrew its room: to the end
  EXPECT_GT(shadow.Used(), used);
  EXPECT_GT(shadow.Unused(), 0u);
  EXPECT_EQ(shadow.Capacity(), capacity);
  run("R 1-* /L/Lxxxxxxx/");  // every text outgrows its room: written afresh in the same store
  EXPECT_EQ(shadow.Capacity(), capacity);
  EXPECT_EQ(shadow.Unused(), 0u);
  run("RA /x/xxxxxxxxxx/");  // the texts grow beyond the store: a larger one
  EXPECT_GT(shadow.Capacity(), capacity);
  const std::size_t grown = shadow.Capacity();
  run("D 3-*");  // two lines left: a store far too large is made anew, small
  EXPECT_LT(shadow.Capacity(), grown / 8);
  run("NL 1 60");  // new records: written afresh, the moved case
  run("NL 5 3");   // and in place
  GoBackAndForth(editor.state, versions);
}

// Loads the file with the history started (a first command that changes
// nothing), then swaps the first and last records between commands; gives
// the lines as loaded.
Snapshot LoadAndSwapEnds(test::Utf8Editor& editor, const ScratchFile& file) {
  EXPECT_TRUE(editor.Load(file.Path()));
  DispatchChecked(editor.state, "E");
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  const Snapshot loaded = Take(editor.state);
  auto& entries = editor.state.lines.Entries();
  entries.front().swap(entries.back());
  return loaded;
}

// A command whose records move and whose texts change at once (here done to
// the table between commands, then seen by the next one), texts that change
// their storage width, and a reload of unchanged lines: each is taken back.
TEST(Undo, MovedRecordsWithChangedTextsAndReloadedLinesComeBack) {
  ScratchFile file({"apple 12 red", "pear 7 green", "plum 30 blue", "fig 8 purple"});
  test::Utf8Editor editor(SystemFiles());
  const Snapshot loaded = LoadAndSwapEnds(editor, file);
  // The first record also changes its text, and the second, staying, its
  // text and its width.
  editor.state.lines.Line(1).text = "fig 8 purple and more text, long enough to move";
  const std::u32string wide = U"pear 7 gr\u00fcn";
  editor.state.lines.Line(2).text = TextView(wide);
  Renumber(editor.state.lines);
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  const Snapshot moved = Take(editor.state);
  EXPECT_NE(Show(moved), Show(loaded));
  DispatchChecked(editor.state, "R 2 /e/\xc3\xbc/");  // one byte a character to two
  const Snapshot widened = Take(editor.state);
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(Show(Take(editor.state)), Show(moved));
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(Show(Take(editor.state)), Show(loaded));
  DispatchChecked(editor.state, "REDO");
  DispatchChecked(editor.state, "REDO");
  EXPECT_EQ(Show(Take(editor.state)), Show(widened));
  // RES of the file as it is: new records, the same lines, no change.
  DispatchChecked(editor.state, "U");
  DispatchChecked(editor.state, "U");
  const std::size_t changes = editor.state.history.track.undo.size();
  DispatchChecked(editor.state, "RES");
  EXPECT_EQ(editor.state.history.track.undo.size(), changes);
  EXPECT_EQ(Show(Take(editor.state)), Show(loaded));
  EXPECT_FALSE(editor.state.command.modified);
}

// A line that moves while its text keeps its characters in a wider storage
// (a wide character put in and taken out again between commands) changes
// only its place: the change keeps the order and no text, and U gives the
// old order back.
TEST(Undo, MovedLineWithItsTextStoredWiderChangesOnlyItsPlace) {
  ScratchFile file({"apple 12 red", "pear 7 green", "plum 30 blue"});
  test::Utf8Editor editor(SystemFiles());
  const Snapshot loaded = LoadAndSwapEnds(editor, file);
  auto& text = editor.state.lines.Line(3).text;  // "apple 12 red", now last
  text.Set(11, U'\u00fc');
  text.Set(11, U'e');
  ASSERT_EQ(text.Width(), 2);
  ASSERT_EQ(text.Str(), "apple 12 red");
  Renumber(editor.state.lines);
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  const TableChange& change = editor.state.history.track.undo.back().back;
  EXPECT_TRUE(change.reordered);
  EXPECT_EQ(change.linesBack, 0);
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(Show(Take(editor.state)), Show(loaded));
}

// Whatever changes between two commands is a change of the next one: line
// numbers that are not positions and source positions come back too, in
// place and when the records move, and a text touched without a change is
// no change.
TEST(Undo, EveryFieldOfALineComesBack) {
  test::Editor editor;
  test::Fill(editor.state, 6);
  DispatchChecked(editor.state, "E");
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  const Snapshot before = Take(editor.state);
  editor.state.lines.Line(2).lineNumber = 40;
  editor.state.lines.Line(3).sourceIndex = 7;
  editor.state.lines.Line(4).text = editor.state.lines.Line(4).text.View();  // touched, the same
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  const Snapshot fields = Take(editor.state);
  ASSERT_EQ(editor.state.history.track.undo.size(), 1u);
  // The records move as well: the line numbered 40 keeps its number.
  editor.state.lines.Swap(1, 2);
  editor.state.lines.Line(5).text = editor.state.lines.Line(5).text.View();
  editor.state.lines.Line(6).sourceIndex = 9;
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  const Snapshot moved = Take(editor.state);
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(Show(Take(editor.state)), Show(fields));
  EXPECT_EQ(editor.state.lines.Line(3).sourceIndex, 7);
  EXPECT_EQ(editor.state.lines.Line(6).sourceIndex, 0);
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(Show(Take(editor.state)), Show(before));
  EXPECT_EQ(editor.state.lines.Line(3).sourceIndex, 0);
  DispatchChecked(editor.state, "REDO");
  DispatchChecked(editor.state, "REDO");
  EXPECT_EQ(Show(Take(editor.state)), Show(moved));
  EXPECT_EQ(editor.state.lines.Line(6).sourceIndex, 9);
  // A dataset that is neither primary nor hidden is kept as a field, not a bit.
  editor.state.lines.Line(4).dataset = 2;
  DispatchChecked(editor.state, "R 1 /nowhere/x/");
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(editor.state.lines.Line(4).dataset, 1);
  DispatchChecked(editor.state, "REDO");
  EXPECT_EQ(editor.state.lines.Line(4).dataset, 2);
  DispatchChecked(editor.state, "U");
  EXPECT_EQ(Show(Take(editor.state)), Show(moved));
}

// A change keeps of an old text only what differs from the new one; a save
// since may have cut blanks off the end of the new one: the old versions
// still come back whole, and REDO goes forward to the lines as saved.
TEST(Undo, ChangesTakenBeforeASaveThatTrimmedBlanksComeBackWhole) {
  ScratchFile file({"  ", "a b  ", "plain", "ab   cd  "});
  EditorOnFile editor(file.Path());
  editor.Run({"E", "R 1 //new/", "R 2 /a/x/", "RA /d/D/"});
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"new  ", "x b  ", "plain", "ab   cD  "}));
  editor.Run({"SAV"});
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"new", "x b", "plain", "ab   cD"}));
  editor.Run({"U", "U", "U"});
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"  ", "a b  ", "plain", "ab   cd  "}));
  // Forward again to the lines as saved.
  editor.Run({"REDO", "REDO", "REDO"});
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"new", "x b", "plain", "ab   cD"}));
  EXPECT_FALSE(editor.state.command.modified);
  EXPECT_EQ(ShadowMismatch(editor.state), "");
}

// Lines that were never loaded (a new file) are no saved version: taking
// every change back leaves them modified. RES of a file changed on disk is
// a change of every line.
TEST(Undo, NewLinesAreNoSavedVersionAndAReloadOfAChangedFileIsAChange) {
  ScratchFile file({"apple", "pear"});
  EditorOnFile editor(file.Path());
  editor.state.command.modified = true;  // as a new file starts
  editor.Run({"E", "R 1 /apple/plum/", "U"});
  EXPECT_TRUE(editor.state.command.modified);
  {
    std::ofstream out(file.Path(), std::ios::binary);
    out << "apricot\r\npeach\r\n";
  }
  editor.Run({"RES"});
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"apricot", "peach"}));
  EXPECT_FALSE(editor.state.command.modified);
  editor.Run({"U"});
  EXPECT_EQ(test::Texts(editor.state), (std::vector<std::string>{"apple", "pear"}));
  EXPECT_TRUE(editor.state.command.modified);
  EXPECT_EQ(ShadowMismatch(editor.state), "");
  // The same texts in other datasets are other lines.
  editor.Run({"REDO", "LX /apricot/", "RES"});
  EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{1, 1}));
  editor.Run({"U"});
  EXPECT_EQ(test::Datasets(editor.state), (std::vector<int>{0, 1}));
}

// The check finds every way a shadow can differ from its table.
TEST(Undo, TheShadowCheckFindsEveryDifference) {
  struct Case {
    const char* name;
    std::function<void(EditorState&)> spoil;
    const char* found;
  } cases[] = {
      {"a line more", [](EditorState& s) { s.lines.Append().text = "new"; }, "kept lines for"},
      {"another record", [](EditorState& s) { s.lines.Swap(1, 2); }, "another record"},
      {"a dataset", [](EditorState& s) { s.lines.Line(2).dataset = 0; }, "fields"},
      {"a text", [](EditorState& s) { s.lines.Line(3).text = "changed"; }, "text"},
      {"a kept line fewer", [](EditorState& s) { s.history.track.shadow.Lines().pop_back(); }, "kept lines for"},
      {"a room", [](EditorState& s) { s.history.track.shadow.Lines()[1].room = 0; }, "room"},
      {"a room beyond the store", [](EditorState& s) { s.history.track.shadow.Lines()[1].offset = 1u << 30; }, "room"},
      {"the unused bytes", [](EditorState& s) { s.history.track.shadow.Release(s.history.track.shadow[0]); }, "unused"},
      {"the parked table", [](EditorState& s) { s.parkedTable.Line(1).text = "changed"; }, "parked table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    test::Fill(editor.state, 5);
    DispatchChecked(editor.state, "E");
    DispatchChecked(editor.state, "R 1 /line/LINE/");
    if (std::string(c.name) == "the parked table") DispatchChecked(editor.state, "SM");
    EXPECT_EQ(ShadowMismatch(editor.state), "");
    c.spoil(editor.state);
    EXPECT_NE(ShadowMismatch(editor.state).find(c.found), std::string::npos) << ShadowMismatch(editor.state);
  }
  test::Editor untaken;
  test::Fill(untaken.state, 3);
  untaken.state.lines.Line(1).text = "never kept";
  EXPECT_EQ(ShadowMismatch(untaken.state), "");  // no history yet
}

// Q in subset mode saves the full table: leaving subset mode is one change,
// after which the lines are the saved ones again at their version.
TEST(Undo, SavingOnTheWayOutOfSubsetModeLeavesTheSavedVersion) {
  ScratchFile file(kFile);
  EditorOnFile editor(file.Path());
  editor.Run({"E", "LX /e/", "SM", "R 1 /a/A/"});
  editor.console.lines = {"y"};
  editor.Run({"Q"});
  EXPECT_FALSE(editor.state.subsetMode);
  EXPECT_FALSE(editor.state.command.modified);
  EXPECT_EQ(ShadowMismatch(editor.state), "");
  editor.Run({"U"});
  EXPECT_TRUE(editor.state.command.modified);
  editor.Run({"REDO"});
  EXPECT_FALSE(editor.state.command.modified);
}

// The characters two texts share at their ends, found sixteen bytes at a
// time, against the plain character by character reference.
TEST(Undo, SharedEndsMatchTheirReference) {
  std::mt19937 random(5);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::u32string alphabet = U"ab\u00fc\u0439\U0001F34E";
  for (int round = 0; round < 20000; ++round) {
    std::u32string common = U"";
    const int width = 1 << pick(3);
    auto letter = [&]() {
      // Characters that fit the width, so that both texts store at it.
      const int fitting = width == 1 ? 2 : width == 2 ? 4 : 5;
      return alphabet[static_cast<std::size_t>(pick(fitting))];
    };
    std::u32string start, end, a, b;
    // Up to 200 characters at each end: past a first block of 16 bytes and
    // several of the 64 compared at once, at every width.
    for (int k = pick(200); k > 0; --k) start += letter();
    for (int k = pick(200); k > 0; --k) end += letter();
    for (int k = pick(5); k > 0; --k) a += letter();
    for (int k = pick(5); k > 0; --k) b += letter();
    const std::u32string x = start + a + end;
    const std::u32string y = start + b + end;
    // The texts stored at the chosen width, as a text with one such character stores them.
    auto stored = [&](const std::u32string& s) {
      std::string bytes;
      for (const char32_t c : s) {
        const char* p = reinterpret_cast<const char*>(&c);
        if (width == 1) bytes.push_back(static_cast<char>(c));
        if (width == 2) {
          const auto narrow = static_cast<char16_t>(c);
          bytes.append(reinterpret_cast<const char*>(&narrow), 2);
        }
        if (width == 4) bytes.append(p, 4);
      }
      return bytes;
    };
    const std::string sx = stored(x), sy = stored(y);
    const TextView vx(sx.data(), x.size(), width), vy(sy.data(), y.size(), width);
    const SharedEnds fast = FindSharedEnds(vx, vy);
    const SharedEnds plain = reference::FindSharedEnds(vx, vy);
    ASSERT_EQ(fast.start, plain.start) << round;
    ASSERT_EQ(fast.end, plain.end) << round;
    ASSERT_LE(fast.start + fast.end, std::min(x.size(), y.size()));
  }
}

// The inline copy of a line's bytes writes what memcpy does, every size up
// to past the one it hands to memcpy, and nothing around it.
TEST(Undo, CopyTextBytesCopiesAsMemcpy) {
  std::mt19937 random(7);
  std::string from(400, ' ');
  for (std::size_t n = 0; n <= 300; ++n) {
    for (int round = 0; round < 8; ++round) {
      for (char& c : from) c = static_cast<char>(random());
      const std::size_t at = random() % 16, to = random() % 16;
      std::string fast(340, '#'), plain(340, '#');
      CopyTextBytes(fast.data() + to, from.data() + at, n);
      std::memcpy(plain.data() + to, from.data() + at, n);
      ASSERT_EQ(fast, plain) << n;
    }
  }
}

// Changes of a few characters in every line keep those characters, a sort
// keeps where the records go, and a dataset move keeps datasets only.
TEST(Undo, ChangesOfEveryLineKeepOnlyWhatChanged) {
  test::Editor editor;
  test::Fill(editor.state, kMaxLines);
  Dispatch(editor.state, "E");
  const UndoTrack& track = editor.state.history.track;
  const std::size_t n = kMaxLines;
  struct Case {
    const char* command;
    std::size_t most;  // bytes a line
  } cases[] = {
      {"R 1-* /line/LINE/", sizeof(TableChange::LineHeader) + 4},
      {"SD 1 160 D", sizeof(TableChange::Run)},
      {"LX 1-*", sizeof(TableChange::DatasetBack)},
      {"PX", sizeof(TableChange::DatasetBack)},
      {"SDX 1 3", sizeof(TableChange::Run) + sizeof(TableChange::DatasetBack)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::size_t changes = track.undo.size();
    Dispatch(editor.state, c.command);
    ASSERT_EQ(track.undo.size(), changes + 1);
    EXPECT_LE(track.undo.back().bytes, sizeof(UndoEntry) + n * c.most);
  }
  for (int k = 0; k < 5; ++k) Dispatch(editor.state, "U");
  EXPECT_EQ(editor.state.lines.Line(1).text.Str(), "line 1");
  EXPECT_EQ(test::Datasets(editor.state), std::vector<int>(n, 1));
  EXPECT_EQ(editor.state.lines.Line(kMaxLines).text.Str(), "line " + std::to_string(kMaxLines));
  EXPECT_EQ(ShadowMismatch(editor.state), "");
}

}  // namespace
}  // namespace tarnwick
