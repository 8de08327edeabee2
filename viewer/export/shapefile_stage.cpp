#include "viewer/export/shapefile_stage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace vx::viewer {

namespace fs = std::filesystem;

namespace {

// The files that belong to a shapefile "NAME.shp", as NAME.<extension> (compared without case).
constexpr std::array<std::string_view, 18> kSideFiles = {
    "shp", "shx", "dbf", "prj", "cpg", "qpj", "sbn", "sbx", "fbn",
    "fbx", "ain", "aih", "atx", "ixs", "mxs", "qix", "cst", "shp.xml"};

// Staging folders are named this followed by six random characters: short, so that any file
// name the folder takes leaves room for them, and the same for every target, so that the next
// export finds one that was left behind (its journal names the target).
constexpr std::string_view kStagingPrefix = ".vx-export-";
// Inside a staging folder: the new files, the old ones moved aside, and the journal (written
// as kJournalDraft and renamed, so that a journal is never seen half written).
constexpr std::string_view kNewFolder = "new";
constexpr std::string_view kOldFolder = "old";
constexpr std::string_view kJournal = "journal";
constexpr std::string_view kJournalDraft = "journal.draft";
// The journal's first line.
constexpr std::string_view kJournalMagic = "vx-shapefile-replace 1\n";

// Whether `file` names a file of the shapefile whose name without extension is `stem`.
bool IsSideFile(const std::string& file, const std::string& stem) {
  if (file.size() <= stem.size() + 1 || file.compare(0, stem.size(), stem) != 0 ||
      file[stem.size()] != '.')
    return false;
  const std::string extension = AsciiLowerCase(std::string_view(file).substr(stem.size() + 1));
  return std::find(kSideFiles.begin(), kSideFiles.end(), extension) != kSideFiles.end();
}

// The folder holding `target`.
fs::path FolderOf(const fs::path& target) {
  return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// Whether anything (a file, a folder, a dangling link) is at `path`.
bool Exists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The names of the regular files in `folder` that pass `wanted`; throws on a failure to list.
template <typename Wanted>
std::vector<std::string> FilesIn(const fs::path& folder, Wanted wanted) {
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (e.is_regular_file() && wanted(name)) files.push_back(std::move(name));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What a replacement moves: the target's file name, the old files moved aside and the new
// files moved into place, by name.
struct Journal {
  std::string target;
  std::vector<std::string> oldFiles;
  std::vector<std::string> newFiles;
};

// The journal as stored: the magic line, then "T" target, "O" old and "N" new names, each
// ended by a NUL (which no file name holds).
std::string FormatJournal(const Journal& j) {
  std::string text(kJournalMagic);
  const auto add = [&text](char kind, const std::string& name) {
    text.push_back(kind);
    text.append(name);
    text.push_back('\0');
  };
  add('T', j.target);
  for (const std::string& name : j.oldFiles)
    add('O', name);
  for (const std::string& name : j.newFiles)
    add('N', name);
  return text;
}

std::optional<Journal> ParseJournal(std::string_view text) {
  if (!text.starts_with(kJournalMagic)) return std::nullopt;
  text.remove_prefix(kJournalMagic.size());
  Journal j;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    if (end == std::string_view::npos || end < 2) return std::nullopt;
    std::string name(text.substr(1, end - 1));
    if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    switch (text[0]) {
      case 'T':
        j.target = std::move(name);
        break;
      case 'O':
        j.oldFiles.push_back(std::move(name));
        break;
      case 'N':
        j.newFiles.push_back(std::move(name));
        break;
      default:
        return std::nullopt;
    }
    text.remove_prefix(end + 1);
  }
  if (j.target.empty()) return std::nullopt;
  return j;
}

// Writes `text` to a new file at `path`; false (errno set) on a failure.
bool WriteNewFile(const fs::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ::ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      errno = error;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

// The contents of the file at `path`; nullopt when it cannot be read.
std::optional<std::string> ReadFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    const ::ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// Undoes the replacement `journal` describes between the shapefile's folder `folder` and the
// staging folder `staging`, as far as it went: every new file that was moved into place goes
// back into the staging folder, then every old file moved aside comes back. Each step checks
// where the file is, so undoing again after an interruption goes on from where it stopped. A
// file is never moved onto another: an old file whose place is taken stays where it is.
// Returns the reason of the first failure; nullopt when all is undone, the journal removed.
std::optional<std::string> Undo(const fs::path& folder, const fs::path& staging,
                                const Journal& journal) {
  std::optional<std::string> failure;
  const auto failed = [&failure](std::string reason) {
    if (!failure) failure = std::move(reason);
  };
  for (const std::string& name : journal.newFiles) {
    const fs::path staged = staging / kNewFolder / name;
    const fs::path placed = folder / name;
    if (Exists(staged) || !Exists(placed)) continue;
    if (::rename(placed.c_str(), staged.c_str()) != 0) failed(std::strerror(errno));
  }
  for (const std::string& name : journal.oldFiles) {
    const fs::path aside = staging / kOldFolder / name;
    const fs::path original = folder / name;
    if (!Exists(aside)) continue;
    if (Exists(original)) {
      failed("'" + original.string() + "' is in the way");
      continue;
    }
    if (::rename(aside.c_str(), original.c_str()) != 0) failed(std::strerror(errno));
  }
  if (failure) return failure;
  if (::unlink((staging / kJournal).c_str()) != 0 && errno != ENOENT)
    return std::string(std::strerror(errno));
  return std::nullopt;
}

// Undoes the unfinished replacements of `targetName` in `folder` and removes the staging
// folders no live export uses (other than `own`); the caller holds the folder's lock.
void RecoverIn(const fs::path& folder, const std::string& targetName, const fs::path& own,
               const std::string& messagePrefix) {
  std::vector<fs::path> stagings;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(kStagingPrefix) && it->path() != own && it->is_directory(ec) &&
        !it->is_symlink(ec))
      stagings.push_back(it->path());
  }
  for (const fs::path& staging : stagings) {
    // One that another export holds is in use; one whose lock cannot be taken for another
    // reason is left alone too.
    const FolderLock unused(staging, false);
    if (!unused.Held()) continue;
    const std::optional<std::string> text = ReadFile(staging / kJournal);
    if (!text) {
      // No journal: the export ended before its first rename or after its last one, so the
      // folder holds nothing of the user's.
      if (!Exists(staging / kJournal)) fs::remove_all(staging, ec);
      continue;
    }
    const std::optional<Journal> journal = ParseJournal(*text);
    if (!journal || journal->target != targetName) continue;
    if (const std::optional<std::string> failure = Undo(folder, staging, *journal))
      throw ShapefileError(
          messagePrefix + "an earlier export to it was interrupted and cannot be undone (" +
          *failure + "); the files it replaced are in '" + (staging / kOldFolder).string() + "'");
    fs::remove_all(staging, ec);
  }
}

}  // namespace

FolderLock::FolderLock(const fs::path& folder, bool wait) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    busy_ = errno == EWOULDBLOCK;
    ::close(fd);
    return;
  }
  fd_ = fd;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), busy_(other.busy_) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    busy_ = other.busy_;
  }
  return *this;
}

void RecoverShapefile(const fs::path& target) {
  const fs::path folder = FolderOf(target);
  const FolderLock turn(folder, true);
  RecoverIn(folder, target.filename().string(), {}, "Cannot write '" + target.string() + "': ");
}

std::string ShapefileStage::Message(const std::string& reason) const {
  return "Cannot write '" + target_.string() + "': " + reason;
}

ShapefileStage::ShapefileStage(const fs::path& target) : target_(target) {
  if (target_.filename().empty() || target_.filename() == "." || target_.filename() == "..")
    throw ShapefileError(Message("no file name"));
  std::error_code ec;
  // A folder is refused by the name it was given, before an extension is added to it.
  if (fs::is_directory(target_, ec)) throw ShapefileError(Message("a folder has that name"));
  if (!target_.has_extension())
    target_ += ".shp";
  else if (AsciiLowerCase(target_.extension().string()) != ".shp")
    throw ShapefileError(Message("a shapefile's name ends in .shp"));
  const fs::path folder = FolderOf(target_);
  if (!fs::is_directory(folder, ec)) throw ShapefileError(Message("no such folder"));
  if (fs::is_directory(target_, ec)) throw ShapefileError(Message("a folder has that name"));
  // Made and locked in the folder's turn, so that no other export takes it for one left behind
  // before it is locked.
  const FolderLock turn(folder, true);
  std::string pattern = (folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw ShapefileError(Message(std::strerror(errno)));
  folder_ = pattern;
  inUse_ = FolderLock(folder_, false);
  if (!fs::create_directory(folder_ / kNewFolder, ec)) {
    fs::remove_all(folder_, ec);
    throw ShapefileError(Message(ec.message()));
  }
  staged_ = folder_ / kNewFolder / target_.filename();
}

ShapefileStage::~ShapefileStage() {
  std::error_code ec;
  if (!keep_) fs::remove_all(folder_, ec);
}

void ShapefileStage::Commit() {
  const fs::path folder = FolderOf(target_);
  const std::string stem = target_.stem().string();
  // One replacement at a time in a folder; an interrupted one of the same path is undone first.
  const FolderLock turn(folder, true);
  RecoverIn(folder, target_.filename().string(), folder_, Message(""));

  Journal journal{target_.filename().string(), {}, {}};
  try {
    journal.oldFiles =
        FilesIn(folder, [&stem](const std::string& name) { return IsSideFile(name, stem); });
    journal.newFiles = FilesIn(folder_ / kNewFolder, [](const std::string&) { return true; });
    fs::create_directory(folder_ / kOldFolder);
  } catch (const fs::filesystem_error& e) {
    throw ShapefileError(Message(e.code().message()));
  }
  const fs::path draft = folder_ / kJournalDraft;
  if (!WriteNewFile(draft, FormatJournal(journal)) ||
      ::rename(draft.c_str(), (folder_ / kJournal).c_str()) != 0)
    throw ShapefileError(Message(std::strerror(errno)));

  // A failure undoes what was done; what cannot be undone stays in the staging folder, which
  // the next export to this path finds by its journal.
  const auto failed = [&](const std::string& reason) {
    if (Undo(folder, folder_, journal)) {
      keep_ = true;
      throw ShapefileError(Message(reason + "; the files it replaced are kept in '" +
                                   (folder_ / kOldFolder).string() + "'"));
    }
    throw ShapefileError(Message(reason));
  };
  for (const std::string& name : journal.oldFiles)
    if (::rename((folder / name).c_str(), (folder_ / kOldFolder / name).c_str()) != 0)
      failed(std::strerror(errno));
  for (const std::string& name : journal.newFiles)
    if (::rename((folder_ / kNewFolder / name).c_str(), (folder / name).c_str()) != 0)
      failed(std::strerror(errno));
  // Done: without its journal the staging folder holds nothing anyone needs. A journal that
  // stayed would have the next export undo this replacement, so it is undone now.
  if (::unlink((folder_ / kJournal).c_str()) != 0) failed(std::strerror(errno));
}

}  // namespace vx::viewer
