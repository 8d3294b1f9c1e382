#include "selection/ranges.h"

// Placeholder until this module is built.
namespace tarnwick {

LineSpan ResolveRange(EditorState&) { return {}; }
LineSpan PageRange(EditorState&, int) { return {}; }
std::string_view DisplayedWindow(const EditorState&, const LineRecord&) { return {}; }
bool InCurrentDataset(const EditorState&, int) { return false; }
bool MatchesText(const EditorState&, int) { return false; }
bool MatchesMask(EditorState&, int) { return false; }
void MarkWithContext(EditorState&, int) {}
void ExchangeMarkedLines(EditorState&) {}
void ShowDatasetName(EditorState&, bool) {}
const char* DatasetName(int dataset) { return dataset == 0 ? "hidden" : "primary"; }

}  // namespace tarnwick
