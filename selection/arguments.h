// The argument grammar: line ranges, a column number glued to the texts, up
// to three delimited texts with the columns at which they were typed, and the
// tests for something or nothing left. Each parser reads and consumes
// state.argumentText, fills state.command and gives false for a malformed form.
#pragma once

#include <string_view>

#include "state/state.h"

namespace tarnwick {

bool HasArguments(EditorState& state, const CommandRow& row);
bool NothingLeft(EditorState& state, const CommandRow& row);
bool ParseLineRange(EditorState& state, const CommandRow& row);
bool ParseTextColumn(EditorState& state, const CommandRow& row);
bool ParseDelimitedTexts(EditorState& state, const CommandRow& row);

// Overwrites the first occurrence of part in s with as many blanks.
void BlankOut(TextView part, TextBase& s);
// Deletes the first occurrence of part from s.
void DeleteFirst(TextView part, TextBase& s);
// Whether the first character of s is c.
bool StartsWith(const TextBase& s, Char c);
// The first character of s that is no blank or tab is absent, a digit, or
// '>' (which is blanked); false for anything else.
bool StartsNumeric(TextBase& s);
// Characters a..b of s; empty when a <= 0, b < a or b > length.
Text SliceText(TextView s, int a, int b);
// "&&Tab" to tab and "&&Car" to carriage return; end moves left by what t lost.
void ExpandEscapes(TextBase& t, int& end);

// Typed numbers hold at most this value. A longer digit run reads as this
// value rather than as 0, which every parser takes for "nothing given": a
// column, count or line number that large lies beyond every line.
constexpr int kLargestNumber = 32767;
// The value of an all-digit text, kLargestNumber when it is larger (or,
// given a larger largest, read up to it and largest beyond it).
int BoundedDigitsValue(TextView digits, int largest = kLargestNumber);
// TakeSignedNumber, except that digits beyond 32767 read as +-kLargestNumber,
// or, given a larger largest, read up to it and beyond it as +-largest.
int TakeBoundedNumber(TextBase& s, int largest = kLargestNumber);
// The largest line number typed in a command reads as: the line cap, or
// 32767 when the cap is below it.
int LargestLineNumber(const EditorState& state);

}  // namespace tarnwick
