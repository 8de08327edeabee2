// The journal of a shapefile's replacement and the names around it: a replacement stages the new
// files in a private folder beside the target, moves the old files aside into it and the new
// ones into place, and its journal, written before the first of those renames and removed after
// the last, names every file it moves, so that an interrupted replacement can be undone.
//
// A staging folder ".vx-export-XXXXXX" holds "new" (the new files), "old" (the old ones moved
// aside) and "journal" (written as "journal.draft" and renamed, so that a journal is never seen
// half written): the line "vx-shapefile-replace 1", then "T" and the target's file name, "O"
// and the name of each old file, "N" and the name of each new one, each ended by a NUL.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::viewer {

// Staging folders are named this followed by six random characters: short, so that any file
// name the folder takes leaves room for them, and the same for every target, so that the next
// export or reader finds one that was left behind (its journal names the target).
inline constexpr std::string_view kStagingPrefix = ".vx-export-";
// Inside a staging folder: the new files, the old ones moved aside, the journal and its draft.
inline constexpr std::string_view kNewFolder = "new";
inline constexpr std::string_view kOldFolder = "old";
inline constexpr std::string_view kJournal = "journal";
inline constexpr std::string_view kJournalDraft = "journal.draft";
// The most bytes a journal holds: the target and two sets of its side files.
inline constexpr std::size_t kJournalLimit = 64 * 1024;

// Whether `file` names a file of the shapefile whose name without extension is `stem`: the stem,
// a dot and one of the side-file extensions (.shp, .shx, .dbf, .prj, .cpg, spatial indexes,
// metadata; compared without case).
bool IsSideFile(std::string_view file, std::string_view stem);

// The stem of the shapefile `target` (its file name without ".shp").
std::string_view ShapefileStem(std::string_view target);

// What a replacement moves: the target's file name, the old files moved aside and the new
// files moved into place, by name.
struct Journal {
  std::string target;
  std::vector<std::string> oldFiles;
  std::vector<std::string> newFiles;
};

// The journal as stored.
std::string FormatJournal(const Journal& journal);
// The journal in `text`; nullopt when it is not one (another format, a name with a separator,
// no target).
std::optional<Journal> ParseJournal(std::string_view text);
// Whether the target is a shapefile and every file the journal moves is one of its files.
bool MovesOnlyItsShapefile(const Journal& journal);

}  // namespace vx::viewer
