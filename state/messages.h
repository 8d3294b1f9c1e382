// Message texts that more than one module writes, and every text added
// since; a few older texts used in one place only stay next to the code
// that writes them.
#pragma once

namespace tarnwick {

constexpr const char* kRecordsRead = " records read - ";
constexpr const char* kInvalidCommand = " invalid command";
constexpr const char* kSubsetDisabled = " subset mode - command disabled (see Help Subset)";
constexpr const char* kFileNotSaved = " file not saved";
constexpr const char* kUndone = " undone: ";  // followed by the command line of the change
constexpr const char* kNothingToUndo = " nothing to undo";
constexpr const char* kRedone = " redone: ";
constexpr const char* kNothingToRedo = " nothing to redo";

// The words of OutputStatus (state.h); the save report names how it wrote.
constexpr const char* kWritten = "written";
constexpr const char* kAppended = "appended";
constexpr const char* kCreated = "created";
constexpr const char* kNotYetOpened = "RETURN";  // set just before the output file is opened

// The yes/no question while lines are unsaved: an answer that is neither
// asks again.
constexpr const char* kPleaseAnswer = " please answer y or n";

// A file the load left something of (lines beyond the cap, cut lines, data
// after an end mark): saving over it asks first, and I says so.
constexpr const char* kNotReadWholeQuestion =
    " the file was not read whole - saving will drop what was not read - save anyway? y/n > ";
constexpr const char* kNotReadWholeMark = " (not read whole)";
// On standard error at a load that stopped at the cap: "tarnwick: ", the
// file, " has more than ", the cap, and this.
constexpr const char* kMoreLinesThan = " has more than ";
constexpr const char* kRaiseTheCap = " lines; --max-lines raises the cap up to 99999";

// The options: more than one file, and a cap out of its range (status 2).
constexpr const char* kOneFileAtMost = "tarnwick: one file at most; try --help";
constexpr const char* kBadMaxLines = "tarnwick: --max-lines takes a number from 1 to 99999; try --help";
constexpr const char* kScriptNeedsFile = "tarnwick: -s needs a file; try --help";

// A script's file that cannot be read whole ends the run before any command:
// "tarnwick: ", the name, ": " and one of these (numbers grouped by commas).
constexpr const char* kLinesMoreThan = " lines, more than ";      // the lines in the file, this, the cap
constexpr const char* kLineTooLong = " is longer than ";          // "line ", its number, this, 160, kCharacters
constexpr const char* kLinesTooLong = " lines are longer than ";  // the count, this, 160, kCharacters, kFirstLine
constexpr const char* kCharacters = " characters";
constexpr const char* kFirstLine = ", the first is line ";
constexpr const char* kBytesAfterEndMark = " bytes after an end mark (code 26) in line ";

// On standard error in batch mode, for each refused command: "tarnwick:
// line ", the command line's number in the input (answers to questions
// counted too), ": ", the command line as typed, ": " and the reason
// (state/reasons.h).
constexpr const char* kErrorAtLine = "tarnwick: line ";

// Before the first prompt: a recovery file of the input file newer than the
// file. A blank, its name, kRecoveryHolds, the time of its last change
// (YYYY-MM-DD HH:MM), kRecoveryNotRead.
constexpr const char* kRecoveryHolds = " holds unsaved changes of an earlier run (";
constexpr const char* kRecoveryNotRead = "); RES does not read it, open it as a file to use it";

// Memory running out before the first prompt (status 1), and while the
// history records a change (the change itself stays).
constexpr const char* kNoMemoryToStart = " not enough memory to start";
constexpr const char* kHistoryCleared = " not enough memory - undo history cleared";

// After a save's report line: what the save could not tidy up. Each is
// followed by the reason; the backup's by its name first.
constexpr const char* kDirectoryNotSynced = " saved, but the directory could not be synced: ";
constexpr const char* kBackupNotRemoved = " the backup of the previous content could not be removed: ";

// The file name the editor takes when none is given.
constexpr const char* kDefaultFileName = "trial.txt";

}  // namespace tarnwick
