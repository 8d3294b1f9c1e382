/*
 * Holds the constant table that ties command names to codes, argument checks, operations and
 * option flags, and answers questions about it. LookUpCommand goes from a typed name to a code and
 * a row number, RowForCode goes back from a code to the row that describes it, and the last two
 * functions test a code against the subset mode sets. Nothing here changes at run time. A new
 * command needs a code between kL and kREDO and a row whose name no earlier row has; a
 * compile-time test below compares the codes with the rows.
 */
#include "editor/command_table.h"

#include "editor/builtin_commands.h"
#include "editor/save_restore.h"
#include "help/help_loader.h"
#include "help/help_pager.h"
#include "operations/between_lines.h"
#include "operations/columns.h"
#include "operations/datasets.h"
#include "operations/delete_new.h"
#include "operations/replace.h"
#include "operations/scramble.h"
#include "operations/sorting.h"
#include "selection/arguments.h"
#include "selection/listing.h"
#include "selection/numeric_arguments.h"
#include "state/undo.h"

namespace tarnwick {

namespace {

using C = std::array<ArgumentCheck, kMaxChecks>;
using namespace code;

// Argument chains shared by several rows.
// clang-format off
constexpr C kGeneralList{ReleaseHelp, ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft};
// LF and LT take a line range and no search texts, so their rows set no delimiters either.
constexpr C kPageList{ParseLineRange, NothingLeft};
// CheckPatternMask stands behind the parsers because it judges what they have gathered. LP and LPX
// share the chain and differ in whether the listed lines are exchanged or kept.
constexpr C kMaskList{ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft, CheckPatternMask};
constexpr C kSample{ParseCount, NothingLeft};
constexpr C kReplace{HasArguments, ParseLineRange, ParseDelimitedTexts, NothingLeft};
// The width check has to follow ParseCount, which reads the number. RT and IT share the chain; the
// replace step in the row gives the direction.
constexpr C kTabs{ParseLineRange, ParseCount, NothingLeft, CheckTabWidth};
// Unlike kMaskList this begins with HasArguments. PP, IP and CP share it and the operation
// MoveMatch, which can tell them apart by flags: PP sets takesMatch and replacesAnchor, IP
// takesMatch alone, CP neither.
constexpr C kMoveMatch{HasArguments, ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft,
                       CheckPatternMask};
// KeepSortKey stands last, behind NothingLeft, so that a chain stopped by leftover text does not
// reach it.
constexpr C kSortKey{ParseSortKey, NothingLeft, KeepSortKey};
constexpr C kScramble{ParseLineRange, ParseDelimitedTexts, ParseCount, NothingLeft};
// Not the same as kNone: this chain still has NothingLeft look for text after the command.
constexpr C kNoArguments{NothingLeft};
// No check at all. Operations such as those of W, CBC, DC and EC read the raw argument text and
// refuse it themselves, so a new row with this chain must have an operation that copes with
// whatever was typed.
constexpr C kNone{};
// clang-format on

}  // namespace

// Searched in this order by LookUpCommand. std::to_array sizes the table from
// its rows, so a row too many or too few does not compile.
// clang-format off
constexpr std::array<CommandRow, kCommandRows> kCommandTable = std::to_array<CommandRow>({
    // The empty line (short form of LF) and the list commands.
    {.name = "", .code = kL, .expansion = "LF", .checks = kGeneralList, .operation = ListLines,
     .delimiters = kOneText, .takesSearchWord = true, .keepsLines = true},
    {.name = "L", .code = kL, .expansion = "LF 1", .checks = kGeneralList, .operation = ListLines,
     .delimiters = kOneText, .takesSearchWord = true, .keepsLines = true},
    {.name = "LA", .code = kLA, .checks = kGeneralList, .operation = ListLines, .delimiters = kAnyTexts,
     .keepsLines = true},
    {.name = "LF", .code = kLF, .checks = kPageList, .operation = ListLines, .paging = Paging::kForward,
     .keepsLines = true},
    {.name = "LT", .code = kLT, .checks = kPageList, .operation = ListLines, .paging = Paging::kBackward,
     .keepsLines = true},
    {.name = "LH", .code = kLH, .checks = kGeneralList, .operation = ListLines, .delimiters = kOneText,
     .listing = {.showsTabs = true}, .keepsLines = true},
    {.name = "LP", .code = kLP, .checks = kMaskList, .operation = ListMaskMatches, .delimiters = kTwoTexts,
     .keepsLines = true},
    {.name = "LX", .code = kLX, .checks = kGeneralList, .operation = ListLines, .delimiters = kOneText,
     .takesSearchWord = true, .listing = {.silentWithoutEcho = true}, .exchangesListed = true},
    {.name = "LS", .code = kLS, .checks = kSample, .operation = ListSample, .keepsLines = true},
    {.name = "LSX", .code = kLSX, .checks = kSample, .operation = ListSample, .exchangesListed = true},
    // Moving a pattern match next to an anchor.
    {.name = "PP", .code = kPP, .checks = kMoveMatch, .operation = MoveMatch, .delimiters = kThreeTexts,
     .takesMatch = true, .replacesAnchor = true},
    {.name = "IP", .code = kIP, .checks = kMoveMatch, .operation = MoveMatch, .delimiters = kThreeTexts,
     .takesMatch = true},
    {.name = "CP", .code = kCP, .checks = kMoveMatch, .operation = MoveMatch, .delimiters = kThreeTexts},
    {.name = "LPX", .code = kLPX, .checks = kMaskList, .operation = ListMaskMatches, .delimiters = kTwoTexts,
     .exchangesListed = true},
    // Datasets and subset mode.
    {.name = "SM", .code = kSM, .checks = kNoArguments, .operation = EnterSubsetMode},
    {.name = "SME", .code = kSME, .checks = kNoArguments, .operation = LeaveSubsetMode,
     .keepsSubsetChanges = true},
    {.name = "SMA", .code = kSMA, .checks = kNoArguments, .operation = LeaveSubsetMode},
    {.name = "X", .code = kX, .checks = kNoArguments, .operation = SwitchDataset},
    {.name = "DX", .code = kDX, .checks = kNoArguments, .operation = ExchangeDatasets},
    {.name = "PX", .code = kPX, .checks = kNoArguments, .operation = CombineDatasets},
    {.name = "S", .code = kS, .checks = kNone, .operation = StayAfterX, .keepsLines = true},
    {.name = "G", .code = kG, .checks = kNone, .operation = GoAfterX, .keepsLines = true},
    // Changing text.
    {.name = "R", .code = kR, .checks = kReplace, .operation = ReplaceText, .delimiters = kTwoTexts,
     .replace = ReplaceStep::kFirstShown},
    {.name = "O", .code = kO,
     .checks = C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, NothingLeft},
     .operation = OverlayText, .delimiters = kOneOrTwoTexts, .textInWindow = true},
    {.name = "II", .code = kII,
     .checks = C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, ParseCount, NothingLeft,
                 TakeOverlayLine},
     .operation = OverlayText, .delimiters = kAnyTexts, .rewritesLine = true},
    {.name = "C", .code = kC, .checks = C{HasArguments, ParseLineRange, ParseColumnTriple, NothingLeft},
     .operation = CopyColumns},
    {.name = "ML", .code = kML,
     .checks = C{HasArguments, ParseLineRange, ParseDelimitedTexts, ParseTargetLine, NothingLeft},
     .operation = MakeLines, .delimiters = kAnyTexts, .keepsRangeTail = true},
    {.name = "MT", .code = kMT, .checks = C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts},
     .operation = RearrangeText, .delimiters = kOneText, .textInWindow = true},
    {.name = "A", .code = kA,
     .checks = C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, CheckAlignAsterisk},
     .operation = AlignText, .delimiters = kOneText, .textInWindow = true},
    {.name = "D", .code = kD, .checks = C{HasArguments, ParseLineRange, ParseDelimitedTexts, NothingLeft},
     .operation = DeleteLines, .delimiters = kOneText},
    {.name = "NL", .code = kNL,
     .checks = C{ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft, SetNewLinesDefaults},
     .operation = NewLines, .delimiters = kOneOrTwoTexts},
    // Files, status, help and the settings.
    {.name = "SAV", .code = kSAV, .checks = kNoArguments, .operation = SaveCommand, .keepsLines = true},
    {.name = "SA", .code = kSA, .checks = kNone, .operation = SaveAs, .keepsLines = true},
    {.name = "RES", .code = kRES, .checks = kNoArguments, .operation = RestoreFile},
    {.name = "I", .code = kI, .checks = kNone, .operation = ShowStatus, .keepsLines = true},
    {.name = "NF", .code = kNF, .expansion = "Q", .checks = kNone},  // NF alone became Q before the lookup
    {.name = "H", .code = kH, .checks = kNone, .operation = HelpCommand, .keepsLines = true},
    {.name = "E", .code = kE, .checks = kNoArguments, .operation = ToggleEcho, .keepsLines = true},
    {.name = "W", .code = kW, .checks = kNone, .operation = SetWindowColumn, .keepsLines = true},
    {.name = "CBC", .code = kCBC, .checks = kNone, .operation = SetFillChar, .keepsLines = true},
    {.name = "Q", .code = kQ, .checks = kNoArguments, .operation = QuitCommand, .keepsLines = true},
    {.name = "RA", .code = kRA, .checks = kReplace, .operation = ReplaceText, .delimiters = kTwoTexts,
     .replace = ReplaceStep::kEveryOccurrence},
    {.name = "RT", .code = kRT, .checks = kTabs, .operation = ReplaceText, .replace = ReplaceStep::kTabsToBlanks},
    {.name = "IT", .code = kIT, .checks = kTabs, .operation = ReplaceText, .replace = ReplaceStep::kBlanksToTabs},
    {.name = "K", .code = kK, .checks = kNone, .operation = KillHint, .keepsLines = true},
    // Sorting.
    {.name = "SD", .code = kSD, .checks = kSortKey, .operation = SortLines, .sort = SortStep::kSortOnly},
    {.name = "SDE", .code = kSDE, .checks = kSortKey, .operation = SortLines, .sort = SortStep::kListEqualKeys},
    {.name = "SDX", .code = kSDX, .checks = kSortKey, .operation = SortLines, .sort = SortStep::kMoveEqualKeys},
    // Scrambling, and the command sets.
    {.name = "ENC", .code = kENC, .checks = kScramble, .operation = ScrambleLines, .delimiters = kOneText},
    {.name = "DEC", .code = kDEC, .checks = kScramble, .operation = ScrambleLines, .delimiters = kOneText,
     .decodes = true},
    {.name = "DC", .code = kDC, .checks = kNone, .operation = DisableCommand, .keepsLines = true},
    {.name = "EC", .code = kEC, .checks = kNone, .operation = EnableCommand, .keepsLines = true},
    // Taking changes back and putting them back.
    {.name = "U", .code = kU, .checks = kNoArguments, .operation = UndoChange},
    {.name = "UND", .code = kU, .checks = kNoArguments, .operation = UndoChange},  // UNDO, cut to three characters
    {.name = "RED", .code = kREDO, .title = "REDO", .checks = kNoArguments, .operation = RedoChange},  // REDO
    {.name = "___", .code = kRejected, .checks = kNone},  // sentinel
});
// clang-format on

namespace {

// Every code from kL to kREDO has a row, and no row carries a code beyond them.
constexpr bool EveryCodeHasARow() {
  // Walks the codes as consecutive numbers, so a gap in the numbering fails just as a forgotten
  // row does. One row for a code is enough, and more are allowed: kL belongs to the empty name and
  // to L, kU to U and UND.
  for (int c = kL; c <= kREDO; ++c) {
    bool found = false;
    for (const CommandRow& row : kCommandTable) found = found || row.code == c;
    if (!found) return false;
  }
  // The first pass cannot notice a row with a foreign code, so the rows are gone through as well.
  // The lower bound is kRejected and not kL because the sentinel row carries kRejected. A code
  // added after kREDO fails here until both bounds are moved.
  for (const CommandRow& row : kCommandTable) {
    if (row.code < kRejected || row.code > kREDO) return false;
  }
  return true;
}
// Evaluated while compiling, so the nested loops cost nothing at run time. Names are not compared:
// of two rows with the same name the later one could not be reached by LookUpCommand.
static_assert(EveryCodeHasARow());

}  // namespace

// Compares the whole word exactly, case included, so the caller must bring it to upper case and to
// the table's spelling first: "RED" is found, "REDO" is not. The word "___" finds the sentinel and
// gives kRejected, which a caller must expect besides kNotFound.
LookUpResult LookUpCommand(std::string_view word) {
  for (int i = 0; i < kCommandRows; ++i) {
    if (word == kCommandTable[static_cast<std::size_t>(i)].name) {
      // The row number counts from 1 to leave 0 for a word not found: "" gives 1, "L" gives 2,
      // "LA" gives 3. Subtract 1 before indexing the table with it.
      return {kCommandTable[static_cast<std::size_t>(i)].code, i + 1};
    }
  }
  return {code::kNotFound, 0};
}

// The pointer leads into the constant table, so it stays valid and is not to be freed. It is null
// for a code that no row carries. Where rows share a code the first named one is returned: kU
// gives U, not UND.
const CommandRow* RowForCode(int code) {
  // Without this test kRejected would find the sentinel and return "___" as if it were a command.
  if (code <= code::kRejected) return nullptr;
  // The empty line's row carries L's contract without L's name, which a
  // reason may show.
  for (const CommandRow& row : kCommandTable) {
    // For kL this passes over the first row, whose name is empty, and returns the row of L.
    if (row.code == code && row.name[0] != '\0') return &row;
  }
  return nullptr;
}

// Tells only whether the code is in the set; whether subset mode is on is for the caller to ask. A
// code outside the set's range gives false, so false does not mean that the command exists.
bool BlockedInSubsetMode(int code) {
  return code >= code::kRejected && code < static_cast<int>(kSubsetOnlyBlocked.size()) &&
         kSubsetOnlyBlocked.test(static_cast<std::size_t>(code));
}

bool OnlyInSubsetMode(int code) {
  // The bounds come first, and && stops there: a negative code cast to std::size_t would become a
  // huge position. The size is cast to int so that the comparison stays signed; against an
  // unsigned size, -1 would count as large.
  return code >= code::kRejected && code < static_cast<int>(kSubsetOnlyAllowed.size()) &&
         kSubsetOnlyAllowed.test(static_cast<std::size_t>(code));
}

}  // namespace tarnwick
