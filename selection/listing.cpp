#include "selection/listing.h"

// Placeholder until this module is built.
namespace tarnwick {

void ListLines(EditorState& state) { state.command.code = 0; }
void ListMaskMatches(EditorState& state) { state.command.code = 0; }
void ListSample(EditorState& state) { state.command.code = 0; }
void ListMarkedLines(EditorState& state) {
  for (int i = 1; i <= state.LineCount(); ++i) state.lines.Line(i).listMark = false;
}
std::string FormatListLine(const EditorState&, int, std::string_view) { return {}; }
void ShowRuler(EditorState&) {}
bool KillRequested(EditorState&) { return false; }
void ClearListMarks(EditorState& state) {
  for (int i = 1; i <= state.LineCount(); ++i) state.lines.Line(i).listMark = false;
}

}  // namespace tarnwick
