// The file-system calls under a shapefile's replacement, on folders held open: every name is one
// entry of a folder that is open already, so that nothing is looked up again by a path that
// another user could change on the way, and no link is ever followed below the folder the user
// chose. What to trust, the journal and the recovery are built on this alone; each platform has
// an implementation of its own (folder_handle_posix.cpp: descriptors, openat, renameat,
// unlinkat, flock), which says how it keeps each promise made here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vx::viewer {

// What an entry of a folder is, seen without following a link.
enum class EntryKind { Missing, File, Link, Folder, Other };

// An entry of a folder, seen without following a link.
struct FolderEntry {
  EntryKind kind = EntryKind::Missing;  // what it is
  bool mine = false;                    // it belongs to the user the program runs as
};

// A folder held open, move-only; an empty handle opens nothing and every call on it fails.
class FolderHandle {
 public:
  FolderHandle();
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;

  // Opens the folder at `path`, which the user named: links on the way to it are followed.
  static FolderHandle Open(const std::filesystem::path& path, std::error_code& ec);

  // Whether a folder is held.
  bool IsOpen() const { return native_ != nullptr; }
  // The path the folder was opened by, for messages.
  const std::filesystem::path& Path() const { return path_; }
  // Whether the folder belongs to the user the program runs as and nobody else may enter it.
  bool PrivateToUser() const;

  // The names of the folder's entries, in no order.
  std::vector<std::string> Names(std::error_code& ec) const;
  // The entry `name` (Missing when there is none or it cannot be seen).
  FolderEntry Look(std::string_view name) const;
  // The subfolder `name`, opened only when it is a folder itself and not a link to one.
  FolderHandle OpenChild(std::string_view name, std::error_code& ec) const;
  // Creates the subfolder `name` (an error when the name is taken) so that only the user the
  // program runs as may enter it, and opens it.
  FolderHandle MakePrivateChild(std::string_view name, std::error_code& ec) const;
  // A second handle of the same folder, for a lock of its own.
  FolderHandle Reopen(std::error_code& ec) const;

  // Creates the file `name` (an error when the name is taken) holding `bytes`.
  std::error_code WriteNewFile(std::string_view name, std::string_view bytes) const;
  // The bytes of `name` when it is a file (not a link) of at most `limit` bytes that can be read.
  std::optional<std::string> ReadFile(std::string_view name, std::size_t limit) const;
  // Renames the entry `name` to `newName` in `to`; never takes the place of another entry (an
  // error when the name is taken).
  std::error_code Move(std::string_view name, const FolderHandle& to,
                       std::string_view newName) const;
  // Removes the file or link `name`.
  std::error_code RemoveFile(std::string_view name) const;
  // Removes the empty subfolder `name`.
  std::error_code RemoveFolder(std::string_view name) const;

 private:
  friend class FolderLock;
  struct Native;
  std::unique_ptr<Native> native_;  // the platform's handle of the folder
  std::filesystem::path path_;      // the path it was opened by
};

// An advisory lock on a folder, held until destroyed. Readers of a folder share it; a writer
// holds it alone.
class FolderLock {
 public:
  enum class Mode { Shared, Alone };

  FolderLock() = default;
  // Locks `folder`; waits for the holders when `wait`, else gives up at once. Not held when
  // another holds it (without waiting) or when the folder's file system does not lock.
  FolderLock(const FolderHandle& folder, Mode mode, bool wait);

  // Whether the lock is held.
  bool Held() const { return held_.IsOpen(); }
  // Whether another held it (only asked without waiting).
  bool Busy() const { return busy_; }

 private:
  FolderHandle held_;  // a handle of the folder of its own, open while locked
  bool busy_ = false;  // another held the lock
};

}  // namespace vx::viewer
