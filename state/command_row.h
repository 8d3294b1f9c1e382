// One command's whole contract: its word, code and short-form expansion, the
// chain of argument checks and the operation, and the facts the shared
// parsers and operations need about it. The parsers and operations are handed
// the row and read these fields; none of them asks which command it serves.
// The rows themselves are the command table (editor/command_table.cpp).
#pragma once

#include <array>

#include "state/command_codes.h"
#include "text/text.h"

namespace tarnwick {

struct EditorState;
struct CommandRow;

// An argument check gives false for a malformed form; an operation gives
// false when it refuses the command. Either way the dispatcher reports it.
using ArgumentCheck = bool (*)(EditorState&, const CommandRow&);
using Operation = bool (*)(EditorState&, const CommandRow&);

inline constexpr int kMaxChecks = 7;

// How many delimiters the command takes when it is given texts at all.
struct DelimiterRange {
  int least = 0;
  int most = kMaxText;
};
inline constexpr DelimiterRange kOneText{2, 2};
inline constexpr DelimiterRange kOneOrTwoTexts{2, 3};
inline constexpr DelimiterRange kTwoTexts{3, 3};
inline constexpr DelimiterRange kThreeTexts{4, 4};
inline constexpr DelimiterRange kAnyTexts{0, kMaxText};  // only the first three are taken

// Where the lines of a command without a typed last line come from.
enum class Paging {
  kNone,      // the typed range, clamped to the table
  kForward,   // LF: the page from the start line on
  kBackward,  // LT: the page that ends at the start line
};

// How the end-of-command listing shows the marked lines.
struct ListingStyle {
  bool showsTabs = false;          // LH: tab and carriage return as visible glyphs
  bool silentWithoutEcho = false;  // LX: with echo off the lines move without being shown
};

// The step in which R, RA, RT and IT differ.
enum class ReplaceStep {
  kFirstShown,       // R: the first occurrence inside the displayed columns
  kEveryOccurrence,  // RA: every occurrence in the whole line
  kTabsToBlanks,     // RT
  kBlanksToTabs,     // IT: the filter texts of RT, exchanged
};

// What SD, SDE and SDX do after sorting.
enum class SortStep {
  kSortOnly,       // SD
  kListEqualKeys,  // SDE: list the lines whose key equals a neighbour's
  kMoveEqualKeys,  // SDX: move those lines to the other dataset
};

struct CommandRow {
  const char* name = "";
  int code = code::kRejected;
  const char* expansion = "";                      // what the word alone stands for (L, the empty line)
  const char* title = "";                          // the name a reason gives it, where the word looked up is cut (REDO)
  std::array<ArgumentCheck, kMaxChecks> checks{};  // run in order until the first null
  Operation operation = nullptr;                   // null: the command is always rejected

  // Argument grammar.
  DelimiterRange delimiters = kAnyTexts;
  bool textInWindow = false;     // a complete text 1 that starts at or right of the first shown column
  bool keepsRangeTail = false;   // words after a dashed range stay for the later parsers
  bool takesSearchWord = false;  // a single plain word argument is searched for, as /word/

  // Line selection and listing.
  Paging paging = Paging::kNone;
  ListingStyle listing = {};
  bool exchangesListed = false;  // the listed lines move to the other dataset

  // Steps in which commands sharing one operation differ.
  ReplaceStep replace = ReplaceStep::kFirstShown;
  bool rewritesLine = false;    // II: the line ends after the text and moves right with the window
  bool takesMatch = false;      // PP, IP: the match leaves its place (CP copies it)
  bool replacesAnchor = false;  // PP: the match goes in place of the anchor, else after it
  SortStep sort = SortStep::kSortOnly;
  bool decodes = false;             // DEC undoes ENC
  bool keepsSubsetChanges = false;  // SME: the subset's lines go back into the full table
  // History.
  // Never changes a line (a save's trimmed blanks aside, which it tells the
  // history itself): the history need not look at the lines before or after it.
  bool keepsLines = false;
};

}  // namespace tarnwick
