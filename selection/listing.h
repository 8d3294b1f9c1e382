// The list commands, the end-of-command listing of marked lines, the
// 76-character listing line, the column ruler and the kill key.
#pragma once

#include <string>
#include <string_view>

#include "state/state.h"

namespace tarnwick {

constexpr int kListingWidth = 76;

void ListLines(EditorState& state);        // L, LF, LT, LA, LX, LH
void ListMaskMatches(EditorState& state);  // LP, LPX
void ListSample(EditorState& state);       // LS, LSX
void ListMarkedLines(EditorState& state);
std::string FormatListLine(const EditorState& state, int lineNumber, TextView text);
void ShowRuler(EditorState& state);
bool KillRequested(EditorState& state);
void ClearListMarks(EditorState& state);

}  // namespace tarnwick
