#include "editor/command_table.h"

#include "editor/builtin_commands.h"
#include "state/command_codes.h"
#include "operations/datasets.h"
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
#include "state/undo.h"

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
    {"", code::kL, "LF", kGeneralList, ListLines},
    {"L", code::kL, "LF 1", kGeneralList, ListLines},
    {"LA", code::kLA, "", kGeneralList, ListLines},
    {"LF", code::kLF, "", kPageList, ListLines},
    {"LT", code::kLT, "", kPageList, ListLines},
    {"LH", code::kLH, "", kGeneralList, ListLines},
    {"LP", code::kLP, "", kMaskList, ListMaskMatches},
    {"LX", code::kLX, "", kGeneralList, ListLines},
    {"LS", code::kLS, "", kSample, ListSample},
    {"LSX", code::kLSX, "", kSample, ListSample},
    {"PP", code::kPP, "", kMoveMatch, MoveMatch},
    {"IP", code::kIP, "", kMoveMatch, MoveMatch},
    {"CP", code::kCP, "", kMoveMatch, MoveMatch},
    {"LPX", code::kLPX, "", kMaskList, ListMaskMatches},
    {"SM", code::kSM, "", kNoArguments, EnterSubsetMode},
    {"SME", code::kSME, "", kNoArguments, LeaveSubsetMode},
    {"SMA", code::kSMA, "", kNoArguments, LeaveSubsetMode},
    {"X", code::kX, "", kNoArguments, SwitchDataset},
    {"DX", code::kDX, "", kNoArguments, ExchangeDatasets},
    {"PX", code::kPX, "", kNoArguments, CombineDatasets},
    {"S", code::kS, "", kNone, StayAfterX},
    {"G", code::kG, "", kNone, GoAfterX},
    {"R", code::kR, "", kReplace, ReplaceText},
    {"O", code::kO, "", C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, NothingLeft}, OverlayText},
    {"II", code::kII, "",
     C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, ParseCount, NothingLeft, TakeOverlayLine},
     OverlayText},
    {"C", code::kC, "", C{HasArguments, ParseLineRange, ParseColumnTriple, NothingLeft}, CopyColumns},
    {"ML", code::kML, "", C{HasArguments, ParseLineRange, ParseDelimitedTexts, ParseTargetLine, NothingLeft}, MakeLines},
    {"MT", code::kMT, "", C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts}, RearrangeText},
    {"A", code::kA, "", C{HasArguments, ParseLineRange, ParseTextColumn, ParseDelimitedTexts, CheckAlignAsterisk},
     AlignText},
    {"D", code::kD, "", C{HasArguments, ParseLineRange, ParseDelimitedTexts, NothingLeft}, DeleteLines},
    {"NL", code::kNL, "", C{ParseLineRange, ParseDelimitedTexts, ParseSignedNumber, NothingLeft}, NewLines},
    {"SAV", code::kSAV, "", kNoArguments, SaveCommand},
    {"SA", code::kSA, "", kNone, SaveAs},
    {"RES", code::kRES, "", kNoArguments, RestoreFile},
    {"I", code::kI, "", kNone, ShowStatus},
    {"NF", code::kNF, "Q", kNone, nullptr},  // NF alone became Q before the lookup
    {"H", code::kH, "", kNone, HelpCommand},
    {"E", code::kE, "", kNoArguments, ToggleEcho},
    {"W", code::kW, "", kNone, SetWindowColumn},
    {"CBC", code::kCBC, "", kNone, SetFillChar},
    {"Q", code::kQ, "", kNoArguments, QuitCommand},
    {"RA", code::kRA, "", kReplace, ReplaceText},
    {"RT", code::kRT, "", kTabs, ReplaceText},
    {"IT", code::kIT, "", kTabs, ReplaceText},
    {"K", code::kK, "", kNone, KillHint},
    {"SD", code::kSD, "", kSortKey, SortLines},
    {"SDE", code::kSDE, "", kSortKey, SortLines},
    {"SDX", code::kSDX, "", kSortKey, SortLines},
    {"ENC", code::kENC, "", kScramble, ScrambleLines},
    {"DEC", code::kDEC, "", kScramble, ScrambleLines},
    {"DC", code::kDC, "", kNone, DisableCommand},
    {"EC", code::kEC, "", kNone, EnableCommand},
    {"U", code::kU, "", kNoArguments, UndoChange},
    {"UND", code::kU, "", kNoArguments, UndoChange},  // UNDO, cut to three characters
    {"RED", code::kREDO, "", kNoArguments, RedoChange},  // REDO
    {"___", code::kRejected, "", kNone, nullptr},  // sentinel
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
