// Message texts that more than one module writes. A text used in one place
// only stays next to the code that writes it.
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

// How the output file was last opened (outputStatus); the save report names it.
constexpr const char* kWritten = "written";

// The file name the editor takes when none is given.
constexpr const char* kDefaultFileName = "trial.txt";
constexpr const char* kAppended = "appended";
constexpr const char* kCreated = "created";
constexpr const char* kNotYetOpened = "RETURN";  // set just before the output file is opened

}  // namespace tarnwick
