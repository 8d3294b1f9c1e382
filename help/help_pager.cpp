#include "help/help_pager.h"

// Placeholder until this module is built.
namespace tarnwick {

void ShowHelp(EditorState&, HelpIndex&, Text&, LineText&) {}
void MakeHelpCommand(const Text&, LineText&) {}
void HelpCommand(EditorState& state) { state.command.code = 0; }

}  // namespace tarnwick
