#include "viewer/staging/replace_recovery.h"

#include <algorithm>
#include <utility>

namespace vx::viewer {

namespace {

// What a look at one staging folder found.
enum class Found {
  Nothing,     // nothing to do: gone, in use, or a replacement of another target
  Foreign,     // another user's
  Untrusted,   // the user's, but not as an export leaves it
  Leftover,    // the user's, with no journal: nothing of the user's files in it
  Unfinished,  // the user's, with the journal of an unfinished replacement of the target
};

// One staging folder as found, with its folders open and its lock held while it is worked on.
struct Look {
  Found found = Found::Nothing;
  StagingFolders folders;
  FolderLock unused;  // held while no live export uses it
  Journal journal;
};

// Whether `name` is a file or a link in `folder`, one of the user's staging folders: what a
// clean-up removes there.
bool IsFileOrLink(const FolderHandle& folder, std::string_view name) {
  const EntryKind kind = folder.Look(name).kind;
  return kind == EntryKind::File || kind == EntryKind::Link;
}

// The subfolder `name` of `staging`, opened only when it is the user's and a folder.
FolderHandle OwnSubfolder(const FolderHandle& staging, std::string_view name) {
  const FolderEntry entry = staging.Look(name);
  if (!entry.mine || entry.kind != EntryKind::Folder) return {};
  std::error_code ec;
  return staging.OpenChild(name, ec);
}

Look Inspect(const FolderHandle& folder, const std::string& name, std::string_view target) {
  Look look;
  const FolderEntry entry = folder.Look(name);
  if (entry.kind == EntryKind::Missing) return look;
  if (!entry.mine) {
    look.found = Found::Foreign;
    return look;
  }
  look.found = Found::Untrusted;
  if (entry.kind != EntryKind::Folder) return look;
  std::error_code ec;
  StagingFolders& f = look.folders;
  f.staging = folder.OpenChild(name, ec);
  if (!f.staging.IsOpen() || !f.staging.PrivateToUser()) return look;
  // One that a live export holds is in use; one whose lock cannot be taken for another reason
  // is left alone too.
  look.unused = FolderLock(f.staging, FolderLock::Mode::Alone, false);
  if (!look.unused.Held()) {
    look.found = Found::Nothing;
    return look;
  }
  const std::optional<std::string> text = f.staging.ReadFile(kJournal, kJournalLimit);
  if (!text) {
    // No journal: the export ended before its first rename or after its last one.
    if (f.staging.Look(kJournal).kind == EntryKind::Missing) look.found = Found::Leftover;
    return look;
  }
  std::optional<Journal> journal = ParseJournal(*text);
  if (!journal) return look;
  if (journal->target != target) {
    look.found = Found::Nothing;
    return look;
  }
  if (!MovesOnlyItsShapefile(*journal)) return look;
  f.newFiles = OwnSubfolder(f.staging, kNewFolder);
  f.oldFiles = OwnSubfolder(f.staging, kOldFolder);
  if (!f.newFiles.IsOpen() || !f.oldFiles.IsOpen()) return look;
  look.journal = std::move(*journal);
  look.found = Found::Unfinished;
  return look;
}

// Looks at every staging folder of `folder` but `own` for replacements of `target`; `visit`
// sees each one found.
template <typename Visit>
void EachStaging(const FolderHandle& folder, std::string_view target, std::string_view own,
                 Visit visit) {
  std::error_code ec;
  std::vector<std::string> names = folder.Names(ec);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!name.starts_with(kStagingPrefix) || name == own) continue;
    Look look = Inspect(folder, name, target);
    if (look.found != Found::Nothing) visit(name, look);
  }
}

// Tells what was left as it is.
void Notice(const FolderHandle& folder, const std::string& name, Found found,
            StagingNotices& notices) {
  const std::string where = "'" + (folder.Path() / name).string() + "'";
  if (found == Found::Foreign)
    notices.Add("an unfinished export by another user is left in " + where);
  if (found == Found::Untrusted)
    notices.Add("an unfinished export that cannot be trusted is left in " + where);
}

}  // namespace

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

void StagingNotices::Add(std::string line) {
  if (std::find(lines_.begin(), lines_.end(), line) != lines_.end()) return;
  lines_.push_back(std::move(line));
  if (tell_) tell_(lines_.back());
}

std::optional<std::string> UndoReplacement(const FolderHandle& folder,
                                           const StagingFolders& staging, const Journal& journal) {
  std::optional<std::string> failure;
  const auto failed = [&failure](std::string reason) {
    if (!failure) failure = std::move(reason);
  };
  for (const std::string& name : journal.newFiles) {
    // Still staged: never moved. Only a file of the user's can be one the export put in place.
    if (staging.newFiles.Look(name).kind != EntryKind::Missing) continue;
    const FolderEntry placed = folder.Look(name);
    if (placed.kind != EntryKind::File || !placed.mine) continue;
    if (const std::error_code ec = folder.Move(name, staging.newFiles, name)) failed(ec.message());
  }
  for (const std::string& name : journal.oldFiles) {
    const EntryKind aside = staging.oldFiles.Look(name).kind;
    if (aside == EntryKind::Missing) continue;
    if (aside != EntryKind::File && aside != EntryKind::Link) {
      failed("'" + (staging.oldFiles.Path() / name).string() + "' is not a file");
      continue;
    }
    if (folder.Look(name).kind != EntryKind::Missing) {
      failed("'" + (folder.Path() / name).string() + "' is in the way");
      continue;
    }
    if (const std::error_code ec = staging.oldFiles.Move(name, folder, name)) failed(ec.message());
  }
  if (failure) return failure;
  if (const std::error_code ec = staging.staging.RemoveFile(kJournal);
      ec && ec != std::errc::no_such_file_or_directory)
    return ec.message();
  return std::nullopt;
}

void RemoveStaging(const FolderHandle& folder, std::string_view name, const FolderHandle& staging) {
  // What cannot be removed stays, and the folder with it.
  for (const std::string_view sub : {kNewFolder, kOldFolder}) {
    const FolderHandle files = OwnSubfolder(staging, sub);
    if (!files.IsOpen()) continue;
    std::error_code ec;
    for (const std::string& file : files.Names(ec))
      if (IsFileOrLink(files, file)) files.RemoveFile(file);
    staging.RemoveFolder(sub);
  }
  for (const std::string_view file : {kJournal, kJournalDraft})
    if (IsFileOrLink(staging, file)) staging.RemoveFile(file);
  folder.RemoveFolder(name);
}

void RecoverReplacements(const FolderHandle& folder, std::string_view target, std::string_view own,
                         StagingNotices& notices) {
  EachStaging(folder, target, own, [&](const std::string& name, const Look& look) {
    switch (look.found) {
      case Found::Leftover:
        RemoveStaging(folder, name, look.folders.staging);
        break;
      case Found::Unfinished:
        if (const std::optional<std::string> failure =
                UndoReplacement(folder, look.folders, look.journal))
          throw UnfinishedReplacement(
              "an earlier export to it was interrupted and cannot be undone (" + *failure +
              "); the files it replaced are in '" + look.folders.oldFiles.Path().string() + "'");
        RemoveStaging(folder, name, look.folders.staging);
        break;
      default:
        Notice(folder, name, look.found, notices);
        break;
    }
  });
}

bool HasUnfinishedReplacement(const FolderHandle& folder, std::string_view target,
                              StagingNotices& notices) {
  bool unfinished = false;
  EachStaging(folder, target, {}, [&](const std::string& name, const Look& look) {
    unfinished = unfinished || look.found == Found::Unfinished;
    Notice(folder, name, look.found, notices);
  });
  return unfinished;
}

ShapefileReading::ShapefileReading(const std::filesystem::path& path) {
  const std::string target = path.filename().string();
  if (ShapefileStem(target).size() == target.size()) return;
  std::error_code ec;
  const FolderHandle folder = FolderHandle::Open(FolderOf(path), ec);
  if (!folder.IsOpen()) return;
  lock_ = FolderLock(folder, FolderLock::Mode::Shared, true);
  if (!HasUnfinishedReplacement(folder, target, notices_)) return;
  // The shared lock goes before the lock alone is asked for, which it would hold up.
  lock_ = FolderLock();
  lock_ = FolderLock(folder, FolderLock::Mode::Alone, true);
  RecoverReplacements(folder, target, {}, notices_);
}

}  // namespace vx::viewer
