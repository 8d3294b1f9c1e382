#include "state/state.h"

#include <chrono>

namespace tarnwick {

EditorState::EditorState(Console& c)
    : console(c),
      charset(c.Utf8() ? Charset::kUtf8 : Charset::kBytes),
      random(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {
  SetInitialCommandSets(*this);
  lines.Reserve(kMaxLines);
}

EditorState::~EditorState() = default;

void SetInitialCommandSets(EditorState& state) {
  state.disabledCommands.reset();
  for (int code : {39, 40, 48, 49}) state.disabledCommands.set(static_cast<std::size_t>(code));
  state.enabledCommands.reset();
  for (int code = 0; code <= 52; ++code) state.enabledCommands.set(static_cast<std::size_t>(code));
  state.enabledCommands &= ~state.disabledCommands;
}

void ResetRunState(EditorState& state) {
  state.lines.Clear();
  state.lines.Reserve(kMaxLines);
  state.command = CommandRecord{};
  state.newFileRequested = false;
  state.savedName.Clear();
  state.inputName = "trial.txt";
  state.bareLineFeeds = false;
}

}  // namespace tarnwick
