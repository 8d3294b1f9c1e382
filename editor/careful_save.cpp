#include "editor/careful_save.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace tarnwick {

namespace {

using Handle = FileSystem::Handle;
constexpr std::size_t kBlockSize = 1 << 16;
constexpr int kMaxLinkHops = 40;

std::string Join(const std::string& directory, const std::string& name) {
  if (directory == ".") return name;
  if (directory == "/") return "/" + name;
  return directory + "/" + name;
}

// The file a name stands for, following symbolic links (relative targets
// count from the link's directory). A name that does not exist is itself.
int FollowLinks(FileSystem& files, const std::string& name, std::string& resolved) {
  std::string current = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    FileInfo info;
    if (files.LinkStat(current, info) != 0 || info.kind != FileKind::kSymlink) {
      resolved = current;
      return 0;
    }
    std::string target;
    if (const int error = files.ReadLink(current, target)) return error;
    current = !target.empty() && target[0] == '/' ? target : Join(DirectoryOf(current), target);
  }
  return ELOOP;
}

// Runs a step that writes into the file itself, so that running out of
// memory on the way still leads to the repair of the file.
template <typename Step>
int Guarded(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

// Closes a handle on leaving, unless it was closed on purpose.
class OpenGuard {
 public:
  OpenGuard(FileSystem& files) : files_(files) {}
  ~OpenGuard() { Release(); }
  Handle handle = -1;
  bool open = false;
  int Close() {
    open = false;
    return files_.Close(handle);
  }
  void Release() {
    if (open) files_.Close(handle);
    open = false;
  }

 private:
  FileSystem& files_;
};

// Removes a file on leaving, unless kept. A backup that cannot be removed
// is named in the outcome, so that the user learns where it stays.
class RemoveGuard {
 public:
  explicit RemoveGuard(FileSystem& files, WriteOutcome* report = nullptr) : files_(files), report_(report) {}
  ~RemoveGuard() {
    if (name.empty()) return;
    const int error = files_.Remove(name);
    if (error != 0 && report_ != nullptr) {
      report_->backupLeft = std::move(name);  // moved: nothing to allocate here
      report_->backupRemoveError = error;
    }
  }
  std::string name;

 private:
  FileSystem& files_;
  WriteOutcome* report_;
};

// Lines gathered in one block allocated before anything is opened.
class BlockWriter {
 public:
  BlockWriter(FileSystem& files, std::vector<char>& block, TrimmedLines* trimmed = nullptr)
      : files_(files), block_(block), trimmed_(trimmed) {}
  int WriteTable(Handle handle, const LineTable& lines, std::string_view lineEnd) {
    used_ = 0;
    if (trimmed_ != nullptr) *trimmed_ = TrimmedLines{};
    constexpr int kLookAhead = 8;
    const char endFirst = lineEnd.empty() ? '\0' : lineEnd[0];
    const char endSecond = lineEnd.size() < 2 ? '\0' : lineEnd[1];
    for (int i = 1; i <= lines.Count(); ++i) {
      // After a sort the records lie scattered in memory, and a wide text's
      // characters lie in a block of their own; asking early for a later
      // record, and later still for every cache line of its characters
      // (the last first, which the look for trailing blanks reads first),
      // hides most of the wait for them.
      if (i + 2 * kLookAhead <= lines.Count()) __builtin_prefetch(&lines.Line(i + 2 * kLookAhead));
      if (i + kLookAhead <= lines.Count()) {
        const TextBase& ahead = lines.Line(i + kLookAhead).text;
        const int bytes = ahead.Length() * ahead.Width();
        for (int at = bytes; at >= 0; at -= 64) __builtin_prefetch(ahead.Data() + at);
      }
      TextView text = lines.Line(i).text.View();
      std::size_t length = text.size();
      while (length > 0 && text[length - 1] == ' ') --length;
      if (length < text.size() && trimmed_ != nullptr) {
        if (trimmed_->first == 0) trimmed_->first = i;
        trimmed_->last = i;
      }
      // The line is encoded straight into the block, which has room for its
      // longest encoding: a byte a character when each is one byte, three
      // for characters up to U+FFFF.
      const std::size_t perChar = text.Width() == 1 ? 1 : text.Width() == 2 ? 3 : kMaxCharBytes;
      const std::size_t most = length * perChar + lineEnd.size();
      if (most > block_.size() - used_) {
        if (const int error = Flush(handle)) return error;
      }
      char* end = EncodeTo(text.substr(0, length), block_.data() + used_);
      if (lineEnd.size() == 2) {
        // The line end (CR LF, or LF below) stored byte by byte: a call of
        // memcpy for a byte or two costs more than the line's other steps.
        end[0] = endFirst;
        end[1] = endSecond;
      } else if (lineEnd.size() == 1) {
        end[0] = endFirst;
      } else {
        std::memcpy(end, lineEnd.data(), lineEnd.size());
      }
      used_ = static_cast<std::size_t>(end - block_.data()) + lineEnd.size();
    }
    return Flush(handle);
  }
  long long Written() const { return written_; }

 private:
  int Flush(Handle handle) {
    if (used_ == 0) return 0;
    const int error = files_.Write(handle, block_.data(), used_);
    written_ += static_cast<long long>(used_);
    used_ = 0;
    return error;
  }

  FileSystem& files_;
  std::vector<char>& block_;
  TrimmedLines* trimmed_;
  std::size_t used_ = 0;
  long long written_ = 0;
};

// Copies the whole content of from into the open handle.
int CopyContent(FileSystem& files, const std::string& from, Handle to, std::vector<char>& block) {
  OpenGuard source(files);
  if (const int error = files.Open(from, OpenMode::kRead, 0, source.handle)) return error;
  source.open = true;
  for (;;) {
    std::size_t got = 0;
    if (const int error = files.Read(source.handle, block.data(), block.size(), got)) return error;
    if (got == 0) break;
    if (const int error = files.Write(to, block.data(), got)) return error;
  }
  return source.Close();
}

// A name for a new file in directory that no file has; made at once. A
// temporary's name says which process writes it; a backup's name is of
// another pattern, so that no one takes a backup for a leftover temporary.
enum class Purpose { kTemporary, kBackup };
int CreateUnique(FileSystem& files, const std::string& directory, const std::string& base, Purpose purpose,
                 unsigned permissions, OpenGuard& file, RemoveGuard& remove) {
  const auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  const int pid = files.ProcessId();
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    const unsigned long long n = (seed + static_cast<unsigned>(attempt)) % 1000000007;
    const std::string name =
        Join(directory, purpose == Purpose::kTemporary
                            ? TemporaryName(base, pid, n)
                            : "." + base + ".tarnwick-backup-" + std::to_string(pid) + "-" + std::to_string(n));
    error = files.Open(name, OpenMode::kCreateNew, permissions, file.handle);
    if (error == 0) {
      file.open = true;
      remove.name = name;
    }
  }
  return error;
}

// A new file beside the target, renamed over it.
int ReplaceByRename(FileSystem& files, const LineTable& lines, const std::string& path, const FileInfo* old,
                    std::string_view lineEnd, std::vector<char>& block, WriteOutcome& outcome) {
  const std::string directory = DirectoryOf(path);
  OpenGuard file(files);
  RemoveGuard temporary(files);
  if (const int error =
          CreateUnique(files, directory, BaseNameOf(path), Purpose::kTemporary, old ? 0600 : 0666, file, temporary)) {
    return error;
  }
  BlockWriter writer(files, block, &outcome.trimmed);
  if (const int error = writer.WriteTable(file.handle, lines, lineEnd)) return error;
  if (old != nullptr) {
    // The owner can be given only where the system permits; the bits always.
    files.SetOwner(file.handle, old->owner, old->group);
    if (const int error = files.SetPermissions(file.handle, old->permissions)) return error;
  }
  if (const int error = files.Sync(file.handle)) return error;
  if (const int error = file.Close()) return error;
  if (const int error = files.Rename(temporary.name, path)) return error;
  temporary.name.clear();
  // The new file is in place; the directory entry is made to last. When
  // that fails the file is replaced all the same: the save stands.
  outcome.directorySyncError = files.SyncDirectory(directory);
  return 0;
}

// Writes the table over the file from its start and cuts it to the new length.
int WriteOver(FileSystem& files, const LineTable& lines, const std::string& path, bool regular,
              std::string_view lineEnd, std::vector<char>& block, TrimmedLines& trimmed) {
  OpenGuard file(files);
  if (const int error = files.Open(path, OpenMode::kUpdate, 0, file.handle)) return error;
  file.open = true;
  BlockWriter writer(files, block, &trimmed);
  if (const int error = writer.WriteTable(file.handle, lines, lineEnd)) return error;
  if (regular) {
    if (const int error = files.Truncate(file.handle, writer.Written())) return error;
  }
  if (const int error = files.Sync(file.handle)) return error;
  return file.Close();
}

// Puts the backup's content back over the file.
int Restore(FileSystem& files, const std::string& backup, const std::string& path, long long length,
            std::vector<char>& block) {
  OpenGuard file(files);
  if (const int error = files.Open(path, OpenMode::kUpdate, 0, file.handle)) return error;
  file.open = true;
  if (const int error = CopyContent(files, backup, file.handle, block)) return error;
  if (const int error = files.Truncate(file.handle, length)) return error;
  if (const int error = files.Sync(file.handle)) return error;
  return file.Close();
}

std::string BackupDirectory(FileSystem& files, const std::string& path) {
  if (files.CheckWritable(DirectoryOf(path)) == 0) return DirectoryOf(path);
  const char* temp = std::getenv("TMPDIR");
  return temp != nullptr && *temp != '\0' ? std::string(temp) : std::string("/tmp");
}

// In place, for a file a rename cannot replace: the old content goes to a
// backup first, comes back from it on failure, and the backup is removed.
int ReplaceInPlace(FileSystem& files, const LineTable& lines, const std::string& path, const FileInfo& old,
                   std::string_view lineEnd, std::vector<char>& block, WriteOutcome& outcome) {
  // A device keeps no content to save.
  if (old.kind != FileKind::kRegular) return WriteOver(files, lines, path, false, lineEnd, block, outcome.trimmed);
  OpenGuard copy(files);
  RemoveGuard backup(files, &outcome);
  if (const int error =
          CreateUnique(files, BackupDirectory(files, path), BaseNameOf(path), Purpose::kBackup, 0600, copy, backup)) {
    return error;
  }
  if (const int error = CopyContent(files, path, copy.handle, block)) return error;
  if (const int error = files.Sync(copy.handle)) return error;
  if (const int error = copy.Close()) return error;
  const int error = Guarded([&] { return WriteOver(files, lines, path, true, lineEnd, block, outcome.trimmed); });
  if (error != 0 && Restore(files, backup.name, path, old.size, block) != 0) {
    outcome.backupKept = backup.name;
    backup.name.clear();
  }
  return error;
}

// Appends, cutting the file back to its old length when anything fails.
int Append(FileSystem& files, const LineTable& lines, const std::string& path, std::string_view lineEnd,
           std::vector<char>& block, TrimmedLines& trimmed) {
  FileInfo before;
  const bool existed = files.Stat(path, before) == 0;
  OpenGuard file(files);
  if (const int error = files.Open(path, OpenMode::kAppend, 0666, file.handle)) return error;
  file.open = true;
  FileInfo info;
  if (const int error = files.StatOpen(file.handle, info)) return error;
  const bool regular = info.kind == FileKind::kRegular;
  BlockWriter writer(files, block, &trimmed);
  int error = Guarded([&] { return writer.WriteTable(file.handle, lines, lineEnd); });
  if (error == 0) error = Guarded([&] { return files.Sync(file.handle); });
  if (error == 0) {
    error = Guarded([&] { return file.Close(); });
    if (error == 0) return 0;
    // Closed already: the cut needs the file opened once more.
    if (regular && files.Open(path, OpenMode::kUpdate, 0, file.handle) == 0) file.open = true;
  }
  if (regular && file.open) {
    files.Truncate(file.handle, info.size);
    files.Sync(file.handle);
    file.Close();
    if (!existed) files.Remove(path);
  }
  return error;
}

// Removes the temporaries of this program in the directory that processes
// no longer running left: saves killed before they could rename them. Any
// failure on the way only leaves a file for a later save to remove.
void RemoveDeadTemporaries(FileSystem& files, const std::string& directory) {
  std::vector<std::string> names;
  if (files.ListDirectory(directory, names) != 0) return;
  const int self = files.ProcessId();
  for (const std::string& name : names) {
    const int pid = TemporaryProcess(name);
    if (pid == 0 || pid == self || files.ProcessRunning(pid)) continue;
    const std::string path = Join(directory, name);
    FileInfo info;
    if (files.LinkStat(path, info) == 0 && info.kind == FileKind::kRegular) files.Remove(path);
  }
}

}  // namespace

int WriteTableToNewFile(FileSystem& files, const LineTable& lines, const std::string& path, std::string_view lineEnd) {
  try {
    std::vector<char> block(kBlockSize);
    OpenGuard file(files);
    if (const int error = files.Open(path, OpenMode::kCreateNew, 0600, file.handle)) return error;
    file.open = true;
    RemoveGuard made(files);
    made.name = path;
    BlockWriter writer(files, block);
    if (const int error = writer.WriteTable(file.handle, lines, lineEnd)) return error;
    if (const int error = files.Sync(file.handle)) return error;
    if (const int error = file.Close()) return error;
    made.name.clear();
    // The file is whole; a directory that cannot be synced keeps it all the same.
    files.SyncDirectory(DirectoryOf(path));
    return 0;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

std::string TemporaryName(const std::string& base, int pid, unsigned long long n) {
  return "." + base + ".tarnwick-" + std::to_string(pid) + "-" + std::to_string(n);
}

int TemporaryProcess(const std::string& name) {
  constexpr std::string_view kMark = ".tarnwick-";
  const std::size_t at = name.rfind(kMark);
  if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2) return 0;
  const std::string_view rest = std::string_view(name).substr(at + kMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 9 || dash + 1 == rest.size()) return 0;
  if (rest.find_first_not_of("0123456789-") != std::string_view::npos ||
      rest.find('-', dash + 1) != std::string_view::npos) {
    return 0;
  }
  int pid = 0;
  for (std::size_t i = 0; i < dash; ++i) pid = pid * 10 + (rest[i] - '0');
  return pid;
}

WriteOutcome WriteTableSafely(FileSystem& files, const LineTable& lines, const std::string& target, WriteMode mode,
                              std::string_view lineEnd) {
  WriteOutcome outcome;
  try {
    // Everything the writing needs is allocated before anything is opened.
    std::vector<char> block(kBlockSize);
    std::string path;
    if ((outcome.error = FollowLinks(files, target, path)) != 0) return outcome;
    FileInfo old;
    const int statError = files.Stat(path, old);
    const bool exists = statError == 0;
    if (!exists && statError != ENOENT) {
      outcome.error = statError;
      return outcome;
    }
    if (exists && (old.kind == FileKind::kFifo || old.kind == FileKind::kSocket)) {
      outcome.refused = true;
      return outcome;
    }
    if (exists && old.kind == FileKind::kDirectory) {
      outcome.error = EISDIR;
      return outcome;
    }
    RemoveDeadTemporaries(files, DirectoryOf(path));
    if (mode == WriteMode::kAppend) {
      outcome.error = Append(files, lines, path, lineEnd, block, outcome.trimmed);
    } else if (!exists) {
      outcome.error = ReplaceByRename(files, lines, path, nullptr, lineEnd, block, outcome);
    } else if (const int error = files.CheckWritable(path)) {
      // A file the user may not write is not replaced, even where the
      // directory would allow the rename.
      outcome.error = error;
    } else if (old.kind != FileKind::kRegular || old.links > 1 || files.CheckWritable(DirectoryOf(path)) != 0) {
      outcome.error = ReplaceInPlace(files, lines, path, old, lineEnd, block, outcome);
    } else {
      outcome.error = ReplaceByRename(files, lines, path, &old, lineEnd, block, outcome);
    }
    if (outcome.error == 0) files.Stat(path, outcome.written);
  } catch (const std::bad_alloc&) {
    outcome.error = ENOMEM;
  }
  return outcome;
}

}  // namespace tarnwick
