// Writing a shapefile so that what was at its path is replaced as a whole or not at all: the
// new files are written into a private staging folder beside the target, and only once they are
// complete do they take the place of the old shapefile and every side file of its name (.shx,
// .dbf, .prj, .cpg, spatial indexes, metadata).
//
// The replacement is a series of renames: the old files into the staging folder, then the new
// ones into place. A journal in the staging folder lists both sets before the first of them, and
// is removed once the last is done. A failed rename undoes what was done; should the undo fail
// too (or the process die on the way), the staging folder stays with the journal and the old
// files, and the next export to the same path, or the next reader of it, undoes the interrupted
// replacement first (viewer/staging/replace_recovery.h). Writers of one folder take turns at the
// renames, and readers wait for them (an advisory lock on the folder), so that concurrent
// exports to one path each replace the shapefile whole and our own readers see it whole.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/staging/folder_handle.h"
#include "viewer/staging/replace_recovery.h"

namespace vx::viewer {

// A shapefile that cannot be written; what() names the path and the reason, in one line.
class ShapefileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Undoes a replacement of the shapefile at `target` that a failure or the end of its process
// left unfinished, and removes staging folders of the user's that no live export uses. Takes the
// folder's lock for the while. Returns what the user is told (staging folders left as they are,
// see viewer/staging/replace_recovery.h). Throws ShapefileError when an unfinished replacement
// cannot be undone.
std::vector<std::string> RecoverShapefile(const std::filesystem::path& target);

class ShapefileStage {
 public:
  // Checks `target`, undoes an interrupted replacement of it and creates the staging folder
  // beside it. A path without extension gets ".shp"; any other extension than .shp (in any
  // case), a missing folder or one that cannot be written to, and a folder at the path (as
  // given, or with ".shp") are refused with a ShapefileError. `tell` is told each staging folder
  // found and left as it is, once.
  explicit ShapefileStage(const std::filesystem::path& target, NoticeSink tell = {});
  // Removes the staging folder with whatever it still holds, unless it keeps old files that
  // could not be put back.
  ~ShapefileStage();
  ShapefileStage(const ShapefileStage&) = delete;
  ShapefileStage& operator=(const ShapefileStage&) = delete;

  // The shapefile as it will be named.
  const std::filesystem::path& Target() const { return target_; }
  // Writes the new shapefile's file `name` (the target's stem and a side-file extension) into
  // the staging folder. Throws ShapefileError.
  void Write(std::string_view name, std::string_view bytes) const;
  // Replaces the old shapefile's files with the staged ones (after undoing an interrupted
  // replacement of the same path). On a failure puts the old files back and throws
  // ShapefileError; when they cannot all be put back the message says where they are.
  void Commit();

  // "Cannot write 'TARGET': REASON", the form of every error.
  std::string Message(const std::string& reason) const;
  // What the user is told besides the outcome: the staging folders found and left as they are.
  const std::vector<std::string>& Notices() const { return notices_.Lines(); }

 private:
  // Undoes the interrupted replacements of the target; the caller holds the folder's lock.
  void Recover();

  std::filesystem::path target_;  // the shapefile's path
  FolderHandle folder_;           // the folder that holds it
  std::string name_;              // the staging folder's name in it
  StagingFolders staging_;        // the staging folder and its folders
  FolderLock inUse_;              // held on the staging folder while it is in use
  StagingNotices notices_;        // staging folders found and left
  bool keep_ = false;             // the staging folder holds old files not put back
};

}  // namespace vx::viewer
