// Finding and undoing a shapefile's replacement that a failure or the end of its process left
// unfinished, as the next export to it and every reader of it do first.
//
// A staging folder is trusted only when the user the program runs as made it: it belongs to
// that user and nobody else may enter it, it is a folder and not a link to one, its "new" and
// "old" are folders of that user's and not links, its journal is a file that names the target
// and only the target's own files in the target's folder, and every entry the undo moves is
// found through those folders without following a link. Any other staging folder is left as it
// is, and told to the user once. Only the target's own files and the staging folders are ever
// looked at, so that nothing else in the folder (a link loop, a link into a folder nobody may
// search) changes what happens.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "viewer/staging/folder_handle.h"
#include "viewer/staging/replace_journal.h"

namespace vx::viewer {

// An interrupted replacement that cannot be undone; what() gives why and where the files it
// replaced are, for a "Cannot ... 'PATH': " to precede.
class UnfinishedReplacement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tells the user one line.
using NoticeSink = std::function<void(const std::string& line)>;

// What the user is told besides an export's or a load's outcome: the staging folders left as
// they are, one line each, each once.
class StagingNotices {
 public:
  // `tell`, when given, is told each line as it is added.
  explicit StagingNotices(NoticeSink tell = {}) : tell_(std::move(tell)) {}

  // Adds `line` unless it was added before.
  void Add(std::string line);
  // The lines, in the order they were added.
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  NoticeSink tell_;                 // told each new line
  std::vector<std::string> lines_;  // the lines added
};

// The folder that holds the file `target` ("." for a bare file name).
std::filesystem::path FolderOf(const std::filesystem::path& target);

// The folders of one staging folder: itself, its new files and the old ones moved aside.
struct StagingFolders {
  FolderHandle staging;
  FolderHandle newFiles;
  FolderHandle oldFiles;
};

// Undoes the replacement `journal` describes between `folder` and `staging`, as far as it went:
// every new file that was moved into place goes back, then every old file moved aside comes
// back. Each step looks where the file is, so that undoing again after an interruption goes on
// from where it stopped; a file is never moved onto another, so an old file whose place is
// taken stays aside. Returns the reason of the first failure; nullopt when all is undone and the
// journal removed.
std::optional<std::string> UndoReplacement(const FolderHandle& folder,
                                           const StagingFolders& staging, const Journal& journal);

// Removes the staging folder `name` of `folder`, held as `staging`, with what it holds.
void RemoveStaging(const FolderHandle& folder, std::string_view name, const FolderHandle& staging);

// Undoes the unfinished replacements of the shapefile `target` (a file name in `folder`) and
// removes the staging folders of the user's that no live export uses, other than `own`. The
// caller holds `folder`'s lock alone. Throws UnfinishedReplacement.
void RecoverReplacements(const FolderHandle& folder, std::string_view target, std::string_view own,
                         StagingNotices& notices);

// Whether `folder` holds an unfinished replacement of `target` that RecoverReplacements would
// undo; changes nothing.
bool HasUnfinishedReplacement(const FolderHandle& folder, std::string_view target,
                              StagingNotices& notices);

// Held while a shapefile's files are opened, so that our own programs never read a mixed set:
// waits for the exports to its folder to finish their renames, undoes an interrupted replacement
// of it (taking the folder's lock alone for that) and keeps exports from renaming until
// destroyed; what was opened meanwhile is read as the set it was. A path that names no shapefile
// (.shp) or whose folder cannot be opened is read as it is.
class ShapefileReading {
 public:
  // Throws UnfinishedReplacement.
  explicit ShapefileReading(const std::filesystem::path& path);

  // What the user is told: the staging folders left as they are.
  const std::vector<std::string>& Notices() const { return notices_.Lines(); }

 private:
  FolderLock lock_;         // the folder's lock while the shapefile is opened
  StagingNotices notices_;  // what was found and left
};

}  // namespace vx::viewer
