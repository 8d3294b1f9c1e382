// The shared text operations: blank normalisation, finding characters and
// texts at or after a column, words, cutting and padding, tab expansion,
// first-occurrence replacement and character tests. Positions are 1-based.
// Helpers that change a text in place cut at that text's capacity.
#pragma once

#include <string_view>

#include "text/text.h"

namespace tarnwick {

// Character and text tests.
bool IsDigit(unsigned char c);
bool IsLetter(unsigned char c);  // ASCII A-Z, a-z
bool IsAllDigits(std::string_view s);   // false for the empty text
bool IsAllLetters(std::string_view s);  // false for the empty text
bool IsBlankText(std::string_view s);   // empty, or only blanks, tabs and CRs
bool IsSquashed(std::string_view s);

// Positions and counts. Which value means "nothing found" differs per helper.
int CharPosFrom(unsigned char ch, int start, std::string_view s);          // -1 when none
int LastCharPos(unsigned char ch, std::string_view s);                     // 0 when none
int TextPosFrom(std::string_view pattern, int start, std::string_view s);  // -1 when none
int TextPosWithin(std::string_view pattern, std::string_view s, int first, int last);  // 0 when none
int FirstNotIn(std::string_view chars, std::string_view s);                // 0 when none
int CountChar(unsigned char ch, std::string_view s);
int CountWords(std::string_view s);
Text ExtractWord(std::string_view s, int n);  // empty when there is no word n

// Changing a text in place.
void TrimLeadingBlanks(TextBase& s);
void TrimTrailingBlanks(TextBase& s);
void SquashBlanks(TextBase& s);
void CollapseBlanks(TextBase& s);
void SquashUpper(TextBase& s);
void UpperCase(TextBase& s);
void LowerCase(TextBase& s);
void AppendChar(TextBase& s, char ch);
void FitWidth(TextBase& s, int n);
void FitWidthWith(TextBase& s, int n, char fill);
void ExpandTabs(TextBase& s, int width);
bool ReplaceFirst(std::string_view newText, std::string_view oldText, TextBase& s);

// Convenience: a squashed (or squashed and upper-cased) copy.
Text Squashed(std::string_view s);
Text SquashedUpper(std::string_view s);

}  // namespace tarnwick
