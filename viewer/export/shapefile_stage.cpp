#include "viewer/export/shapefile_stage.h"

#include <algorithm>
#include <random>
#include <utility>

#include "viewer/staging/replace_journal.h"

namespace vx::viewer {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// A staging folder's name: the prefix and six random letters and digits.
std::string StagingName(std::mt19937& random) {
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string name(kStagingPrefix);
  for (int i = 0; i < 6; ++i)
    name.push_back(kLetters[pick(random)]);
  return name;
}

// The names of `folder`'s entries that pass `wanted`, sorted; throws ShapefileError (from
// `stage`) when the folder cannot be listed.
template <typename Wanted>
std::vector<std::string> NamesIn(const FolderHandle& folder, const ShapefileStage& stage,
                                 Wanted wanted) {
  std::error_code ec;
  std::vector<std::string> names = folder.Names(ec);
  if (ec) throw ShapefileError(stage.Message(ec.message()));
  std::erase_if(names, [&](const std::string& name) { return !wanted(name); });
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> RecoverShapefile(const fs::path& target) {
  std::error_code ec;
  const FolderHandle folder = FolderHandle::Open(FolderOf(target), ec);
  if (!folder.IsOpen()) return {};
  const FolderLock turn(folder, FolderLock::Mode::Alone, true);
  StagingNotices notices;
  try {
    RecoverReplacements(folder, target.filename().string(), {}, notices);
  } catch (const UnfinishedReplacement& e) {
    throw ShapefileError("Cannot write '" + target.string() + "': " + e.what());
  }
  return notices.Lines();
}

std::string ShapefileStage::Message(const std::string& reason) const {
  return "Cannot write '" + target_.string() + "': " + reason;
}

ShapefileStage::ShapefileStage(const fs::path& target, NoticeSink tell)
    : target_(target), notices_(std::move(tell)) {
  if (target_.filename().empty() || target_.filename() == "." || target_.filename() == "..")
    throw ShapefileError(Message("no file name"));
  std::error_code ec;
  // A folder is refused by the name it was given, before an extension is added to it.
  if (fs::is_directory(target_, ec)) throw ShapefileError(Message("a folder has that name"));
  if (!target_.has_extension())
    target_ += ".shp";
  else if (Lower(target_.extension().string()) != ".shp")
    throw ShapefileError(Message("a shapefile's name ends in .shp"));
  if (!fs::is_directory(FolderOf(target_), ec)) throw ShapefileError(Message("no such folder"));
  if (fs::is_directory(target_, ec)) throw ShapefileError(Message("a folder has that name"));
  folder_ = FolderHandle::Open(FolderOf(target_), ec);
  if (!folder_.IsOpen()) throw ShapefileError(Message(ec.message()));
  // Made and locked in the folder's turn, so that no other export takes it for one left behind
  // before it is locked; an interrupted replacement of the target is undone first.
  const FolderLock turn(folder_, FolderLock::Mode::Alone, true);
  Recover();
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; !staging_.staging.IsOpen(); ++attempt) {
    name_ = StagingName(random);
    staging_.staging = folder_.MakePrivateChild(name_, ec);
    if (ec && (ec != std::errc::file_exists || attempt == 100))
      throw ShapefileError(Message(ec.message()));
  }
  inUse_ = FolderLock(staging_.staging, FolderLock::Mode::Alone, false);
  staging_.newFiles = staging_.staging.MakePrivateChild(kNewFolder, ec);
  if (!staging_.newFiles.IsOpen()) {
    RemoveStaging(folder_, name_, staging_.staging);
    staging_.staging = {};
    throw ShapefileError(Message(ec.message()));
  }
}

ShapefileStage::~ShapefileStage() {
  if (keep_ || !staging_.staging.IsOpen()) return;
  staging_.newFiles = {};
  staging_.oldFiles = {};
  RemoveStaging(folder_, name_, staging_.staging);
}

void ShapefileStage::Recover() {
  try {
    RecoverReplacements(folder_, target_.filename().string(), name_, notices_);
  } catch (const UnfinishedReplacement& e) {
    throw ShapefileError(Message(e.what()));
  }
}

void ShapefileStage::Write(std::string_view name, std::string_view bytes) const {
  if (const std::error_code ec = staging_.newFiles.WriteNewFile(name, bytes))
    throw ShapefileError(Message(ec.message()));
}

void ShapefileStage::Commit() {
  const std::string targetName = target_.filename().string();
  const std::string_view stem = ShapefileStem(targetName);
  // One replacement at a time in a folder; an interrupted one of the same path is undone first.
  const FolderLock turn(folder_, FolderLock::Mode::Alone, true);
  Recover();

  // Only the target's own files are looked at, and a link among them is moved as a link.
  Journal journal{targetName, {}, {}};
  journal.oldFiles = NamesIn(folder_, *this, [&](const std::string& name) {
    if (!IsSideFile(name, stem)) return false;
    const EntryKind kind = folder_.Look(name).kind;
    return kind == EntryKind::File || kind == EntryKind::Link;
  });
  journal.newFiles = NamesIn(staging_.newFiles, *this, [&](const std::string& name) {
    return staging_.newFiles.Look(name).kind == EntryKind::File;
  });
  std::error_code ec;
  staging_.oldFiles = staging_.staging.MakePrivateChild(kOldFolder, ec);
  if (!staging_.oldFiles.IsOpen()) throw ShapefileError(Message(ec.message()));
  ec = staging_.staging.WriteNewFile(kJournalDraft, FormatJournal(journal));
  if (!ec) ec = staging_.staging.Move(kJournalDraft, staging_.staging, kJournal);
  if (ec) throw ShapefileError(Message(ec.message()));

  // A failure undoes what was done; what cannot be undone stays in the staging folder, which
  // the next export to this path or reader of it finds by its journal.
  const auto failed = [&](const std::error_code& reason) {
    if (UndoReplacement(folder_, staging_, journal)) {
      keep_ = true;
      throw ShapefileError(Message(reason.message() + "; the files it replaced are kept in '" +
                                   staging_.oldFiles.Path().string() + "'"));
    }
    throw ShapefileError(Message(reason.message()));
  };
  for (const std::string& name : journal.oldFiles)
    if (const std::error_code e = folder_.Move(name, staging_.oldFiles, name)) failed(e);
  for (const std::string& name : journal.newFiles)
    if (const std::error_code e = staging_.newFiles.Move(name, folder_, name)) failed(e);
  // Done: without its journal the staging folder holds nothing anyone needs. A journal that
  // stayed would have the next export undo this replacement, so it is undone now.
  if (const std::error_code e = staging_.staging.RemoveFile(kJournal)) failed(e);
}

}  // namespace vx::viewer
