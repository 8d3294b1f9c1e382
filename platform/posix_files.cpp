// The file system interface on the process's own files (POSIX calls).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace tarnwick {

namespace {

// Each file operation goes to a POSIX call and returns 0 or an errno value, with results handed
// back through reference parameters. LastError reads errno right after a failed call and puts EIO
// in place of zero, so that a failure cannot pass for success. Open yields the descriptor that the
// handle methods work on until Close. Methods that take a name ask NamesNoFile first and answer
// EINVAL without touching the system. The class holds no data, and SystemFiles hands out one
// shared instance.
int LastError() { return errno != 0 ? errno : EIO; }

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kSymlink;
  if (S_ISCHR(mode)) return FileKind::kCharDevice;
  if (S_ISBLK(mode)) return FileKind::kBlockDevice;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

void Fill(const struct stat& s, FileInfo& info) {
  info.kind = KindOf(s.st_mode);
  // Drops the file type bits but keeps set-user-ID, set-group-ID and sticky beside the nine access
  // bits: 0100644 becomes 0644.
  info.permissions = static_cast<unsigned>(s.st_mode & 07777);
  info.links = static_cast<unsigned long>(s.st_nlink);
  info.size = static_cast<long long>(s.st_size);
  // Widened before the multiplication, so a narrow time_t cannot overflow: 2 s and 5 ns give
  // 2000000005.
  info.modifiedNs = static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec;
  info.device = static_cast<unsigned long long>(s.st_dev);
  info.inode = static_cast<unsigned long long>(s.st_ino);
  info.specialDevice = static_cast<unsigned long long>(s.st_rdev);
  info.owner = static_cast<unsigned>(s.st_uid);
  info.group = static_cast<unsigned>(s.st_gid);
}

class PosixFileSystem final : public FileSystem {
 public:
  // The handle is set only on success. The permissions count only when the call creates the file,
  // and the process's umask still takes bits away.
  int Open(const std::string& name, OpenMode mode, unsigned permissions, Handle& handle) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      // Non-blocking, so that a FIFO without a writer cannot hang the open;
      // the flag is taken off again for the reads.
      case OpenMode::kRead: flags |= O_RDONLY | O_NONBLOCK; break;
      // Nothing that stands at the name is written through, a link least of all.
      case OpenMode::kCreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
      case OpenMode::kTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
      case OpenMode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
      // Without O_CREAT a missing file is ENOENT; an existing one keeps its content and is
      // overwritten from the start.
      case OpenMode::kUpdate: flags |= O_WRONLY; break;
    }
    if (NamesNoFile(name)) return EINVAL;
    int fd;
    // The interrupt and end signals are installed without SA_RESTART, so a slow open can return
    // EINTR and is simply tried again.
    do {
      errno = 0;
      fd = ::open(name.c_str(), flags, static_cast<mode_t>(permissions));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return LastError();
    if (mode == OpenMode::kRead) {
      const int current = ::fcntl(fd, F_GETFL);
      if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
    }
    handle = fd;
    return 0;
  }

  // May deliver fewer bytes than asked for; success with got at 0 means end of file when size is
  // not 0.
  int Read(Handle handle, char* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    ssize_t n;
    do {
      errno = 0;
      n = ::read(handle, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LastError();
    got = static_cast<std::size_t>(n);
    return 0;
  }

  // A write may take only part of the data: if 4 of 10 bytes go out, the next round starts at byte
  // 4 with 6 left. After an error, earlier parts may already be in the file.
  int Write(Handle handle, const char* data, std::size_t size) override {
    while (size > 0) {
      errno = 0;
      const ssize_t n = ::write(handle, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError();
      // No progress and no errno: going round again could loop forever.
      if (n == 0) return EIO;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  }

  int Sync(Handle handle) override {
    errno = 0;
    if (::fsync(handle) == 0) return 0;
    // A device such as /dev/null cannot be synced; there is nothing to keep.
    if (errno == EINVAL || errno == EROFS) return 0;
    return LastError();
  }

  int Truncate(Handle handle, long long length) override {
    errno = 0;
    return ::ftruncate(handle, static_cast<off_t>(length)) == 0 ? 0 : LastError();
  }

  // Unlike the permissions given to Open, these are not reduced by the umask.
  int SetPermissions(Handle handle, unsigned permissions) override {
    errno = 0;
    return ::fchmod(handle, static_cast<mode_t>(permissions)) == 0 ? 0 : LastError();
  }

  // A change of owner can clear the set-user-ID and set-group-ID bits, so permissions that include
  // them must be set afterwards.
  int SetOwner(Handle handle, unsigned owner, unsigned group) override {
    errno = 0;
    return ::fchown(handle, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : LastError();
  }

  int StatOpen(Handle handle, FileInfo& info) override {
    struct stat s {};
    errno = 0;
    if (::fstat(handle, &s) != 0) return LastError();
    Fill(s, info);
    return 0;
  }

  int Close(Handle handle) override {
    errno = 0;
    // The descriptor is gone after close even when it reports EINTR; no retry.
    return ::close(handle) == 0 ? 0 : LastError();
  }

  int Stat(const std::string& name, FileInfo& info) override {
    if (NamesNoFile(name)) return EINVAL;
    struct stat s {};
    errno = 0;
    if (::stat(name.c_str(), &s) != 0) return LastError();
    Fill(s, info);
    return 0;
  }

  // Describes a link itself, so a dangling link succeeds here while Stat answers ENOENT.
  int LinkStat(const std::string& name, FileInfo& info) override {
    if (NamesNoFile(name)) return EINVAL;
    struct stat s {};
    errno = 0;
    if (::lstat(name.c_str(), &s) != 0) return LastError();
    Fill(s, info);
    return 0;
  }

  int ReadLink(const std::string& name, std::string& target) override {
    if (NamesNoFile(name)) return EINVAL;
    std::string buffer(4096, '\0');
    errno = 0;
    const ssize_t n = ::readlink(name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return LastError();
    // readlink cuts a long target without saying so. A full buffer may be a cut one, so 4095 bytes
    // is the longest target accepted.
    if (static_cast<std::size_t>(n) >= buffer.size()) return ENAMETOOLONG;
    buffer.resize(static_cast<std::size_t>(n));
    target = buffer;
    return 0;
  }

  // An existing file at the new name is replaced in one step; a move to another file system fails
  // with EXDEV.
  int Rename(const std::string& from, const std::string& to) override {
    if (NamesNoFile(from) || NamesNoFile(to)) return EINVAL;
    errno = 0;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
  }

  int Remove(const std::string& name) override {
    if (NamesNoFile(name)) return EINVAL;
    errno = 0;
    return ::unlink(name.c_str()) == 0 ? 0 : LastError();
  }

  int SyncDirectory(const std::string& directory) override {
    if (NamesNoFile(directory)) return EINVAL;
    errno = 0;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    // The error is taken before close, which could overwrite errno.
    int result = ::fsync(fd) == 0 ? 0 : LastError();
    // Some file systems cannot sync a directory; the rename stands all the same.
    if (result == EINVAL) result = 0;
    ::close(fd);
    return result;
  }

  int CheckWritable(const std::string& name) override {
    if (NamesNoFile(name)) return EINVAL;
    errno = 0;
    return ::access(name.c_str(), W_OK) == 0 ? 0 : LastError();
  }

  int ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    if (NamesNoFile(directory)) return EINVAL;
    errno = 0;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return LastError();
    int error = 0;
    for (;;) {
      // readdir returns null both at the end and on failure; only an errno cleared before each
      // call tells them apart. After a failure, names keeps the entries read so far.
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        error = errno;
        break;
      }
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return error;
  }

  int ProcessId() override { return static_cast<int>(::getpid()); }

  bool ProcessRunning(int pid) override {
    // Only a process that is known to be gone counts as gone: one of
    // another user answers EPERM.
    if (pid <= 0) return true;
    // Signal 0 delivers nothing and only checks that the process exists. Zero and negative pids
    // would address process groups, hence the test above.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  }
};

}  // namespace

FileSystem& SystemFiles() {
  static PosixFileSystem files;
  return files;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be opened as
// a directory name.
std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

// A name that ends in a slash gives an empty string.
std::string BaseNameOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace tarnwick
