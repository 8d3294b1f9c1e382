// An in-memory file system for tests. Names are plain strings; a file's
// directory is the part before its last '/' ("." when there is none). The
// user is taken to own every file: reading needs the owner's read bit,
// writing the owner's write bit, making or renaming a name needs the write
// bit of its directory (a directory that was never made counts as writable).
// Any call can be told to fail: the nth call of a kind after FailAt gives
// the error, or throws std::bad_alloc when the error is ENOMEM and
// throwBadAlloc is set.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tarnwick {

enum class FileCall {
  kOpen,
  kRead,
  kWrite,
  kSync,
  kTruncate,
  kSetPermissions,
  kSetOwner,
  kStatOpen,
  kClose,
  kStat,
  kLinkStat,
  kReadLink,
  kRename,
  kRemove,
  kSyncDirectory,
  kCheckWritable,
  kListDirectory,
};

class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();

  // Test set-up and inspection.
  void SetFile(const std::string& name, const std::string& content, unsigned permissions = 0644);
  void MakeDirectory(const std::string& name, unsigned permissions = 0755);
  void MakeDevice(const std::string& name, FileKind kind, unsigned long long specialDevice = 0);
  void MakeSymlink(const std::string& name, const std::string& target);
  void MakeHardLink(const std::string& existing, const std::string& name);
  void SetPermissionBits(const std::string& name, unsigned permissions);
  // Changes the content as another program would (the modification time moves on).
  void Touch(const std::string& name, const std::string& content);
  // Sets the time of the last change (nanoseconds since 1970).
  void SetModifiedTime(const std::string& name, long long modifiedNs);
  bool Exists(const std::string& name) const { return nodes_.count(name) != 0; }
  std::string Content(const std::string& name) const;
  unsigned Permissions(const std::string& name) const;
  std::vector<std::string> Names() const;
  int OpenHandles() const { return static_cast<int>(handles_.size()); }
  // The names opened, in order (with the mode), for tests of what was tried.
  std::vector<std::string> opened;

  // The nth call of that kind from now on fails with error (ENOMEM with
  // throwBadAlloc: throws std::bad_alloc instead). Several faults may wait.
  void FailAt(FileCall call, int nth, int error, bool throwBadAlloc = false);
  // A write that fails first writes half of its bytes, as a full disk may.
  bool partialWrites = true;
  // The process the files are written by, and the others that run.
  int processId = 4242;
  std::vector<int> otherProcesses;

  int Open(const std::string& name, OpenMode mode, unsigned permissions, Handle& handle) override;
  int Read(Handle handle, char* buffer, std::size_t size, std::size_t& got) override;
  int Write(Handle handle, const char* data, std::size_t size) override;
  int Sync(Handle handle) override;
  int Truncate(Handle handle, long long length) override;
  int SetPermissions(Handle handle, unsigned permissions) override;
  int SetOwner(Handle handle, unsigned owner, unsigned group) override;
  int StatOpen(Handle handle, FileInfo& info) override;
  int Close(Handle handle) override;
  int Stat(const std::string& name, FileInfo& info) override;
  int LinkStat(const std::string& name, FileInfo& info) override;
  int ReadLink(const std::string& name, std::string& target) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& name) override;
  int SyncDirectory(const std::string& directory) override;
  int CheckWritable(const std::string& name) override;
  int ListDirectory(const std::string& directory, std::vector<std::string>& names) override;
  int ProcessId() override { return processId; }
  bool ProcessRunning(int pid) override;

 private:
  struct Node {
    FileKind kind = FileKind::kRegular;
    std::string data;
    unsigned permissions = 0644;
    long long modifiedNs = 0;
    unsigned long long inode = 0;
    unsigned long long specialDevice = 0;
    std::string linkTarget;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    std::size_t position = 0;
    bool append = false;
    bool write = false;
  };
  struct Fault {
    FileCall call;
    int remaining;
    int error;
    bool throwBadAlloc;
  };

  int Injected(FileCall call);
  std::shared_ptr<Node> Find(const std::string& name, bool followLinks, int& error) const;
  std::string Resolve(const std::string& name, int& error) const;
  bool DirectoryWritable(const std::string& name) const;
  void Fill(const Node& node, FileInfo& info) const;
  long long Tick() { return ++clock_ * 1000; }

  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<Handle, OpenFile> handles_;
  std::vector<Fault> faults_;
  Handle nextHandle_ = 3;
  long long clock_ = 0;
  unsigned long long nextInode_ = 1;
};

}  // namespace tarnwick
