// Two users sharing a folder: what one of them leaves there (a staging folder with a journal of
// its own making, links into the other's private folder, entries the other cannot search) never
// makes the other's export or reading of a shapefile there move, remove or plant a file. The
// test becomes the two users (uids 64000 and 64001, no accounts needed), so it runs as root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/folder_tree.h"
#include "tests/temp_folder.h"

extern char** environ;

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;
using vx::testing::TreeOf;
using vx::testing::Without;

// The user who leaves things in the shared folder, and the one who exports there.
constexpr uid_t kOther = 64000;
constexpr uid_t kUser = 64001;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `work` in a child process as `uid` (its group the same number, no other groups); its exit
// status, 125 when it could not become the user. `work` makes only calls a child of a forked
// process may make: whatever it needs is made before.
template <typename Work>
int AsUser(uid_t uid, const Work& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
      ::_exit(125);
    ::_exit(work());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the other user leaves in the shared folder, by name: folders (0777, as permissive as
// can be), files and links.
struct Planted {
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  std::vector<std::pair<std::string, std::string>> links;  // name, target
};

// Makes `planted` in `shared` as the other user; 0 when all was made.
int Plant(const fs::path& shared, const Planted& planted) {
  std::vector<std::string> folders, files, links, targets;
  for (const std::string& f : planted.folders)
    folders.push_back((shared / f).string());
  for (const auto& [name, text] : planted.files)
    files.push_back((shared / name).string());
  for (const auto& [name, target] : planted.links) {
    links.push_back((shared / name).string());
    targets.push_back(target);
  }
  return AsUser(kOther, [&] {
    for (const std::string& f : folders)
      if (::mkdir(f.c_str(), 0777) != 0 || ::chmod(f.c_str(), 0777) != 0) return 1;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const int fd = ::open(files[i].c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      const std::string& text = planted.files[i].second;
      if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
          ::close(fd) != 0)
        return 1;
    }
    for (std::size_t i = 0; i < links.size(); ++i)
      if (::symlink(targets[i].c_str(), links[i].c_str()) != 0) return 1;
    return 0;
  });
}

struct Result {
  int status = -1;  // the exit status
  std::string out;  // standard output
  std::string err;  // standard error
};

class ShapeStagingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0)
      GTEST_SKIP() << "two users are needed: only root can become them (uids " << kOther << " and "
                   << kUser << ")";
    dir = folder.path();
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(dir / "places.geojson") << R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "properties": {"Name": "a", "Pop": 3},
       "geometry": {"type": "Point", "coordinates": [1, 2]}},
      {"type": "Feature", "properties": {"Name": "b", "Pop": 2},
       "geometry": {"type": "Point", "coordinates": [3, 4]}},
      {"type": "Feature", "properties": {"Name": "c", "Pop": 1},
       "geometry": {"type": "Point", "coordinates": [5, 6]}}]})";
    // The user's private folder with a diary, and a folder for the programs' output.
    for (const fs::path& f : {home, output}) {
      fs::create_directory(f);
      ASSERT_EQ(::chown(f.c_str(), kUser, kUser), 0);
    }
    fs::permissions(home, fs::perms::owner_all);
    UsersFile(home / "diary.txt", "the user's diary");
  }

  // A file of the user's.
  void UsersFile(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0);
  }

  // The shared folder, sticky (only an entry's owner may remove or rename it) or not.
  void Share(bool sticky) {
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | (sticky ? fs::perms::sticky_bit : fs::perms::none));
  }

  // vxsearch run by the user with `args`.
  Result RunAsUser(std::vector<std::string> args) {
    args.insert(args.begin(), VX_SEARCH_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = (output / "stdout").string(), err = (output / "stderr").string();
    Result r;
    r.status = AsUser(kUser, [&] {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) return 126;
      ::execve(argv[0], argv.data(), environ);
      return 127;
    });
    r.out = ReadAll(out);
    r.err = ReadAll(err);
    return r;
  }

  TempFolder folder{"vx_shape_staging"};
  fs::path dir;
  const fs::path shared = folder / "shared";  // where both users may write
  const fs::path home = folder / "home";      // the user's private folder
  const fs::path output = folder / "output";  // the programs' output, the user's
};

TEST_F(ShapeStagingTest, WhatAnotherUserLeavesInASharedFolderMovesNothing) {
  const std::string staging = ".vx-export-AAAAAA";
  const auto journal = [](std::string_view entries) {
    return "vx-shapefile-replace 1\n" + std::string(entries);
  };
  using namespace std::string_literals;
  const struct {
    const char* name;
    bool sticky;
    Planted planted;
    bool told;  // the staging folder is told as another user's
  } cases[] = {
      {"a journal naming the user's notes",
       true,
       {{staging, staging + "/new", staging + "/old"},
        {{staging + "/journal", journal("Tresult.shp\0Nnotes.txt\0"s)}},
        {}},
       true},
      {"old, a link into the user's private folder",
       true,
       {{staging, staging + "/new"},
        {{staging + "/journal", journal("Tresult.shp\0Odiary.txt\0"s)}},
        {{staging + "/old", home.string()}}},
       true},
      {"new, a link into the user's private folder, in a folder without the sticky bit",
       false,
       {{staging, staging + "/old"},
        {{staging + "/journal", journal("Tresult.shp\0Nresult.shp\0"s)},
         {"result.shp", "the other user's file"}},
        {{staging + "/new", home.string()}}},
       true},
      {"a link into a folder the user cannot search, and a link loop",
       true,
       {{"theirs"}, {}, {{"peek", (shared / "theirs" / "x").string()}, {"loop", "loop"}}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shared);
    Share(c.sticky);
    UsersFile(shared / "notes.txt", "the user's notes");
    ASSERT_EQ(Plant(shared, c.planted), 0);
    if (fs::exists(shared / "theirs")) fs::permissions(shared / "theirs", fs::perms::owner_all);
    const fs::path target = shared / "result.shp";
    const std::string told =
        "vxsearch: warning: an unfinished export by another user is left in '" +
        (shared / staging).string() + "'\n";
    const vx::testing::FolderTree before = TreeOf(shared), homeBefore = TreeOf(home);

    // The user exports there, then opens what was exported.
    const Result exported = RunAsUser({"--query", "[Pop] > 1", "--perform", "export", "--output",
                                       target.string(), (dir / "places.geojson").string()});
    EXPECT_EQ(exported.status, 0) << exported.err;
    const Result opened = RunAsUser({target.string()});
    EXPECT_EQ(opened.status, 0) << opened.err;
    EXPECT_NE(opened.out.find("\ta\t3\n"), std::string::npos) << opened.out;
    EXPECT_NE(opened.out.find("\tb\t2\n"), std::string::npos) << opened.out;
    for (const Result* r : {&exported, &opened})
      EXPECT_EQ(r->err.find(told) != std::string::npos, c.told) << r->err;

    // Nothing but the shapefile changed, in the shared folder or the private one.
    EXPECT_EQ(Without(TreeOf(shared), "result."), Without(before, "result."));
    EXPECT_EQ(TreeOf(home), homeBefore);
  }
}

}  // namespace
}  // namespace vx::cli
