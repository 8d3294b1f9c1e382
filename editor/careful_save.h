// Writing the whole line table to a file so that no failure can cost the
// file its previous content. Replacing writes a new file beside the target
// and renames it over the target; where a rename cannot serve (other hard
// links, a directory that may not be written, a device) the file is written
// in place after its old content has been copied to a backup. Appending
// cuts the file back to its old length when anything fails. No temporary
// file is left behind, and those that saves killed earlier left in the
// directory (their writing process, named in their name, no longer runs)
// are removed.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "state/line_store.h"

namespace tarnwick {

enum class WriteMode { kReplace, kAppend };

// The lines that were written without trailing blanks, from the first to
// the last of them (0 and 0: none), so that the caller who trims its stored
// lines to match looks at these alone.
struct TrimmedLines {
  int first = 0;
  int last = 0;
};

struct WriteOutcome {
  int error = 0;           // 0: written; otherwise the system's error code
  bool refused = false;    // the target is a FIFO or a socket: nothing was tried
  std::string backupKept;  // set only when restoring the old content failed: it is here
  FileInfo written;        // the target after a successful write
  // Written all the same: the directory of the renamed file could not be
  // synced (its error), or the backup of the old content could not be
  // removed (its name and the error).
  int directorySyncError = 0;
  std::string backupLeft;
  int backupRemoveError = 0;
  TrimmedLines trimmed;  // of the last writing of the table
};

// Writes lines 1 to Count() as WriteTableSafely does to a file made new at
// path: nothing that stands at path, a link included, is written through or
// replaced (EEXIST). A file it made and could not write whole is removed.
int WriteTableToNewFile(FileSystem& files, const LineTable& lines, const std::string& path, std::string_view lineEnd);

// The name of a temporary file of process pid for a file named base:
// ".BASE.tarnwick-PID-N". Gives the pid of such a name, 0 for any other.
std::string TemporaryName(const std::string& base, int pid, unsigned long long n);
int TemporaryProcess(const std::string& name);

// Writes lines 1 to Count() of lines, each without its trailing blanks and
// followed by lineEnd, to target (a symbolic link is followed). Does not
// change the table. Running out of memory is reported as ENOMEM.
WriteOutcome WriteTableSafely(FileSystem& files, const LineTable& lines, const std::string& target, WriteMode mode,
                              std::string_view lineEnd);

}  // namespace tarnwick
