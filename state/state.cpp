/*
 * Builds the editing state and resets it for another run. The constructor takes the character set
 * from the console and seeds the random generator from the clock; a reset leaves both as they are.
 */
#include "state/state.h"

#include <chrono>

#include "state/command_codes.h"

namespace tarnwick {

EditorState::EditorState(Console& c, FileSystem& f)
    : console(c),
      files(f),
      charset(c.Utf8() ? Charset::kUtf8 : Charset::kBytes),
      random(static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count())) {
  SetInitialCommandSets(*this);
  lines.Reserve(kMaxLines);
}

EditorState::~EditorState() = default;

void SetInitialCommandSets(EditorState& state) {
  state.disabledCommands.reset();
  // SME and SMA wait for subset mode; ENC and DEC wait for EC.
  for (int code : {code::kSME, code::kSMA, code::kENC, code::kDEC}) {
    state.disabledCommands.set(static_cast<std::size_t>(code));
  }
  // Built as the complement of the disabled set, so each code is in exactly one of the two.
  state.enabledCommands.set();  // every code, kRejected and kNotFound included
  state.enabledCommands &= ~state.disabledCommands;
}

void ResetRunState(EditorState& state) {
  state.lines.Clear();
  // Clearing keeps the vector's capacity, so this allocates only when maxLines exceeds it.
  state.lines.Reserve(state.maxLines);
  state.command = CommandRecord{};
  ResetHistory(state.history);
  state.newFileRequested = false;
  state.savedName.Clear();
  state.inputName = kDefaultFileName;
  state.crLfLineEnds = false;
  state.outputStamp = EditorState::FileStamp{};
  state.notReadWhole = EditorState::UnreadPart{};
}

}  // namespace tarnwick
