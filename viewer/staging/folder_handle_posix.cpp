// The folder handle on POSIX systems: a descriptor opened with O_DIRECTORY, every entry reached
// through it with the *at calls, and O_NOFOLLOW or AT_SYMLINK_NOFOLLOW wherever an entry is
// opened or looked at, so that a link below the folder is never followed. Locks are flock locks
// on a descriptor of their own. Renames never replace (RENAME_NOREPLACE).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "viewer/staging/folder_handle.h"

namespace vx::viewer {

namespace {

// Reads errno, so call it straight after the failing call: a close in between could overwrite the
// reason.
std::error_code LastError() {
  return {errno, std::system_category()};
}

// Whether `name` names one entry of a folder: not empty, no separator, not "." or "..".
bool IsEntryName(std::string_view name) {
  // A view can hold a NUL, and c_str() would give the kernel only what stands before it, so "a\0b"
  // would act on "a". A separator, as in "sub/x", would walk through a folder that was never
  // opened and checked.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

// Sole owner of the descriptor. A copy would close the same number twice, perhaps after the system
// had given it to another file.
struct FolderHandle::Native {
  explicit Native(int descriptor) : fd(descriptor) {}
  ~Native() { ::close(fd); }
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  int fd;  // the folder, opened with O_DIRECTORY
};

// These four are defaulted here because unique_ptr can destroy a Native only where the type is
// complete.
FolderHandle::FolderHandle() = default;
FolderHandle::~FolderHandle() = default;
FolderHandle::FolderHandle(FolderHandle&& other) noexcept = default;
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept = default;

FolderHandle FolderHandle::Open(const std::filesystem::path& path, std::error_code& ec) {
  FolderHandle folder;
  // Without O_NOFOLLOW, unlike OpenChild. O_DIRECTORY makes anything but a folder fail, and
  // O_CLOEXEC keeps the descriptor from programs started later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ec = LastError();
    return folder;
  }
  ec.clear();
  folder.native_ = std::make_unique<Native>(fd);
  folder.path_ = path;
  return folder;
}

// Asks the descriptor, so the answer is about the folder held even when its path now names
// another. The permission bits must be exactly 0700: 0750 fails for the group's bits, 0500 because
// the owner cannot write.
bool FolderHandle::PrivateToUser() const {
  struct stat st {};
  if (!native_ || ::fstat(native_->fd, &st) != 0) return false;
  // The set-group-ID bit a folder takes from its parent lets nobody in.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}

std::vector<std::string> FolderHandle::Names(std::error_code& ec) const {
  std::vector<std::string> names;
  if (!native_) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return names;
  }
  // The listing reads through a descriptor of its own, which closedir closes.
  const int fd = ::openat(native_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    // Taken before the close below, which may change errno. When openat failed, fdopendir was not
    // called, so errno is still openat's.
    ec = LastError();
    if (fd >= 0) ::close(fd);
    return names;
  }
  ec.clear();
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. After
    // an error the names read so far are still returned, so a caller must look at ec.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      if (errno != 0) ec = LastError();
      break;
    }
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

FolderEntry FolderHandle::Look(std::string_view name) const {
  struct stat st {};
  if (!native_ || !IsEntryName(name) ||
      ::fstatat(native_->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return {};
  // FIFOs, sockets and devices stay Other.
  EntryKind kind = EntryKind::Other;
  if (S_ISREG(st.st_mode))
    kind = EntryKind::File;
  else if (S_ISLNK(st.st_mode))
    kind = EntryKind::Link;
  else if (S_ISDIR(st.st_mode))
    kind = EntryKind::Folder;
  // For a link this is the owner of the link itself, not of what it points to.
  return {kind, st.st_uid == ::geteuid()};
}

FolderHandle FolderHandle::OpenChild(std::string_view name, std::error_code& ec) const {
  FolderHandle child;
  if (!native_ || !IsEntryName(name)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return child;
  }
  const std::string entry(name);
  const int fd =
      ::openat(native_->fd, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ec = LastError();
    return child;
  }
  ec.clear();
  child.native_ = std::make_unique<Native>(fd);
  child.path_ = path_ / entry;
  return child;
}

FolderHandle FolderHandle::MakePrivateChild(std::string_view name, std::error_code& ec) const {
  if (!native_ || !IsEntryName(name)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  const std::string entry(name);
  // Fails when the name is taken, even by a link that points nowhere.
  if (::mkdirat(native_->fd, entry.c_str(), 0700) != 0) {
    ec = LastError();
    return {};
  }
  // The folder is opened by name after it was made, so its owner and mode are checked on the
  // descriptor, which shows what was really opened.
  FolderHandle child = OpenChild(name, ec);
  // The mask leaves at most 0700; a folder it left less than that is made 0700.
  if (child.IsOpen() && !child.PrivateToUser() && ::fchmod(child.native_->fd, 0700) != 0)
    ec = LastError();
  if (!ec && !child.PrivateToUser()) ec = std::make_error_code(std::errc::permission_denied);
  // The result of the removal is ignored so that ec keeps the first reason. AT_REMOVEDIR takes
  // away only an empty folder.
  if (ec) {
    ::unlinkat(native_->fd, entry.c_str(), AT_REMOVEDIR);
    return {};
  }
  return child;
}

FolderHandle FolderHandle::Reopen(std::error_code& ec) const {
  FolderHandle again;
  if (!native_) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return again;
  }
  // A fresh open, not a dup: flock locks belong to the open file description, which a dup shares,
  // so two locks taken from one handle would not exclude each other. Opening "." stays with the
  // same folder even after a rename.
  const int fd = ::openat(native_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ec = LastError();
    return again;
  }
  ec.clear();
  again.native_ = std::make_unique<Native>(fd);
  again.path_ = path_;
  return again;
}

std::error_code FolderHandle::WriteNewFile(std::string_view name, std::string_view bytes) const {
  if (!native_ || !IsEntryName(name)) return std::make_error_code(std::errc::invalid_argument);
  // O_EXCL refuses a taken name, links included. The mode 0666 is narrowed by the process's mask.
  const int fd = ::openat(native_->fd, std::string(name).c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return LastError();
  std::size_t written = 0;
  // write may take fewer bytes than offered: of 10000 bytes, a first call that takes 4096 leaves
  // 5904 for the next. Empty input skips the loop and leaves an empty file.
  while (written < bytes.size()) {
    const ::ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, since retrying it could loop forever.
    if (n <= 0) {
      const std::error_code error =
          n < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
      ::close(fd);
      return error;
    }
    written += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close.
  if (::close(fd) != 0) return LastError();
  return {};
}

std::optional<std::string> FolderHandle::ReadFile(std::string_view name, std::size_t limit) const {
  if (!native_ || !IsEntryName(name)) return std::nullopt;
  // Not blocking on a FIFO that has taken the name; only a regular file is read.
  const int fd = ::openat(native_->fd, std::string(name).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::size_t>(st.st_size) <= limit) {
    text.emplace();
    char buffer[4096];
    for (;;) {
      const ::ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // The limit is checked again because the file can grow after fstat. With a limit of 65536,
      // exactly 65536 bytes pass, as the last read adds 0; one more byte drops the whole text. A
      // negative n is caught before the cast.
      if (n < 0 || text->size() + static_cast<std::size_t>(n) > limit) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

std::error_code FolderHandle::Move(std::string_view name, const FolderHandle& to,
                                   std::string_view newName) const {
  if (!native_ || !to.native_ || !IsEntryName(name) || !IsEntryName(newName))
    return std::make_error_code(std::errc::invalid_argument);
  const std::string from(name), onto(newName);
  if (::renameat2(native_->fd, from.c_str(), to.native_->fd, onto.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  // Other errors go back as they are, a taken name among them. So does a move between file
  // systems, which rename cannot do; nothing is copied instead.
  if (errno != EINVAL) return LastError();
  // A file system that cannot rename without replacing: the name is looked at first.
  struct stat st {};
  // Not following links makes a link that points nowhere count as a taken name.
  if (::fstatat(to.native_->fd, onto.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return std::make_error_code(std::errc::file_exists);
  if (::renameat(native_->fd, from.c_str(), to.native_->fd, onto.c_str()) != 0) return LastError();
  return {};
}

std::error_code FolderHandle::RemoveFile(std::string_view name) const {
  if (!native_ || !IsEntryName(name)) return std::make_error_code(std::errc::invalid_argument);
  // Without AT_REMOVEDIR a folder is refused, and a link is removed itself, not its target.
  if (::unlinkat(native_->fd, std::string(name).c_str(), 0) != 0) return LastError();
  return {};
}

std::error_code FolderHandle::RemoveFolder(std::string_view name) const {
  if (!native_ || !IsEntryName(name)) return std::make_error_code(std::errc::invalid_argument);
  // Fails while the folder still has entries, so it must be emptied first.
  if (::unlinkat(native_->fd, std::string(name).c_str(), AT_REMOVEDIR) != 0) return LastError();
  return {};
}

FolderLock::FolderLock(const FolderHandle& folder, Mode mode, bool wait) {
  std::error_code ec;
  FolderHandle held = folder.Reopen(ec);
  if (!held.IsOpen()) return;
  // Shared without waiting, for example, becomes LOCK_SH | LOCK_NB.
  const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  int result = 0;
  do {
    result = ::flock(held.native_->fd, operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Only a lock held elsewhere sets busy_. After any other failure both Held() and Busy() are
    // false, which tells a caller that locking itself did not work.
    busy_ = errno == EWOULDBLOCK;
    return;
  }
  held_ = std::move(held);  // closing its descriptor releases the lock
}

}  // namespace vx::viewer
