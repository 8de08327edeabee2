// Writing a shapefile so that what was at its path is replaced as a whole or not at all: the
// new files are written into a private staging folder beside the target, and only once they are
// complete do they take the place of the old shapefile and every side file of its name (.shx,
// .dbf, .prj, .cpg, spatial indexes, metadata).
//
// The replacement is a series of renames: the old files into the staging folder, then the new
// ones into place. A journal in the staging folder lists both sets before the first of them, and
// is removed once the last is done. A failed rename undoes what was done; should the undo fail
// too (or the process die on the way), the staging folder stays with the journal and the old
// files, and the next export to the same path undoes the interrupted replacement before its own.
// Writers of one folder take turns at the renames (an advisory lock on the folder), so that
// concurrent exports to one path each replace the shapefile whole.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vx::viewer {

// A shapefile that cannot be written; what() names the path and the reason, in one line.
class ShapefileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Undoes a replacement of the shapefile at `target` that a failure or the end of its process
// left unfinished, and removes staging folders that no live export uses. Takes the folder's
// lock for the while. Throws ShapefileError when an unfinished replacement cannot be undone.
void RecoverShapefile(const std::filesystem::path& target);

// A folder held open with an advisory lock (flock) on it, released when destroyed.
class FolderLock {
 public:
  FolderLock() = default;
  // Locks `folder`; waits for the holder when `wait`, else gives up at once. Not held when
  // another holds it (without waiting) or when the folder or its file system does not allow it.
  FolderLock(const std::filesystem::path& folder, bool wait);
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;

  // Whether the lock is held.
  bool Held() const { return fd_ >= 0; }
  // Whether another holds it (only asked without waiting).
  bool Busy() const { return busy_; }

 private:
  int fd_ = -1;        // the folder, open while locked
  bool busy_ = false;  // the lock was held by another
};

class ShapefileStage {
 public:
  // Checks `target` and creates the staging folder beside it. A path without extension gets
  // ".shp"; any other extension than .shp (in any case), a missing folder or one that cannot be
  // written to, and a folder at the path (as given, or with ".shp") are refused with a
  // ShapefileError.
  explicit ShapefileStage(const std::filesystem::path& target);
  // Removes the staging folder with whatever it still holds, unless it keeps old files that
  // could not be put back.
  ~ShapefileStage();
  ShapefileStage(const ShapefileStage&) = delete;
  ShapefileStage& operator=(const ShapefileStage&) = delete;

  // The shapefile as it will be named.
  const std::filesystem::path& Target() const { return target_; }
  // Where to write the new shapefile: same file name, inside the staging folder.
  const std::filesystem::path& StagedPath() const { return staged_; }
  // Replaces the old shapefile's files with the staged ones (after undoing an interrupted
  // replacement of the same path). On a failure puts the old files back and throws
  // ShapefileError; when they cannot all be put back the message says where they are.
  void Commit();

  // "Cannot write 'TARGET': REASON", the form of every error.
  std::string Message(const std::string& reason) const;

 private:
  std::filesystem::path target_;  // the shapefile's path
  std::filesystem::path folder_;  // the staging folder
  std::filesystem::path staged_;  // the shapefile's path inside it
  FolderLock inUse_;              // held on the staging folder while it is in use
  bool keep_ = false;             // the staging folder holds old files not put back
};

}  // namespace vx::viewer
