// What an export and a reader of a shapefile do with the staging folders beside it: one that an
// interrupted export of the user's left is undone, one they cannot trust is left as it is and
// told, and nothing else in the folder (link loops, dangling links, FIFOs) changes anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/folder_tree.h"
#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"
#include "viewer/export/shape_export.h"
#include "viewer/import/gdal_import.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;
using vx::testing::FolderTree;
using vx::testing::ReadShapefile;
using vx::testing::TempFolder;
using vx::testing::TreeOf;
using vx::testing::Without;

const std::vector<ShapeColumn> kColumns = {{"Name", "Name", ColumnKind::Text, 20, 0, true}};

// `count` point features named "<tag>-<i>".
struct Features {
  Features(const std::string& tag, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = tag + "-" + std::to_string(i);
      data.push_back({name, double(i), 1, 0, "<FieldsData><Name>" + name + "</Name></FieldsData>"});
    }
    for (const FeatureData& d : data)
      features.push_back({&d, {}});
  }
  std::vector<FeatureData> data;
  std::vector<ExportFeature> features;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A journal as an export writes it: its first line, then each entry ("T", "O" or "N" and a
// name) ended by a NUL.
std::string JournalText(std::initializer_list<std::string_view> entries,
                        std::string_view first = "vx-shapefile-replace 1\n") {
  std::string text(first);
  for (const std::string_view e : entries) {
    text.append(e);
    text.push_back('\0');
  }
  return text;
}

class ShapefileStagingTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A folder of its own for the next case.
  void Fresh() {
    dir = folder.path() / ("case" + std::to_string(cases++));
    fs::create_directory(dir);
    // The shapefile "result" of three features, with a spatial index the export did not write;
    // a file beside it and a private folder.
    WriteShapefile(dir / "result.shp", kColumns, nullptr, Features("old", 3).features);
    WriteAll(dir / "result.qix", "the new index");
    WriteAll(dir / "notes.txt", "the user's notes");
    fs::create_directory(dir / "private");
    fs::permissions(dir / "private", fs::perms::owner_all);
    WriteAll(dir / "private" / "diary.txt", "the user's diary");
  }

  // A staging folder as an export killed halfway leaves it: the old result.qix moved aside and
  // the new one in place.
  fs::path Interrupted() {
    const fs::path staging = dir / ".vx-export-PLANTD";
    fs::create_directories(staging / "new");
    fs::create_directories(staging / "old");
    fs::permissions(staging, fs::perms::owner_all);
    WriteAll(staging / "old" / "result.qix", "the old index");
    WriteAll(staging / "journal", JournalText({"Tresult.shp", "Oresult.qix", "Nresult.qix"}));
    return staging;
  }

  // Reads result.shp as the programs open it; its warnings.
  std::vector<std::string> Read(std::size_t features) {
    ObjectTree tree;
    ImportResult result = ImportDataset(tree, (dir / "result.shp").string());
    EXPECT_EQ(result.features, static_cast<std::int64_t>(features));
    return result.warnings;
  }

  // Exports two features to result.shp; what the export told.
  std::vector<std::string> Export() {
    std::vector<std::string> told;
    const Features fresh("new", 2);
    WriteShapefile(dir / "result.shp", kColumns, nullptr, fresh.features, RecordWriter::Fastest,
                   [&told](const std::string& line) { told.push_back(line); });
    EXPECT_EQ(ReadShapefile((dir / "result.shp").string()).Column("Name"),
              (std::vector<std::optional<std::string>>{"new-0", "new-1"}));
    return told;
  }

  TempFolder folder{"vx_shapefile_staging"};
  int cases = 0;  // the folders made
  fs::path dir;   // the folder of the case
};

TEST_F(ShapefileStagingTest, AnInterruptedReplacementIsUndoneBeforeAReadOrAnExport) {
  // The old index is back before the shapefile is read, and the staging folder gone.
  const fs::path staging = Interrupted();
  EXPECT_TRUE(Read(3).empty());
  EXPECT_EQ(ReadAll(dir / "result.qix"), "the old index");
  EXPECT_FALSE(fs::exists(staging));

  // An export that fails before it writes anything has undone it all the same.
  Interrupted();
  const std::vector<ShapeColumn> reals = {{"Name", "Name", ColumnKind::Real, 8, 0, true}};
  const std::vector<FeatureData> unfit = {
      {"a", 0, 0, 0, "<FieldsData><Name>1e300</Name></FieldsData>"},
      {"b", 0, 0, 0, "<FieldsData><Name>2.5</Name></FieldsData>"}};
  const std::vector<ExportFeature> features = {{&unfit[0], {}}, {&unfit[1], {}}};
  EXPECT_THROW(WriteShapefile(dir / "result.shp", reals, nullptr, features), ShapefileError);
  EXPECT_EQ(ReadAll(dir / "result.qix"), "the old index");
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(ShapefileStagingTest, AStagingFolderItCannotTrustIsLeftAsItIsAndTold) {
  // Each a staging folder of the user's with one thing wrong, whose undo would move or remove a
  // file it has no business with, or undo what it cannot tell is an export's.
  const struct {
    const char* name;
    void (*plant)(const fs::path& dir, const fs::path& staging);
  } cases[] = {
      {"a journal naming a file that is not the shapefile's",
       [](const fs::path&, const fs::path& staging) {
         WriteAll(staging / "journal", JournalText({"Tresult.shp", "Nnotes.txt"}));
       }},
      {"old, a link into a private folder",
       [](const fs::path& dir, const fs::path& staging) {
         fs::remove_all(staging / "old");
         fs::create_directory_symlink(dir / "private", staging / "old");
         WriteAll(staging / "journal", JournalText({"Tresult.shp", "Oresult.qix"}));
         WriteAll(dir / "private" / "result.qix", "a file in the private folder");
         fs::remove(dir / "result.qix");
       }},
      {"new, a link into a private folder",
       [](const fs::path& dir, const fs::path& staging) {
         fs::remove_all(staging / "new");
         fs::create_directory_symlink(dir / "private", staging / "new");
         WriteAll(staging / "journal", JournalText({"Tresult.shp", "Nresult.qix"}));
       }},
      {"a folder others may enter",
       [](const fs::path&, const fs::path& staging) {
         fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
       }},
      {"a link to a staging folder elsewhere",
       [](const fs::path& dir, const fs::path& staging) {
         fs::create_directory(dir / "elsewhere");
         fs::rename(staging, dir / "elsewhere" / "staging");
         fs::create_directory_symlink(dir / "elsewhere" / "staging", staging);
       }},
      {"a journal that is a link",
       [](const fs::path& dir, const fs::path& staging) {
         fs::rename(staging / "journal", dir / "journal-elsewhere");
         fs::create_symlink(dir / "journal-elsewhere", staging / "journal");
       }},
      {"a journal of another format",
       [](const fs::path&, const fs::path& staging) {
         WriteAll(staging / "journal", JournalText({"Tresult.shp", "Oresult.qix", "Nresult.qix"},
                                                   "vx-shapefile-replace 2\n"));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    const fs::path staging = Interrupted();
    c.plant(dir, staging);
    const std::vector<std::string> told = {
        "an unfinished export that cannot be trusted is left in '" + staging.string() + "'"};
    const FolderTree before = TreeOf(dir);
    EXPECT_EQ(Read(3), told);
    EXPECT_EQ(TreeOf(dir), before);
    EXPECT_EQ(Export(), told);
    EXPECT_EQ(Without(TreeOf(dir), "result."), Without(before, "result."));
  }
}

TEST_F(ShapefileStagingTest, NothingElseInTheFolderChangesAnything) {
  // Entries beside the shapefile that cannot be followed, read or opened without waiting.
  const struct {
    const char* name;
    void (*make)(const fs::path& dir);
  } cases[] = {
      {"a link to itself", [](const fs::path& dir) { fs::create_symlink("loop", dir / "loop"); }},
      {"two links to each other",
       [](const fs::path& dir) {
         fs::create_symlink("b", dir / "a");
         fs::create_symlink("a", dir / "b");
       }},
      {"a dangling link",
       [](const fs::path& dir) { fs::create_symlink("gone", dir / "dangling"); }},
      {"a link into a folder nobody may search",
       [](const fs::path& dir) {
         fs::create_directory(dir / "locked");
         fs::permissions(dir / "locked", fs::perms::none);
         fs::create_symlink(dir / "locked" / "x", dir / "peek");
       }},
      {"a FIFO", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0); }},
      {"another shapefile's name on a link loop",
       [](const fs::path& dir) { fs::create_symlink("other.shp", dir / "other.shp"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.make(dir);
    const FolderTree before = TreeOf(dir);
    EXPECT_TRUE(Read(3).empty());
    EXPECT_TRUE(Export().empty());
    EXPECT_EQ(Without(TreeOf(dir), "result."), Without(before, "result."));
    EXPECT_TRUE(Read(2).empty());
    // The locked folder is opened again, so that the test's folder can be removed.
    if (fs::exists(dir / "locked")) fs::permissions(dir / "locked", fs::perms::owner_all);
  }
  // A link among the shapefile's own files is replaced with them, as a link: what it points to
  // stays as it was.
  Fresh();
  fs::remove(dir / "result.qix");
  fs::create_symlink(dir / "notes.txt", dir / "result.qix");
  Export();
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "result.qix")));
  EXPECT_EQ(ReadAll(dir / "notes.txt"), "the user's notes");
}

}  // namespace
}  // namespace vx::viewer
