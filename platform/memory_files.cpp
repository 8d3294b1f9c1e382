/*
 * Keeps a file system in a map from names to shared nodes, with errors returned as errno values
 * and 0 for success. Hard links are several names for one node, and an open handle holds its node
 * too, so data outlives a removed or replaced name. Most file calls first ask Injected whether a
 * planned fault is due. Lookups that follow links go through Resolve, and times come from a
 * counter that moves on with each change, so runs repeat exactly.
 */
#include "platform/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <new>

namespace tarnwick {

// Gives names without a '/' a directory entry whose permission bits can be changed.
MemoryFileSystem::MemoryFileSystem() { MakeDirectory("."); }

// Puts a new node under the name instead of changing the old one: other hard links and open
// handles keep the earlier content. No permission or fault is checked. Open also creates its files
// through here.
void MemoryFileSystem::SetFile(const std::string& name, const std::string& content, unsigned permissions) {
  auto node = std::make_shared<Node>();
  node->data = content;
  node->permissions = permissions;
  node->modifiedNs = Tick();
  node->inode = nextInode_++;
  nodes_[name] = node;
}

void MemoryFileSystem::MakeDirectory(const std::string& name, unsigned permissions) {
  auto node = std::make_shared<Node>();
  node->kind = FileKind::kDirectory;
  node->permissions = permissions;
  node->inode = nextInode_++;
  nodes_[name] = node;
}

// The node's data stays empty, since Write stores bytes only in regular files.
void MemoryFileSystem::MakeDevice(const std::string& name, FileKind kind, unsigned long long specialDevice) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->permissions = 0666;
  node->inode = nextInode_++;
  node->specialDevice = specialDevice;
  nodes_[name] = node;
}

// The target is kept as given and need not exist; it is looked up afresh each time the link is
// followed.
void MemoryFileSystem::MakeSymlink(const std::string& name, const std::string& target) {
  auto node = std::make_shared<Node>();
  node->kind = FileKind::kSymlink;
  node->permissions = 0777;
  node->inode = nextInode_++;
  node->linkTarget = target;
  nodes_[name] = node;
}

// Both names share one node, so content, permissions and inode stay common to them. The existing
// name must be present, or at() throws; a symlink there is linked itself, not its target.
void MemoryFileSystem::MakeHardLink(const std::string& existing, const std::string& name) {
  nodes_[name] = nodes_.at(existing);
}

void MemoryFileSystem::SetPermissionBits(const std::string& name, unsigned permissions) {
  nodes_.at(name)->permissions = permissions;
}

// Changes the node in place, so hard links and open handles see the new content, unlike with
// SetFile. The name must lead to an existing file.
void MemoryFileSystem::Touch(const std::string& name, const std::string& content) {
  int error = 0;
  const auto node = Find(name, true, error);
  node->data = content;
  node->modifiedNs = Tick();
}

// Links are not followed, so a symlink gets the time itself. The name must exist.
void MemoryFileSystem::SetModifiedTime(const std::string& name, long long modifiedNs) {
  int error = 0;
  Find(name, false, error)->modifiedNs = modifiedNs;
}

// A missing file and an empty one both give an empty string; Exists tells whether the name itself
// is there.
std::string MemoryFileSystem::Content(const std::string& name) const {
  int error = 0;
  const auto node = Find(name, true, error);
  return node ? node->data : std::string();
}

unsigned MemoryFileSystem::Permissions(const std::string& name) const {
  int error = 0;
  const auto node = Find(name, true, error);
  return node ? node->permissions : 0;
}

// Sorted by name, as the map is; symlinks and devices are included.
std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, node] : nodes_) {
    if (node->kind != FileKind::kDirectory) names.push_back(name);
  }
  return names;
}

void MemoryFileSystem::FailAt(FileCall call, int nth, int error, bool throwBadAlloc) {
  faults_.push_back(Fault{call, nth, error, throwBadAlloc});
}

int MemoryFileSystem::Injected(FileCall call) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->call != call) continue;
    // With nth 3 the count goes to 2, then 1, and the third matching call brings it to 0 and
    // fires.
    if (--it->remaining > 0) continue;
    // Copied because the erase, which makes the fault happen only once, ends the life of the
    // entry.
    const Fault fault = *it;
    faults_.erase(it);
    if (fault.throwBadAlloc) throw std::bad_alloc();
    return fault.error;
  }
  return 0;
}

std::string MemoryFileSystem::Resolve(const std::string& name, int& error) const {
  std::string current = name;
  // A chain of 39 links still resolves, as the last pass finds the file; 40 links, or a loop, end
  // in ELOOP.
  for (int hops = 0; hops < 40; ++hops) {
    const auto it = nodes_.find(current);
    if (it == nodes_.end() || it->second->kind != FileKind::kSymlink) return current;
    const std::string& target = it->second->linkTarget;
    // A relative target counts from the link's directory: "d/link" to "file" gives "d/file". For a
    // link in "." the target stays bare, since "./file" would be a different key in the map.
    current = (!target.empty() && target[0] == '/') || DirectoryOf(current) == "."
                  ? target
                  : DirectoryOf(current) + "/" + target;
  }
  error = ELOOP;
  return current;
}

// The caller must pass error as 0, because any value other than 0 after the link step is taken as
// a failure. A null result comes with error set.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(const std::string& name, bool followLinks,
                                                               int& error) const {
  if (NamesNoFile(name)) {
    error = EINVAL;
    return nullptr;
  }
  const std::string resolved = followLinks ? Resolve(name, error) : name;
  if (error != 0) return nullptr;
  const auto it = nodes_.find(resolved);
  if (it == nodes_.end()) {
    error = ENOENT;
    return nullptr;
  }
  return it->second;
}

// Only the directory directly holding the name is checked, not those above it.
bool MemoryFileSystem::DirectoryWritable(const std::string& name) const {
  const auto it = nodes_.find(DirectoryOf(name));
  return it == nodes_.end() || (it->second->permissions & 0200) != 0;
}

void MemoryFileSystem::Fill(const Node& node, FileInfo& info) const {
  info.kind = node.kind;
  info.permissions = node.permissions;
  info.links = 0;
  // Links are counted from the names at each call: a file with two names gives 2, and one removed
  // while still open gives 0.
  for (const auto& [name, other] : nodes_) {
    if (other.get() == &node) ++info.links;
  }
  info.size = static_cast<long long>(node.data.size());
  info.modifiedNs = node.modifiedNs;
  info.device = 1;
  info.inode = node.inode;
  info.specialDevice = node.specialDevice;
  info.owner = info.group = 1000;
}

int MemoryFileSystem::Open(const std::string& name, OpenMode mode, unsigned permissions, Handle& handle) {
  // Noted before any check, so failed opens are listed as well.
  opened.push_back(name);
  if (const int error = Injected(FileCall::kOpen)) return error;
  if (NamesNoFile(name)) return EINVAL;
  int error = 0;
  // A new file is made at the name itself: whatever stands there, a link
  // to a missing file included, makes the open fail.
  if (mode == OpenMode::kCreateNew && nodes_.count(name) != 0) return EEXIST;
  const std::string resolved = mode == OpenMode::kCreateNew ? name : Resolve(name, error);
  if (error != 0) return error;
  auto it = nodes_.find(resolved);
  OpenFile file;
  if (it == nodes_.end()) {
    if (mode == OpenMode::kRead || mode == OpenMode::kUpdate) return ENOENT;
    if (!DirectoryWritable(resolved)) return EACCES;
    // Execute bits are dropped: 0755 becomes 0644. The new file's own bits are not tested for this
    // open, so one made with 0400 can still be written through this handle.
    SetFile(resolved, "", permissions & 0666);
    it = nodes_.find(resolved);
  } else {
    if (mode == OpenMode::kCreateNew) return EEXIST;
    const Node& node = *it->second;
    if (node.kind == FileKind::kDirectory) return mode == OpenMode::kRead ? 0 : EISDIR;
    // Permissions count only at the open; changing them later does not affect a handle already
    // given out.
    const unsigned needed = mode == OpenMode::kRead ? 0400 : 0200;
    if ((node.permissions & needed) == 0) return EACCES;
    if (mode == OpenMode::kTruncate && node.kind == FileKind::kRegular) {
      it->second->data.clear();
      it->second->modifiedNs = Tick();
    }
  }
  file.node = it->second;
  file.write = mode != OpenMode::kRead;
  file.append = mode == OpenMode::kAppend;
  handle = nextHandle_++;
  handles_[handle] = file;
  return 0;
}

// Handles opened for any kind of writing, kUpdate included, cannot read. At the end of the data
// the call succeeds with got at 0.
int MemoryFileSystem::Read(Handle handle, char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (const int error = Injected(FileCall::kRead)) return error;
  const auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.write) return EBADF;
  OpenFile& file = it->second;
  if (file.node->kind == FileKind::kDirectory) return EISDIR;
  const std::string& data = file.node->data;
  if (file.position < data.size()) {
    got = std::min(size, data.size() - file.position);
    data.copy(buffer, got, file.position);
    file.position += got;
  }
  return 0;
}

int MemoryFileSystem::Write(Handle handle, const char* data, std::size_t size) {
  const auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.write) return EBADF;
  OpenFile& file = it->second;
  const int error = Injected(FileCall::kWrite);
  // A failing write of 7 bytes with partialWrites set stores 3, moves the position by 3 and still
  // returns the error.
  const std::size_t count = error == 0 ? size : (partialWrites ? size / 2 : 0);
  if (file.node->kind == FileKind::kRegular && count > 0) {
    std::string& content = file.node->data;
    // The end is looked up at every write, so data added through another handle is not
    // overwritten.
    if (file.append) file.position = content.size();
    // If the file was cut short below the position, the gap is filled with zero bytes.
    if (content.size() < file.position + count) content.resize(file.position + count);
    content.replace(file.position, count, data, count);
    file.position += count;
    file.node->modifiedNs = Tick();
  }
  return error;
}

int MemoryFileSystem::Sync(Handle handle) {
  if (handles_.count(handle) == 0) return EBADF;
  return Injected(FileCall::kSync);
}

// The handle's position stays where it was; growing the file adds zero bytes. The length must not
// be negative.
int MemoryFileSystem::Truncate(Handle handle, long long length) {
  if (const int error = Injected(FileCall::kTruncate)) return error;
  const auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.write) return EBADF;
  if (it->second.node->kind != FileKind::kRegular) return EINVAL;
  it->second.node->data.resize(static_cast<std::size_t>(length));
  it->second.node->modifiedNs = Tick();
  return 0;
}

int MemoryFileSystem::SetPermissions(Handle handle, unsigned permissions) {
  if (const int error = Injected(FileCall::kSetPermissions)) return error;
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return EBADF;
  it->second.node->permissions = permissions;
  return 0;
}

// The ids are not stored; Fill reports the same owner and group for every file.
int MemoryFileSystem::SetOwner(Handle handle, unsigned, unsigned) {
  if (const int error = Injected(FileCall::kSetOwner)) return error;
  return handles_.count(handle) != 0 ? 0 : EBADF;
}

int MemoryFileSystem::StatOpen(Handle handle, FileInfo& info) {
  if (const int error = Injected(FileCall::kStatOpen)) return error;
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return EBADF;
  Fill(*it->second.node, info);
  return 0;
}

int MemoryFileSystem::Close(Handle handle) {
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return EBADF;
  handles_.erase(it);  // closed even when the close reports an error
  return Injected(FileCall::kClose);
}

int MemoryFileSystem::Stat(const std::string& name, FileInfo& info) {
  if (const int error = Injected(FileCall::kStat)) return error;
  int error = 0;
  const auto node = Find(name, true, error);
  if (!node) return error;
  Fill(*node, info);
  return 0;
}

// Describes a symlink itself, so a link to a missing file succeeds here while Stat gives ENOENT.
int MemoryFileSystem::LinkStat(const std::string& name, FileInfo& info) {
  if (const int error = Injected(FileCall::kLinkStat)) return error;
  int error = 0;
  const auto node = Find(name, false, error);
  if (!node) return error;
  Fill(*node, info);
  return 0;
}

int MemoryFileSystem::ReadLink(const std::string& name, std::string& target) {
  if (const int error = Injected(FileCall::kReadLink)) return error;
  if (NamesNoFile(name)) return EINVAL;
  const auto it = nodes_.find(name);
  if (it == nodes_.end()) return ENOENT;
  if (it->second->kind != FileKind::kSymlink) return EINVAL;
  target = it->second->linkTarget;
  return 0;
}

int MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  if (const int error = Injected(FileCall::kRename)) return error;
  if (NamesNoFile(from) || NamesNoFile(to)) return EINVAL;
  const auto it = nodes_.find(from);
  if (it == nodes_.end()) return ENOENT;
  if (!DirectoryWritable(from) || !DirectoryWritable(to)) return EACCES;
  // Holds the node while no name refers to it. Erasing before storing also keeps the file when
  // both names are the same. A file already at the new name is replaced, though its open handles
  // keep it.
  const auto node = it->second;
  nodes_.erase(it);
  nodes_[to] = node;
  return 0;
}

// Takes away just the name, and needs the directory's write bit, not the file's.
int MemoryFileSystem::Remove(const std::string& name) {
  if (const int error = Injected(FileCall::kRemove)) return error;
  if (NamesNoFile(name)) return EINVAL;
  const auto it = nodes_.find(name);
  if (it == nodes_.end()) return ENOENT;
  if (!DirectoryWritable(name)) return EACCES;
  nodes_.erase(it);
  return 0;
}

int MemoryFileSystem::SyncDirectory(const std::string& directory) {
  if (const int error = Injected(FileCall::kSyncDirectory)) return error;
  return NamesNoFile(directory) ? EINVAL : 0;
}

int MemoryFileSystem::ListDirectory(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  if (const int error = Injected(FileCall::kListDirectory)) return error;
  const auto it = nodes_.find(directory);
  if (it != nodes_.end() && it->second->kind != FileKind::kDirectory) return ENOTDIR;
  for (const auto& [name, node] : nodes_) {
    // Only direct entries match: for "d", "d/a" is listed as "a" and "d/e/f" is not. The first
    // test keeps "." from listing itself. A directory never made gives an empty list.
    if (name != directory && DirectoryOf(name) == directory) names.push_back(BaseNameOf(name));
  }
  return 0;
}

bool MemoryFileSystem::ProcessRunning(int pid) {
  return pid == processId || std::find(otherProcesses.begin(), otherProcesses.end(), pid) != otherProcesses.end();
}

// Follows links and tests the file's own write bit; the directory's plays no part.
int MemoryFileSystem::CheckWritable(const std::string& name) {
  if (const int error = Injected(FileCall::kCheckWritable)) return error;
  int error = 0;
  const auto node = Find(name, true, error);
  if (!node) return error;
  return (node->permissions & 0200) != 0 ? 0 : EACCES;
}

}  // namespace tarnwick
