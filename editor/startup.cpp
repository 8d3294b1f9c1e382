#include "editor/startup.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "editor/options.h"
#include "state/messages.h"
#include "state/program_exit.h"
#include "state/prompts.h"
#include "state/reasons.h"
#include "text/strings.h"
#include "platform/timing.h"

namespace tarnwick {

namespace {

constexpr const char* kDefaultExtensions = "pgntxtbatdoc";
constexpr const char* kInputLabel = "  Input:  ";
constexpr int kMemoryCheckEvery = 100;
constexpr int kMemoryCheckTenths = 300;
constexpr int kAppendOpenPosition = 537;

void WriteBanner(Console& console, int maxLines) {
  console.EndLine();
  console.WriteLine(std::string(" ") + kProductName + " " + kVersion + " - a Column and Line Editor");
  console.EndLine();
  console.EndLine();
  console.WriteLine("   ( Maximum sized file  = " + std::to_string(maxLines) + " lines      )");
  console.WriteLine("   ( Maximum line length =   " + std::to_string(kLineCapacity) + " characters )");
}

void WriteBadFileName(Console& console) {
  console.EndLine();
  console.WriteLine(" bad file name");
  console.EndLine();
}

// A count with its thousands grouped by commas, as in 16,380.
std::string Grouped(long long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// Ends a script's run before any command, naming the file and what is wrong.
[[noreturn]] void RefuseScriptFile(EditorState& state, const std::string& name, const std::string& what) {
  state.console.WriteError("tarnwick: " + name + ": " + what);
  EndProgram(1);
}

// Asks at the file-name prompt and gives the squashed answer.
Text AskForName(EditorState& state) {
  state.console.EndLine();
  state.console.Write("  Input file > ");
  LineText typed;
  state.console.ReadText(typed, kLineCapacity);
  return Squashed(typed.View());
}

}  // namespace

void ReadProgramParameter(EditorState& state) {
  state.baseDirectory.Clear();
  if (state.parameters.empty()) return;
  if (state.parameters.size() > 1) {
    // A usage error, as the options would answer it.
    state.console.WriteError(kOneFileAtMost);
    EndProgram(2);
  }
  // The directory of the program's own file, up to its last backslash, in
  // lower case. Paths here are written with '/', so it stays empty and names
  // resolve against the current directory, as on any command line.
  const Text path(state.programPath);
  Text directory(path.Sub(1, LastCharPos('\\', path.View())));
  LowerCase(directory);
  state.baseDirectory = directory;
}

void AskFileNames(EditorState& state, InputFile& input) {
  Console& console = state.console;
  bool showNames = true;
  Text answer;
  bool haveAnswer = false;
  if (!state.restarting) {
    if (!state.parameters.empty()) AssignDecoded(answer, state.parameters.front(), state.charset);
    SquashBlanks(answer);
    showNames = false;
    if (!state.quietStart) WriteBanner(console, state.maxLines);
    if (!answer.Empty()) {
      haveAnswer = true;
    } else {
      console.EndLine();
      console.WriteLine(" The default file name is...");
      console.EndLine();
      console.WriteLine(kInputLabel + state.inputName.Str());
      console.EndLine();
      console.WriteLine(" Press Enter for default (or type new name)");
    }
  }
  for (;;) {
    const bool fromParameter = haveAnswer;
    if (!haveAnswer) answer = AskForName(state);
    haveAnswer = false;
    SquashBlanks(answer);
    if (!answer.Empty()) {
      if (answer.Length() == 1) {
        if (answer.At(1) == 'Q' || answer.At(1) == 'q') CloseAndExit(state);
        Beep(state);
        console.EndLine();
        if (!AskYesNo(state, " Is " + answer.Str() + " a file name? y/n > ")) continue;
      }
      // A longer name is refused rather than cut to a different file's name.
      if (answer.Length() > kFileNameCapacity) {
        WriteBadFileName(console);
        if (fromParameter) EndProgram(1);
        continue;
      }
      state.inputName = answer;
    }
    if (CharPosFrom('.', 1, state.inputName.View()) < 0) {
      state.inputName = AddDefaultExtension(state, state.inputName);
      showNames = true;
    }
    state.outputName = state.inputName;
    if (showNames) {
      console.EndLine();
      console.WriteLine(kInputLabel + state.inputName.Str());
      console.WriteLine("  Output: " + state.outputName.Str());
    }
    if (input.Open(state.inputName.Str()) == 0) return;
    console.EndLine();
    if (!AskYesNo(state, " Cannot open " + state.inputName.Str() + ". Do you wish to create it? y/n > ")) continue;
    console.EndLine();
    CreateNewFile(state);
    return;
  }
}

void OpenScriptFile(EditorState& state, InputFile& input) {
  Text answer;
  if (!state.parameters.empty()) AssignDecoded(answer, state.parameters.front(), state.charset);
  SquashBlanks(answer);
  if (answer.Empty()) {
    state.console.WriteError(kScriptNeedsFile);
    EndProgram(2);
  }
  // The name is the file's whatever it is: no question about a one-letter
  // name, and a name too long is refused rather than cut.
  if (answer.Length() > kFileNameCapacity) RefuseScriptFile(state, answer.Str(), std::strerror(ENAMETOOLONG));
  state.inputName = answer;
  if (CharPosFrom('.', 1, state.inputName.View()) < 0) state.inputName = AddDefaultExtension(state, state.inputName);
  state.outputName = state.inputName;
  if (const int error = input.Open(state.inputName.Str()))
    RefuseScriptFile(state, state.inputName.Str(), std::strerror(error));
}

void EndUnlessReadWhole(EditorState& state, InputFile& input) {
  std::vector<std::string> losses;
  if (!input.AtEnd()) {
    // The lines beyond the cap are counted, so that the message says how
    // far the cap must go.
    long long lines = state.LineCount();
    LineText rest;
    while (!input.AtEnd() && input.ReadLine(rest, state.charset) == 0) ++lines;
    if (input.Error() != 0) RefuseScriptFile(state, input.Name(), std::strerror(input.Error()));
    losses.push_back(Grouped(lines) + kLinesMoreThan + Grouped(state.maxLines));
  }
  const std::string longest = Grouped(kLineCapacity) + kCharacters;
  if (input.CutLines() == 1) {
    losses.push_back("line " + Grouped(input.FirstCutLine()) + kLineTooLong + longest);
  } else if (input.CutLines() > 1) {
    losses.push_back(Grouped(input.CutLines()) + kLinesTooLong + longest + kFirstLine + Grouped(input.FirstCutLine()));
  }
  if (input.EndMarkLine() > 0 && input.BytesAfterEndMark() > 0) {
    losses.push_back(Grouped(input.BytesAfterEndMark()) + kBytesAfterEndMark + Grouped(input.EndMarkLine()));
  }
  if (losses.empty()) return;
  for (const std::string& loss : losses) state.console.WriteError("tarnwick: " + input.Name() + ": " + loss);
  EndProgram(1);
}

void CreateNewFile(EditorState& state) {
  state.outputStatus = OutputStatus::kNotYetOpened;
  if (!OpenOutputFile(state, state.outputName, /*makeMissing=*/true)) {
    state.somethingFailed = true;
    WriteBadFileName(state.console);
    EndProgram(1);
  }
  NoteOutputStamp(state, state.outputName.Str());
  for (int i = 1; i <= 10; ++i) {
    LineRecord& line = state.lines.Append();
    FitWidth(line.text, 70);
    line.lineNumber = i;
    line.listMark = true;
    line.dataset = 1;
  }
  state.command.modified = true;
}

int LoadLines(EditorState& state, InputFile& input, LineTable& into) {
  into.Clear();
  int32_t started = GetTicks();
  int error = 0;
  do {
    LineRecord& line = into.Append();
    error = input.ReadLine(line.text, state.charset);
    if (error != 0) break;
    line.lineNumber = into.Count();
    line.deleteMark = false;
    line.listMark = false;
    line.dataset = 1;
    // A script's run goes on: its answer would be the script's next line.
    if (!state.scriptMode && into.Count() % kMemoryCheckEvery == 0 && TenthsSince(started) > kMemoryCheckTenths) {
      Beep(state);
      if (!AskYesNo(state, " memory low....continue? y/n > ")) CloseAndExit(state);
      state.console.EndLine();
      started = GetTicks();
    }
  } while (into.Count() < state.maxLines && !input.AtEnd());
  if (error == 0) error = input.Error();
  if (error != 0) return error;
  state.crLfLineEnds = input.OnlyCrLfLineEnds();
  // A script's file is refused as a whole instead (EndUnlessReadWhole).
  const bool scriptFile = state.scriptMode && !state.prompted;
  if (into.Count() >= state.maxLines && !scriptFile) {
    Console& console = state.console;
    console.EndLine();
    console.WriteLine(" Lines read have reached maximum: " + std::to_string(state.maxLines));
    console.WriteLine(" Any balance ignored");
    if (!input.AtEnd()) {
      console.WriteError("tarnwick: " + input.Name() + kMoreLinesThan + std::to_string(state.maxLines) + kRaiseTheCap);
    }
    PressEnter(state);
    console.EndLine();
  }
  return 0;
}

void WriteLoadLosses(EditorState& state, InputFile& input) {
  if (input.CutLines() > 0) {
    state.console.WriteLine(" " + std::to_string(input.CutLines()) + " lines were longer than " +
                            std::to_string(kLineCapacity) + " characters and were cut (first: line " +
                            std::to_string(input.FirstCutLine()) + ")");
  }
  const int markLine = input.EndMarkLine();
  if (markLine > 0) {
    const long long rest = input.BytesAfterEndMark();
    if (rest > 0) {
      state.console.WriteLine(" the file continues after an end mark (code 26) at line " + std::to_string(markLine) +
                              ": " + std::to_string(rest) + " bytes were not read");
    }
  }
}

void NoteLoadedFile(EditorState& state, InputFile& input) {
  const bool linesLeft = !input.AtEnd();
  const bool markLeft = input.EndMarkLine() > 0 && input.BytesAfterEndMark() > 0;
  const FileInfo& info = input.Info();
  state.notReadWhole = EditorState::UnreadPart{};
  if (linesLeft || markLeft || input.CutLines() > 0) {
    state.notReadWhole = EditorState::UnreadPart{input.Name(), info.device, info.inode};
  }
  NoteOutputStamp(state, input.Name(), info);
}

bool SavingDropsUnread(EditorState& state, const std::string& name) {
  const EditorState::UnreadPart& unread = state.notReadWhole;
  if (unread.name.empty()) return false;
  if (name == unread.name) return true;
  // The same file under another name (a link, another path to it).
  FileInfo info;
  return state.files.Stat(name, info) == 0 && info.device == unread.device && info.inode == unread.inode;
}

void NoteOutputStamp(EditorState& state, const std::string& name) {
  FileInfo info;
  if (state.files.Stat(name, info) != 0) {
    state.outputStamp = EditorState::FileStamp{};
    return;
  }
  NoteOutputStamp(state, name, info);
}

void NoteOutputStamp(EditorState& state, const std::string& name, const FileInfo& info) {
  state.outputStamp = EditorState::FileStamp{name, info.size, info.modifiedNs, info.device, info.inode};
}

bool ChangedOnDisk(EditorState& state, const std::string& name) {
  const EditorState::FileStamp& stamp = state.outputStamp;
  if (stamp.name.empty() || stamp.name != name) return false;
  FileInfo info;
  if (state.files.Stat(name, info) != 0) return false;  // gone: saving makes it anew
  return info.size != stamp.size || info.modifiedNs != stamp.modifiedNs || info.device != stamp.device ||
         info.inode != stamp.inode;
}

namespace {

// Refuses with the system's text for the error.
bool RefuseWithError(EditorState& state, int error) { return Refuse(state, std::strerror(error)); }

}  // namespace

bool OpenOutputFile(EditorState& state, const TextBase& name, bool makeMissing) {
  state.outputStatus = OutputStatus::kWritten;
  const std::string path = name.Str();
  if (NamesNoFile(path)) return Refuse(state, reason::kNotAFileName);
  // A directory can be neither read nor made into a file, and a FIFO or a
  // socket could make the save wait for ever: such a name is refused at once.
  FileInfo info;
  const bool exists = state.files.Stat(path, info) == 0;
  if (exists && info.kind == FileKind::kDirectory) return RefuseWithError(state, EISDIR);
  if (exists && (info.kind == FileKind::kFifo || info.kind == FileKind::kSocket)) {
    return Refuse(state, reason::kNotARegularFile);
  }
  // A file that exists but cannot be read is still asked about, so that it is
  // never replaced without the user's word.
  if (!exists && !makeMissing) {
    // The save writes a new file beside the name and renames it there: the
    // directory must take it.
    const std::string directory = DirectoryOf(path);
    FileInfo place;
    if (const int error = state.files.Stat(directory, place)) return RefuseWithError(state, error);
    if (place.kind != FileKind::kDirectory) return RefuseWithError(state, ENOTDIR);
    if (const int error = state.files.CheckWritable(directory)) return RefuseWithError(state, error);
    return true;
  }
  if (!exists) {
    FileSystem::Handle handle = -1;
    if (const int error = state.files.Open(path, OpenMode::kCreateNew, 0666, handle)) {
      return RefuseWithError(state, error);
    }
    if (const int error = state.files.Close(handle)) return RefuseWithError(state, error);
    return true;
  }
  Console& console = state.console;
  console.EndLine();
  console.WriteLine(" The file " + path + " already exists.");
  console.EndLine();
  console.WriteLine(" Enter option...");
  console.EndLine();
  console.WriteLine("   a - append (default)");
  console.WriteLine("   o - overwrite");
  console.WriteLine("   c - cancel");
  console.EndLine();
  console.Write(" > ");
  std::string reply = console.ReadLine(kLineCapacity);
  if (reply.empty()) reply = "a";
  if (reply.size() > 1) reply = "c";
  char choice = reply[0];
  if (choice >= 'a' && choice <= 'z') choice = static_cast<char>(choice - 'a' + 'A');
  if (choice == 'O') {
    // Nothing is discarded yet: the save replaces the file as a whole, and
    // until then it keeps its content.
    state.outputStatus = OutputStatus::kCreated;
    if (const int error = state.files.CheckWritable(path)) return RefuseWithError(state, error);
    return true;
  }
  if (choice == 'A') {
    state.outputStatus = OutputStatus::kAppended;
    FileSystem::Handle handle = -1;
    int error = state.files.Open(path, OpenMode::kAppend, 0666, handle);
    if (error == 0) error = state.files.Close(handle);
    if (error != 0) {
      WriteIoErrorMessage(state, kAppendOpenPosition, error, path);
      return RefuseWithError(state, error);
    }
    return true;
  }
  return Refuse(state, reason::kCancelled);
}

FileName AddDefaultExtension(const EditorState& state, const TextBase& name) {
  if (CharPosFrom('.', 1, name.View()) >= 0) return JoinPath(state.baseDirectory, name);
  const std::string_view extensions(kDefaultExtensions);
  // A candidate too long for a file name is not tried: cut, it would be
  // another file's name.
  if (name.Length() + 4 > kFileNameCapacity) return JoinPath(state.baseDirectory, name);
  for (std::size_t i = 0; i + 3 <= extensions.size(); i += 3) {
    FileName candidate(name);
    candidate.Append(".");
    candidate.Append(extensions.substr(i, 3));
    const FileName joined = JoinPath(state.baseDirectory, candidate);
    if (CanOpenForReading(state.files, joined.Str())) return joined;
  }
  return JoinPath(state.baseDirectory, name);
}

FileName JoinPath(const TextBase& directory, const TextBase& name) {
  const FileName file(name);
  if (CharPosFrom('\\', 1, file.View()) >= 0) return file;
  FileName joined(directory);
  joined.Append(file.View());
  return joined;
}

}  // namespace tarnwick
