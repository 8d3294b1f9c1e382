// Writing the whole line table to a file so that no failure can cost the
// file its previous content. Replacing writes a new file beside the target
// and renames it over the target; where a rename cannot serve (other hard
// links, a directory that may not be written, a device) the file is written
// in place after its old content has been copied to a backup. Appending
// cuts the file back to its old length when anything fails. No temporary
// file is left behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "state/line_store.h"

namespace tarnwick {

enum class WriteMode { kReplace, kAppend };

struct WriteOutcome {
  int error = 0;           // 0: written; otherwise the system's error code
  bool refused = false;    // the target is a FIFO or a socket: nothing was tried
  std::string backupKept;  // set only when restoring the old content failed: it is here
  FileInfo written;        // the target after a successful write
};

// Writes lines 1 to Count() of lines, each without its trailing blanks and
// followed by lineEnd, to target (a symbolic link is followed). Does not
// change the table. Running out of memory is reported as ENOMEM.
WriteOutcome WriteTableSafely(FileSystem& files, const LineTable& lines, const std::string& target, WriteMode mode,
                              std::string_view lineEnd);

}  // namespace tarnwick
