// The list commands, the end-of-command listing of marked lines, the
// 76-character listing line, the column ruler and the kill key.
#pragma once

#include <string>
#include <string_view>

#include "state/state.h"

namespace tarnwick {

constexpr int kListingWidth = 76;

bool ListLines(EditorState& state, const CommandRow& row);        // L, LF, LT, LA, LX, LH
bool ListMaskMatches(EditorState& state, const CommandRow& row);  // LP, LPX
bool ListSample(EditorState& state, const CommandRow& row);       // LS, LSX
// The end-of-command listing: the marked lines in table order, every mark
// cleared, then the ruler.
void ListMarkedLines(EditorState& state, ListingStyle style = {});
std::string FormatListLine(const EditorState& state, int lineNumber, TextView text, ListingStyle style = {});
void ShowRuler(EditorState& state);
bool KillRequested(EditorState& state);
void ClearListMarks(EditorState& state);

}  // namespace tarnwick
