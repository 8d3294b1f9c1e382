// The files the editor reads and writes go through this interface, as the
// screen goes through the console: the process's own files in use, an
// in-memory realisation in tests, which can be told to fail any call.
// Every call gives 0 or the system's error code (an errno value).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick {

enum class FileKind { kMissing, kRegular, kDirectory, kSymlink, kCharDevice, kBlockDevice, kFifo, kSocket, kOther };

struct FileInfo {
  FileKind kind = FileKind::kMissing;
  unsigned permissions = 0;  // the permission bits of the mode (07777)
  unsigned long links = 1;   // hard links to the file
  long long size = 0;
  long long modifiedNs = 0;  // time of the last change of the content
  unsigned long long device = 0, inode = 0;
  unsigned long long specialDevice = 0;  // which device a device file stands for
  unsigned owner = 0, group = 0;
};

enum class OpenMode {
  kRead,       // never blocks, a FIFO without a writer included
  kCreateNew,  // a new file; fails with EEXIST when the name exists
  kTruncate,   // created when missing, emptied when it exists
  kAppend,     // writes go to the end; created when missing
  kUpdate,     // an existing file written from its start, nothing discarded
};

class FileSystem {
 public:
  using Handle = int;
  virtual ~FileSystem() = default;

  // permissions apply to a file that is created (the process's mask applies too).
  virtual int Open(const std::string& name, OpenMode mode, unsigned permissions, Handle& handle) = 0;
  // got is 0 at the end of the file.
  virtual int Read(Handle handle, char* buffer, std::size_t size, std::size_t& got) = 0;
  // Writes all of data or fails.
  virtual int Write(Handle handle, const char* data, std::size_t size) = 0;
  // Forces what was written onto the disk.
  virtual int Sync(Handle handle) = 0;
  virtual int Truncate(Handle handle, long long length) = 0;
  virtual int SetPermissions(Handle handle, unsigned permissions) = 0;
  virtual int SetOwner(Handle handle, unsigned owner, unsigned group) = 0;
  virtual int StatOpen(Handle handle, FileInfo& info) = 0;
  virtual int Close(Handle handle) = 0;

  // Stat follows symbolic links, LinkStat does not; a missing name gives ENOENT.
  virtual int Stat(const std::string& name, FileInfo& info) = 0;
  virtual int LinkStat(const std::string& name, FileInfo& info) = 0;
  virtual int ReadLink(const std::string& name, std::string& target) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& name) = 0;
  // Makes a rename in the directory survive a crash.
  virtual int SyncDirectory(const std::string& directory) = 0;
  // Whether this process may write the named file or directory.
  virtual int CheckWritable(const std::string& name) = 0;
  // The names in a directory ("." and ".." left out), in no given order.
  virtual int ListDirectory(const std::string& directory, std::vector<std::string>& names) = 0;

  // Temporary files are named after the process that writes them, so that
  // one left by a process that no longer runs can be told from one that is
  // being written.
  virtual int ProcessId() = 0;
  virtual bool ProcessRunning(int pid) = 0;
};

// The process's own files. The object holds no state of its own.
FileSystem& SystemFiles();

// A name holding a NUL byte names no file: the system would read it only up
// to that byte and reach another file. Every call given one fails with EINVAL.
inline bool NamesNoFile(const std::string& name) { return name.find('\0') != std::string::npos; }

// The directory part of a name ("." when it has none) and the last part.
std::string DirectoryOf(const std::string& name);
std::string BaseNameOf(const std::string& name);

}  // namespace tarnwick
