#include "selection/arguments.h"

// Placeholder until this module is built.
namespace tarnwick {

bool HasArguments(EditorState&) { return true; }
bool NothingLeft(EditorState&) { return true; }
bool ParseLineRange(EditorState&) { return true; }
bool ParseTextColumn(EditorState&) { return true; }
bool ParseDelimitedTexts(EditorState&) { return true; }
void BlankOut(std::string_view, Text&) {}
bool StartsNumeric(Text&) { return true; }
Text SliceText(std::string_view, int, int) { return {}; }
void ExpandEscapes(Text&, int&) {}

}  // namespace tarnwick
