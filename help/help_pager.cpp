#include "help/help_pager.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/prompts.h"
#include "help/help_loader.h"
#include "platform/files.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr const char* kHelpCannotBeLoaded = "\"Help\" cannot be loaded";
constexpr const char* kHelpLookedFor = " looked for the help file in:";
constexpr const char* kHelpVariableUnset = " is not set";
constexpr const char* kInCurrentDirectory = " (in the current directory)";
constexpr const char* kNoHelpFound = " no help found - try: \"H topics\"";
constexpr const char* kTopicsBeginning = " topics beginning with ";
constexpr const char* kPagePrompt = " type \"h\" for more, a keyword, or press enter to exit) > ";
constexpr const char* kLeaveQuestion = " exit from help to save file? y/n > ";
constexpr const char* kNoTextAfterKeyword = "logic 2738";
constexpr const char* kTopicRunsOff = "Logic 8355";
constexpr std::string_view kPageMark = "!PAG";
constexpr std::string_view kEndMark = "!END";
constexpr std::string_view kAllEndMark = "!PAGEND";
constexpr int kPageLines = 27;  // a longer page leaves no room for the empty line
constexpr int kRetryLength = 3;
constexpr int kListedLetters = 2;       // a key not found lists the topics of its first letters
constexpr std::size_t kListWidth = 76;  // the width of a listing line

bool Contains(const TextBase& s, TextView part) { return s.View().find(part) != TextView::npos; }

HelpEntry& Entry(HelpIndex& index, int i) { return *index.entries[static_cast<std::size_t>(i - 1)]; }

// ALL mode lets the display run on through every topic: each topic end but
// those of the last two lines reads as a page end. The changed keyword
// fields are kept and put back exactly however the help is left, also when
// the program ends from inside it.
class AllModeMarkers {
 public:
  explicit AllModeMarkers(HelpIndex& index) : index_(index) {
    for (int i = 1; i <= index.Count() - 2; ++i) {
      KeywordText& keyword = Entry(index, i).keyword;
      if (!Contains(keyword, kEndMark)) continue;
      saved_.emplace_back(i, keyword);
      ReplaceFirst(kAllEndMark, kEndMark, keyword);
    }
  }
  ~AllModeMarkers() {
    for (const auto& [i, keyword] : saved_) Entry(index_, i).keyword = keyword;
  }
  AllModeMarkers(const AllModeMarkers&) = delete;
  AllModeMarkers& operator=(const AllModeMarkers&) = delete;

 private:
  HelpIndex& index_;
  std::vector<std::pair<int, KeywordText>> saved_;
};

int FirstMatch(HelpIndex& index, const TextBase& search) {
  for (int i = 1; i <= index.Count(); ++i) {
    if (Contains(Entry(index, i).keyword, search.View())) return i;
  }
  return 0;
}

// Of all entries whose keyword field holds the search text, the one whose
// matched keyword is shortest; the earliest of equal lengths.
int ChooseTopic(HelpIndex& index, const TextBase& search, int first) {
  int chosen = first;
  std::size_t shortest = TextView::npos;
  for (int i = first; i <= index.Count(); ++i) {
    const TextView field = Entry(index, i).keyword.View();
    const std::size_t p = field.find(search.View());
    if (p == TextView::npos) continue;
    const std::size_t next = field.find('^', p + 1);
    const std::size_t length = (next == TextView::npos ? field.size() : next) - (p + 1);
    if (length < shortest) {
      shortest = length;
      chosen = i;
    }
  }
  return chosen;
}

// Every keyword of the index that begins with prefix and that H finds when
// it is typed (none with small letters), each once, in alphabetical order.
std::set<std::u32string> KeywordsBeginning(HelpIndex& index, TextView prefix) {
  std::set<std::u32string> keywords;
  for (const auto& entry : index.entries) {
    const TextView field = entry->keyword.View();
    for (std::size_t p = field.find('^'); p != TextView::npos;) {
      const std::size_t next = field.find('^', p + 1);
      KeywordText keyword = field.substr(p + 1, next == TextView::npos ? TextView::npos : next - p - 1);
      TrimTrailingBlanks(keyword);
      KeywordText typed = keyword;
      UpperCase(typed);
      const TextView found = keyword.View();
      if (!found.empty() && typed == keyword && found.substr(0, prefix.size()) == prefix) {
        std::u32string word;
        for (std::size_t i = 0; i < found.size(); ++i) word.push_back(found[i]);
        keywords.insert(word);
      }
      p = next;
    }
  }
  return keywords;
}

// Before a key is reported as not found, the keywords that begin with its
// first letters (its first two, or else its first) show what there is:
//  topics beginning with SA: SA SAMPLE SAV SAVE SAVEAS
// A list too long for one line goes on under its first keyword.
void ListTopicsBeginning(Console& console, HelpIndex& index, const TextBase& key) {
  const TextView word = key.View().substr(0, key.View().find(' '));
  for (std::size_t letters = std::min<std::size_t>(kListedLetters, word.size()); letters > 0; --letters) {
    const TextView prefix = word.substr(0, letters);
    const std::set<std::u32string> keywords = KeywordsBeginning(index, prefix);
    if (keywords.empty()) continue;
    Text line = kTopicsBeginning;
    line.Append(prefix);
    line.Append(':');
    const int indent = line.Length();
    for (const std::u32string& keyword : keywords) {
      const bool lineHasKeyword = line.Length() > indent;
      if (lineHasKeyword && static_cast<std::size_t>(line.Length()) + 1 + keyword.size() > kListWidth) {
        console.WriteLine(line.Str());
        line.Clear();
        FitWidth(line, indent);
      }
      line.Append(' ');
      line.Append(TextView(keyword));
    }
    console.WriteLine(line.Str());
    return;
  }
}

void WriteEntry(Console& console, const HelpEntry& entry) {
  if (entry.text) {
    console.Write(" ");
    console.Write(*entry.text);
  }
  console.EndLine();
}

// Writes the lines of one page from entry on, its marker line included, and
// leaves entry at the last line written; gives the number of lines. On a
// terminal too short for a whole page the page is shown in parts that fit,
// entry then at the last line of the part.
int WritePage(EditorState& state, HelpIndex& index, int& entry) {
  const int fits = state.console.PageLines();
  for (int written = 1;; ++written, ++entry) {
    if (entry > index.Count()) TerminatingError(state, kTopicRunsOff);
    const HelpEntry& current = Entry(index, entry);
    WriteEntry(state.console, current);
    if (Contains(current.keyword, kPageMark) || Contains(current.keyword, kEndMark)) return written;
    if (fits < kPageLines && written == fits) return written;
  }
}

// Shows the topic from the given entry on, page by page, until its end or
// until a reply at a page prompt leaves the help.
void PageTopic(EditorState& state, HelpIndex& index, int entry, LineText& nextCommand) {
  Console& console = state.console;
  while (entry <= index.Count() && !Entry(index, entry).text) ++entry;
  if (entry > index.Count()) TerminatingError(state, kNoTextAfterKeyword);

  console.Clear();
  console.EndLine();
  for (;;) {
    const int written = WritePage(state, index, entry);
    if (written <= kPageLines) console.EndLine();
    // The topic is over at its end mark; a part page asks like a page end.
    const KeywordText& marks = Entry(index, entry).keyword;
    if (Contains(marks, kEndMark) && !Contains(marks, kPageMark)) return;

    console.Write(kPagePrompt);
    const int promptRow = console.CursorRow();
    ShortText reply;
    console.ReadText(reply, kShortCapacity);
    SquashUpper(reply);
    if (reply.At(1) == 'Q') {
      console.EndLine();
      // No ends the program without saving, as the user said.
      if (!AskYesNo(state, kLeaveQuestion, Question::kAboutQuitting)) CloseAndExit(state);
      reply.Clear();  // back to the prompt, where the file can be saved
    }
    if (reply.View() != "H") {
      MakeHelpCommand(reply, nextCommand);
      return;
    }
    // The next page goes over the erased prompt.
    console.MoveCursor(0, promptRow - 1);
    console.ClearToEndOfLine();
    ++entry;
  }
}

}  // namespace

void ShowHelp(EditorState& state, HelpIndex& index, TextBase& argumentText, LineText& nextCommand) {
  for (;;) {
    nextCommand.Clear();
    SquashBlanks(argumentText);
    ShortText key = argumentText;
    UpperCase(key);
    std::optional<AllModeMarkers> allMode;
    if (key.View() == "ALL") allMode.emplace(index);

    ShortText search = "^";
    search.Append(key.View());
    const int first = FirstMatch(index, search);
    if (first == 0) {
      // A longer key that is not found falls back to its first three characters.
      if (argumentText.Length() > kRetryLength) {
        argumentText.Truncate(kRetryLength);
        continue;
      }
      ListTopicsBeginning(state.console, index, key);
      state.console.WriteLine(kNoHelpFound);
      return;
    }
    PageTopic(state, index, ChooseTopic(index, search, first), nextCommand);
    return;
  }
}

void MakeHelpCommand(const TextBase& reply, LineText& nextCommand) {
  nextCommand.Clear();
  const int words = CountWords(reply.View());
  if (words == 1) {
    nextCommand = "H ";
    nextCommand.Append(reply.View());
  } else if (words == 2 && reply.At(1) == 'H') {
    nextCommand = reply;
  }
}

namespace {

// Loads the help index from the first place that holds a help file. When
// none does, the user is told every place that was tried.
void LoadHelp(EditorState& state) {
  const char* variable = std::getenv(kHelpVariable);
  const std::vector<std::string> places = HelpFilePlaces(state.programFile, variable);
  for (const std::string& place : places) {
    if (!CanOpenForReading(state.files, place)) continue;
    state.help = LoadHelpIndex(state, nullptr, place.c_str());
    if (!state.help) state.console.WriteLine(kHelpCannotBeLoaded);
    return;
  }
  state.console.WriteLine(kHelpCannotBeLoaded);
  state.console.WriteLine(kHelpLookedFor);
  for (const std::string& place : places) {
    state.console.WriteLine("   " + place + (place == kHelpFileName ? kInCurrentDirectory : ""));
  }
  if (variable == nullptr || *variable == '\0')
    state.console.WriteLine(std::string("   $") + kHelpVariable + kHelpVariableUnset);
}

}  // namespace

bool HelpCommand(EditorState& state, const CommandRow& /*row*/) {
  if (!state.help) LoadHelp(state);
  if (!state.help) return true;
  LineText next;
  ShowHelp(state, *state.help, state.argumentText, next);
  if (!next.Empty()) state.pendingCommand = next;
  return true;
}

}  // namespace tarnwick
