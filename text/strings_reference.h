// The plain forms of the one-pass and blockwise text helpers: the rules step
// by step, by the first-occurrence helpers or a look at every place. The
// tests check the fast forms against these on random inputs; the program
// itself does not use them.
#pragma once

#include "text/text.h"

namespace tarnwick::reference {

// ReplaceFirstRepeatedly: ReplaceFirst until it gives false or has replaced
// limit times.
long ReplaceFirstRepeatedly(TextView newText, TextView oldText, TextBase& s, long limit);
// ExpandTabs: the first tab replaced by the blanks up to the next stop, again
// and again while a tab is left.
void ExpandTabs(TextBase& s, int width);
// TextPosWithin: every place from first to the last one at which the
// pattern still ends by last, compared character by character.
int TextPosWithin(TextView pattern, TextView s, int first, int last);
// CompressBlankCells: each cell of blanks, from the last whole cell back to
// the first, replaced by a tab.
void CompressBlankCells(TextBase& s, int width);

}  // namespace tarnwick::reference
