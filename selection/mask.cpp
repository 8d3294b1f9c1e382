#include "selection/mask.h"

// Placeholder until this module is built.
namespace tarnwick {

bool FindMaskMatches(EditorState&, std::string_view, std::string_view, std::string_view, MatchPositions&) { return false; }
int FirstMaskMatch(EditorState&, std::string_view, std::string_view, std::string_view) { return 0; }

}  // namespace tarnwick
