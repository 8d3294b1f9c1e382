#include "editor/startup.h"

#include <string>

#include "state/messages.h"
#include "state/program_exit.h"
#include "state/prompts.h"
#include "text/strings.h"
#include "platform/timing.h"

namespace tarnwick {

namespace {

constexpr const char* kProductName = "Tarnwick";
constexpr const char* kVersion = "3.2";
constexpr const char* kDefaultExtensions = "pgntxtbatdoc";
constexpr const char* kInputLabel = "  Input:  ";
constexpr int kMemoryCheckEvery = 100;
constexpr int kMemoryCheckTenths = 300;

void WriteBanner(Console& console) {
  console.EndLine();
  console.WriteLine(std::string(" ") + kProductName + " " + kVersion + " - a Column and Line Editor");
  console.EndLine();
  console.EndLine();
  console.WriteLine("   ( Maximum sized file  = " + std::to_string(kMaxLines) + " lines      )");
  console.WriteLine("   ( Maximum line length =   " + std::to_string(kLineCapacity) + " characters )");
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
    TerminatingError(state, " program was given more than one input parameter");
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
    WriteBanner(console);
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
    if (!haveAnswer) answer = AskForName(state);
    haveAnswer = false;
    SquashBlanks(answer);
    if (!answer.Empty()) {
      if (answer.Length() == 1) {
        if (answer.At(1) == 'Q' || answer.At(1) == 'q') CloseAndExit(state);
        Beep(state);
        console.EndLine();
        console.Write(" Is " + answer.Str() + " a file name? y/n > ");
        if (!AskYesNo(state)) continue;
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
    console.Write(" Cannot open " + state.inputName.Str() + ". Do you wish to create it? y/n > ");
    if (!AskYesNo(state)) continue;
    console.EndLine();
    CreateNewFile(state);
    return;
  }
}

void CreateNewFile(EditorState& state) {
  state.outputStatus = kNotYetOpened;
  OutputFile output;
  if (!OpenOutputFile(state, output, state.outputName)) {
    state.console.EndLine();
    state.console.WriteLine(" bad file name");
    state.console.EndLine();
    EndProgram(0);
  }
  output.Close();
  for (int i = 1; i <= 10; ++i) {
    LineRecord& line = state.lines.Append();
    FitWidth(line.text, 70);
    line.lineNumber = i;
    line.listMark = true;
    line.dataset = 1;
  }
  state.command.modified = true;
}

void LoadLines(EditorState& state, InputFile& input) {
  state.lines.Clear();
  int32_t started = GetTicks();
  do {
    LineRecord& line = state.lines.Append();
    ReportIoError(state, 593, input.ReadLine(line.text, state.charset));
    line.lineNumber = state.LineCount();
    line.deleteMark = false;
    line.listMark = false;
    line.dataset = 1;
    if (state.LineCount() % kMemoryCheckEvery == 0 && TenthsSince(started) > kMemoryCheckTenths) {
      Beep(state);
      state.console.Write(" memory low....continue? y/n > ");
      if (!AskYesNo(state)) CloseAndExit(state);
      state.console.EndLine();
      started = GetTicks();
    }
  } while (state.LineCount() < kMaxLines && !input.AtEnd());
  state.bareLineFeeds = input.OnlyBareLineFeeds();
  if (state.LineCount() >= kMaxLines) {
    Console& console = state.console;
    console.EndLine();
    console.WriteLine(" Lines read have reached maximum: " + std::to_string(kMaxLines));
    console.WriteLine(" Any balance ignored");
    PressEnter(state);
    console.EndLine();
  }
}

bool OpenOutputFile(EditorState& state, OutputFile& output, const TextBase& name) {
  state.outputStatus = kWritten;
  const std::string path = name.Str();
  // A directory can be neither read nor made into a file: the name is refused
  // at once, before any append could end the program over it.
  if (IsDirectory(path)) return false;
  // A file that exists but cannot be read is still asked about, so that it is
  // never replaced without the user's word.
  if (!FileExists(path)) return output.Open(path, OutputFile::Mode::kCreate) == 0;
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
    state.outputStatus = kCreated;
    return output.Open(path, OutputFile::Mode::kCreate) == 0;
  }
  if (choice == 'A') {
    state.outputStatus = kAppended;
    ReportIoError(state, 537, output.Open(path, OutputFile::Mode::kAppend));
    return true;
  }
  return false;
}

FileName AddDefaultExtension(const EditorState& state, const TextBase& name) {
  if (CharPosFrom('.', 1, name.View()) >= 0) return JoinPath(state.baseDirectory, name);
  const std::string_view extensions(kDefaultExtensions);
  for (std::size_t i = 0; i + 3 <= extensions.size(); i += 3) {
    BoundedText<63> candidate(name);
    candidate.Append(".");
    candidate.Append(extensions.substr(i, 3));
    const FileName joined = JoinPath(state.baseDirectory, candidate);
    if (CanOpenForReading(joined.Str())) return joined;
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
