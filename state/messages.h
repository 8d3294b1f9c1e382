// Message texts that more than one module writes. A text used in one place
// only stays next to the code that writes it.
#pragma once

namespace tarnwick {

constexpr const char* kRecordsRead = " records read - ";
constexpr const char* kInvalidCommand = " invalid command";
constexpr const char* kSubsetDisabled = " subset mode - command disabled (see Help Subset)";
constexpr const char* kFileNotSaved = " file not saved";

// How the output file was last opened (outputStatus); the save report names it.
constexpr const char* kWritten = "written";
constexpr const char* kAppended = "appended";
constexpr const char* kCreated = "created";
constexpr const char* kNotYetOpened = "RETURN";  // set just before the output file is opened

}  // namespace tarnwick
