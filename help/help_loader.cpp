#include "help/help_loader.h"

// Placeholder until this module is built.
namespace tarnwick {

std::unique_ptr<HelpIndex> LoadHelpIndex(EditorState&, std::unique_ptr<HelpIndex> current, const char*) { return current; }
void FreeHelpIndex(std::unique_ptr<HelpIndex>& index) { index.reset(); }
bool ReleaseHelp(EditorState& state) { if (state.help) FreeHelpIndex(state.help); return true; }

}  // namespace tarnwick
