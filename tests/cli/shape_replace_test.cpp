// Replacing a shapefile from the command line while renames fail or the program is killed at
// one (strace's fault injection, at every rename the replacement makes): the shapefile is the
// old one or the new one, never a mix or nothing; what a failed undo could not put back is kept
// and named; and the next export to the path, the recovery on its own, or the program opening
// the shapefile finishes the undo, so that the program reads the old shapefile whole.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_folder.h"
#include "viewer/export/shapefile_stage.h"

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using vx::testing::ReadWhole;
using vx::testing::TempFolder;

// The system call of every rename a replacement makes (one that never replaces what is there),
// which strace counts and makes fail.
constexpr std::string_view kRename = "renameat2";

// The files of a folder by name, with their contents (staging folders left out).
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const fs::path& folder) {
  Snapshot files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().filename().string()] = ReadWhole(e.path());
  return files;
}

// The staging folders an export left in `folder`.
std::vector<fs::path> Stagings(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_directory()) found.push_back(e.path());
  return found;
}

void Restore(const fs::path& folder, const Snapshot& files) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& [name, text] : files)
    std::ofstream(folder / name, std::ios::binary) << text;
}

// strace's filter of the renames.
std::string Trace() {
  return "trace=" + std::string(kRename);
}

using Result = vx::testing::ProgramRun;

// Runs `args` with standard output and error in files of `scratch`.
Result Spawn(const std::vector<std::string>& args, const fs::path& scratch) {
  // The leak checker of a sanitizer build cannot work under a tracer: off for strace's runs.
  const bool traced = args[0] == "strace";
  std::vector<std::string> environment;
  std::string sanitizer = "ASAN_OPTIONS=";
  for (char** e = environ; *e; ++e) {
    if (traced && std::string_view(*e).starts_with("ASAN_OPTIONS="))
      sanitizer += std::string(*e + std::strlen("ASAN_OPTIONS=")) + ":";
    else
      environment.emplace_back(*e);
  }
  if (traced) environment.push_back(sanitizer + "detect_leaks=0");
  return vx::testing::RunProgram(args, scratch, &environment);
}

class ShapeReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = folder.path();
    // strace runs only where the process may trace its children.
    const Result probe = Spawn({"strace", "-f", "-o", "/dev/null", "-e", Trace(), "true"}, dir);
    if (probe.status != 0) GTEST_SKIP() << "strace cannot run here: " << probe.err;
    std::ofstream(dir / "places.geojson") << R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "properties": {"Name": "old & new", "Pop": 3},
       "geometry": {"type": "Point", "coordinates": [1, 2]}},
      {"type": "Feature", "properties": {"Name": "Zürich", "Pop": 2},
       "geometry": {"type": "Point", "coordinates": [3, 4]}},
      {"type": "Feature", "properties": {"Name": "gone", "Pop": 1},
       "geometry": {"type": "Point", "coordinates": [5, 6]}}]})";
  }

  // vxsearch exporting the features `query` selects to `target`, preceded by `prefix`.
  std::vector<std::string> Export(const std::string& query, const fs::path& target,
                                  std::vector<std::string> prefix = {}) {
    const std::string source = (dir / "places.geojson").string();
    for (const std::string& a :
         {std::string(VX_SEARCH_PROGRAM), std::string("--query"), query, std::string("--perform"),
          std::string("export"), std::string("--output"), target.string(), source})
      prefix.push_back(a);
    return prefix;
  }
  // The old shapefile's files are all there, in the folder or in a staging folder.
  void ExpectNothingOldLost(const fs::path& folder, const Snapshot& old) {
    for (const auto& [name, text] : old) {
      bool found = fs::exists(folder / name) && ReadWhole(folder / name) == text;
      for (const fs::path& staging : Stagings(folder))
        found = found ||
                (fs::exists(staging / "old" / name) && ReadWhole(staging / "old" / name) == text);
      EXPECT_TRUE(found) << name << " is lost";
    }
  }

  // vxsearch opening a copy of `folder`'s t.shp shows `table` (the shapefile read whole) and
  // leaves the copy's shapefile as `files`.
  void ExpectOpenedWhole(const fs::path& folder, const std::string& table, const Snapshot& files) {
    const fs::path copy = dir / "opened";
    fs::remove_all(copy);
    fs::copy(folder, copy, fs::copy_options::recursive);
    const Result r = Spawn({VX_SEARCH_PROGRAM, (copy / "t.shp").string()}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, table);
    EXPECT_EQ(Take(copy), files);
  }

  TempFolder folder{"vx_shape_replace"};

  fs::path dir;
};

TEST_F(ShapeReplaceTest, AShapefileIsReplacedWhollyOrNotAtAllAtEveryRename) {
  const fs::path folder = dir / "out", target = folder / "t.shp";
  const std::string newQuery = "[Pop] > 1", oldQuery = "[Pop] > 0";
  // The old shapefile, with a side file of its own; the new one, as it is written elsewhere.
  fs::create_directories(folder);
  ASSERT_EQ(Spawn(Export(oldQuery, target), dir).status, 0);
  std::ofstream(folder / "t.qix", std::ios::binary) << "the old spatial index";
  const Snapshot old = Take(folder);
  const Result opened = Spawn({VX_SEARCH_PROGRAM, target.string()}, dir);
  ASSERT_EQ(opened.status, 0) << opened.err;
  const std::string oldTable = opened.out;
  fs::create_directories(dir / "reference");
  ASSERT_EQ(Spawn(Export(newQuery, dir / "reference" / "t.shp"), dir).status, 0);
  const Snapshot fresh = Take(dir / "reference");
  ASSERT_NE(fresh, old);

  // How many renames a replacement makes.
  const fs::path log = dir / "renames.log";
  ASSERT_EQ(Spawn(Export(newQuery, target, {"strace", "-f", "-o", log, "-e", Trace()}), dir).status,
            0);
  EXPECT_EQ(Take(folder), fresh);
  int renames = 0;
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);)
    renames += line.find(std::string(kRename) + "(") != std::string::npos;
  ASSERT_EQ(renames, 1 + 6 + 5) << "the journal, the old files aside, the new ones in place";

  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE("rename " + std::to_string(n));
    {
      // Every rename from the nth on fails, those of the undo too.
      Restore(folder, old);
      const std::string inject =
          "inject=" + std::string(kRename) + ":error=EIO:when=" + std::to_string(n) + "+";
      const Result r =
          Spawn(Export(newQuery, target,
                       {"strace", "-f", "-o", "/dev/null", "-e", Trace(), "-e", inject}),
                dir);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("Cannot write '" + target.string() + "': Input/output error"),
                std::string::npos)
          << r.err;
      ExpectNothingOldLost(folder, old);
      ExpectOpenedWhole(folder, oldTable, old);
      if (Take(folder) != old) {
        // Not all could be put back: the message says where they are.
        ASSERT_EQ(Stagings(folder).size(), 1u);
        EXPECT_NE(r.err.find("the files it replaced are kept in '" +
                             (Stagings(folder)[0] / "old").string() + "'"),
                  std::string::npos)
            << r.err;
      }
      viewer::RecoverShapefile(target);
      EXPECT_EQ(Take(folder), old);
      EXPECT_TRUE(Stagings(folder).empty());
    }
    {
      // Killed at the nth rename.
      Restore(folder, old);
      const std::string inject =
          "inject=" + std::string(kRename) + ":signal=SIGKILL:when=" + std::to_string(n);
      const Result r =
          Spawn(Export(newQuery, target,
                       {"strace", "-f", "-o", "/dev/null", "-e", Trace(), "-e", inject}),
                dir);
      EXPECT_NE(r.status, 0) << r.err;
      ExpectNothingOldLost(folder, old);
      ExpectOpenedWhole(folder, oldTable, old);
      // Undone on its own, the old shapefile is back whole...
      const fs::path copy = dir / "copy";
      fs::remove_all(copy);
      fs::copy(folder, copy, fs::copy_options::recursive);
      viewer::RecoverShapefile(copy / "t.shp");
      EXPECT_EQ(Take(copy), old);
      EXPECT_TRUE(Stagings(copy).empty());
      // ... and the next export undoes it before its own replacement.
      EXPECT_EQ(Spawn(Export(newQuery, target), dir).status, 0);
      EXPECT_EQ(Take(folder), fresh);
      EXPECT_TRUE(Stagings(folder).empty());
    }
  }
}

}  // namespace
}  // namespace vx::cli
