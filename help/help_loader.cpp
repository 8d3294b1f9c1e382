#include "help/help_loader.h"

#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "state/prompts.h"
#include "platform/files.h"
#include "text/strings.h"

namespace tarnwick {

namespace {

constexpr const char* kHelpDamaged = " help file missing or damaged";
constexpr const char* kHelpFull = "help is full (MaxDocStrs)";
constexpr std::string_view kPreambleEnd = "IMPORTANT";
constexpr int kHelpTabWidth = 8;
constexpr int kTextColumns = 74;    // columns 1-74 are shown
constexpr int kKeywordColumn = 75;  // columns 75-94 hold the keyword field

bool Contains(TextView s, TextView part) { return s.find(part) != TextView::npos; }

// A line of the help file with its tabs expanded, so that the columns are
// counted as they appear on the screen.
Text ExpandedLine(const LineText& raw) {
  Text line = raw;
  ExpandTabs(line, kHelpTabWidth);
  return line;
}

KeywordText KeywordField(const TextBase& line) {
  KeywordText keyword;
  if (line.Length() >= kKeywordColumn) keyword = line.Sub(kKeywordColumn, kKeywordCapacity);
  if (IsBlankText(keyword.View())) keyword.Clear();
  return keyword;
}

std::optional<std::string> ShownText(const TextBase& line) {
  Text shown = line.Sub(1, kTextColumns);
  TrimTrailingBlanks(shown);
  if (shown.Empty()) return std::nullopt;
  return shown.Str();
}

// Reads a line of the preamble. A read that leaves the file at its end means
// the file is not what it should be: the user is told and must confirm.
void ReadHelpLine(EditorState& state, InputFile& file, LineText& line) {
  file.ReadLine(line, state.charset);
  if (file.AtEnd()) {
    Beep(state);
    state.console.WriteLine(kHelpDamaged);
    PressEnter(state);
  }
  SquashBlanks(line);
}

std::unique_ptr<HelpIndex> ReadHelpIndex(EditorState& state, InputFile& file) {
  // Skip everything up to and including the line that names "IMPORTANT".
  LineText line;
  do {
    ReadHelpLine(state, file, line);
    if (!Contains(line.View(), kPreambleEnd) && file.AtEnd()) return nullptr;
  } while (!Contains(line.View(), kPreambleEnd));

  // The index starts at the first line that holds a "^".
  do {
    file.ReadLine(line, state.charset);
  } while (!Contains(line.View(), "^") && !file.AtEnd());
  if (!Contains(line.View(), "^")) return nullptr;

  auto index = std::make_unique<HelpIndex>();
  index->entries.reserve(kMaxHelpEntries);
  // The first "^" line only marks where the index starts; its text is never shown.
  auto first = std::make_unique<HelpEntry>();
  first->keyword = KeywordField(ExpandedLine(line));
  index->entries.push_back(std::move(first));

  do {
    file.ReadLine(line, state.charset);  // gives an empty line at the end of the file
    const Text expanded = ExpandedLine(line);
    if (index->Count() + 1 > kMaxHelpEntries) TerminatingError(state, kHelpFull);
    auto entry = std::make_unique<HelpEntry>();
    entry->keyword = KeywordField(expanded);
    entry->text = ShownText(expanded);
    index->entries.push_back(std::move(entry));
  } while (!file.AtEnd());
  return index;
}

}  // namespace

std::unique_ptr<HelpIndex> LoadHelpIndex(EditorState& state, std::unique_ptr<HelpIndex> current, const char* fileName) {
  if (current) return current;
  InputFile file(state.files);
  if (file.Open(fileName) != 0) return nullptr;
  // The index is handed over only when it is complete; running out of memory
  // on the way counts as a help file that cannot be loaded.
  try {
    return ReadHelpIndex(state, file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::vector<std::string> HelpFilePlaces(const std::string& programFile, const char* helpVariable) {
  std::vector<std::string> places = {kHelpFileName};
  if (helpVariable != nullptr && *helpVariable != '\0') places.emplace_back(helpVariable);
  if (!programFile.empty()) {
    // An installed program finds its data in PREFIX/share/tarnwick beside PREFIX/bin.
    const std::filesystem::path directory = std::filesystem::path(programFile).parent_path();
    places.push_back((directory / kHelpFileName).string());
    places.push_back((directory.parent_path() / "share" / "tarnwick" / kHelpFileName).lexically_normal().string());
  }
  return places;
}

void FreeHelpIndex(std::unique_ptr<HelpIndex>& index) { index.reset(); }

bool ReleaseHelp(EditorState& state, const CommandRow& /*row*/) {
  if (state.help) FreeHelpIndex(state.help);
  return true;
}

}  // namespace tarnwick
