#include "editor/command_table.h"

#include "editor/builtin_commands.h"
#include "editor/datasets.h"
#include "editor/save_restore.h"
#include "help/help_loader.h"
#include "help/help_pager.h"
#include "operations/between_lines.h"
#include "operations/columns.h"
#include "operations/delete_new.h"
#include "operations/replace.h"
#include "operations/scramble.h"
#include "operations/sorting.h"
#include "selection/arguments.h"
#include "selection/listing.h"
#include "selection/numeric_arguments.h"

namespace tarnwick {

namespace {

using C = std::array<ArgumentCheck, kMaxChecks>;

// Argument chains shared by several rows.
const C kGeneralList{ReleaseHelp, ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft};
const C kPageList{ParseLineRange, NothingLeft};
const C kMaskList{ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft, CheckPatternMask};
const C kSample{ParseCount, NothingLeft};
const C kReplace{HasArguments, ParseLineRange, ParseDelimitedTexts, NothingLeft};
const C kTabs{ParseLineRange, ParseCount, NothingLeft, CheckTabWidth};
const C kMoveMatch{HasArguments, ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft,
                   CheckPatternMask};
const C kSortKey{ParseSortKey, NothingLeft};
const C kScramble{ParseLineRange, ParseDelimitedTexts, ParseCount, NothingLeft};
const C kNoArguments{NothingLeft};
const C kNone{};

}  // namespace

// Searched in this order by LookUpCommand.
const std::array<CommandRow, kCommandRows> kCommandTable{{
    {"", 1, "LF", kGeneralList, ListLines},
    {"L", 1, "LF 1", kGeneralList, ListLines},
    {"LA", 4, "", kGeneralList, ListLines},
    {"LF", 2, "", kPageList, ListLines},
    {"LT", 3, "", kPageList, ListLines},
    {"LH", 8, "", kGeneralList, ListLines},
    {"LP", 5, "", kMaskList, ListMaskMatches},
    {"LX", 6, "", kGeneralList, ListLines},
    {"LS", 9, "", kSample, ListSample},
    {"LSX", 10, "", kSample, ListSample},
    {"PP", 21, "", kMoveMatch, MoveMatch},
    {"IP", 22, "", kMoveMatch, MoveMatch},
    {"CP", 23, "", kMoveMatch, MoveMatch},
    {"LPX", 7, "", kMaskList, ListMaskMatches},
    {"SM", 38, "", kNoArguments, EnterSubsetMode},
    {"SME", 39, "", kNoArguments, LeaveSubsetMode},
    {"SMA", 40, "", kNoArguments, LeaveSubsetMode},
    {"X", 35, "", kNoArguments, SwitchDataset},
    {"DX", 36, "", kNoArguments, ExchangeDatasets},
    {"PX", 37, "", kNoArguments, CombineDatasets},
    {"S", 24, "", kNone, StayAfterX},
    {"G", 25, "", kNone, GoAfterX},
    {"R", 11, "", kReplace, ReplaceText},
    {"O", 15, "", C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, NothingLeft}, OverlayText},
    {"II", 17, "",
     C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, ParseCount, NothingLeft, TakeOverlayLine},
     OverlayText},
    {"C", 18, "", C{HasArguments, ParseLineRange, ParseColumnTriple, NothingLeft}, CopyColumns},
    {"ML", 19, "", C{HasArguments, ParseLineRange, ParseDelimitedTexts, ParseTargetLine, NothingLeft}, MakeLines},
    {"MT", 20, "", C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts}, RearrangeText},
    {"A", 16, "", C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, CheckAlignAsterisk},
     AlignText},
    {"D", 26, "", C{HasArguments, ParseLineRange, ParseDelimitedTexts, NothingLeft}, DeleteLines},
    {"NL", 27, "", C{ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft}, NewLines},
    {"SAV", 41, "", kNoArguments, SaveCommand},
    {"SA", 42, "", kNone, SaveAs},
    {"RES", 43, "", kNoArguments, RestoreFile},
    {"I", 45, "", kNone, ShowStatus},
    {"NF", 44, "Q", kNone, nullptr},  // NF alone became Q before the lookup
    {"H", 46, "", kNone, HelpCommand},
    {"E", 33, "", kNoArguments, ToggleEcho},
    {"W", 32, "", kNone, SetWindowColumn},
    {"CBC", 34, "", kNone, SetFillChar},
    {"Q", 47, "", kNoArguments, QuitCommand},
    {"RA", 12, "", kReplace, ReplaceText},
    {"RT", 13, "", kTabs, ReplaceText},
    {"IT", 14, "", kTabs, ReplaceText},
    {"K", 28, "", kNone, KillHint},
    {"SD", 29, "", kSortKey, SortLines},
    {"SDE", 30, "", kSortKey, SortLines},
    {"SDX", 31, "", kSortKey, SortLines},
    {"ENC", 48, "", kScramble, ScrambleLines},
    {"DEC", 49, "", kScramble, ScrambleLines},
    {"DC", 50, "", kNone, DisableCommand},
    {"EC", 51, "", kNone, EnableCommand},
    {"___", 0, "", kNone, nullptr},  // sentinel
}};

LookUpResult LookUpCommand(std::string_view word) {
  for (int i = 0; i < kCommandRows; ++i) {
    if (word == kCommandTable[static_cast<std::size_t>(i)].name) {
      return {kCommandTable[static_cast<std::size_t>(i)].code, i + 1};
    }
  }
  return {kNotFound, 0};
}

const CommandRow* RowForCode(int code) {
  if (code <= 0) return nullptr;
  for (const CommandRow& row : kCommandTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

bool BlockedInSubsetMode(int code) {
  return code >= 0 && code < static_cast<int>(kSubsetOnlyBlocked.size()) &&
         kSubsetOnlyBlocked.test(static_cast<std::size_t>(code));
}

}  // namespace tarnwick
