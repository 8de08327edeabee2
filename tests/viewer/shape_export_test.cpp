// Writing a shapefile over one that is there: any name the folder takes, a folder refused by
// the name it was given, and writers of one path taking turns so that each replaces it whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"
#include "viewer/export/shape_export.h"

namespace vx::viewer {
namespace {

namespace fs = std::filesystem;
using vx::testing::ReadShapefile;
using vx::testing::TempFolder;

// The column is named after the element that Features puts into each attribute text.
const std::vector<ShapeColumn> kColumns = {{"Name", "Name", ColumnKind::Text, 20, 0, true}};

// `count` point features named "<tag>-<i>".
struct Features {
  // The data is filled completely before any address is taken: a later push_back could move the
  // elements and leave the pointers in features dangling.
  Features(const std::string& tag, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = tag + "-" + std::to_string(i);
      data.push_back({name, double(i), 1, 0, "<FieldsData><Name>" + name + "</Name></FieldsData>"});
    }
    for (const FeatureData& d : data)
      features.push_back({&d, {}});
  }
  // Owns what features points to, so the two must stay together. Moving a Features keeps the
  // pointers good, since a moved vector hands over its elements in place; a copy would still point
  // into the original.
  std::vector<FeatureData> data;
  std::vector<ExportFeature> features;
};

class ShapeExportTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = folder.path(); }

  // The names in the test folder, sorted.
  std::vector<std::string> Names() const {
    // Sorted because a directory is listed in no particular order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder{"vx_shape_export"};

  fs::path dir;
};

TEST_F(ShapeExportTest, AnyNameTheFolderTakesCanBeWritten) {
  const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  // The lengths below are chosen for a limit of 255 bytes.
  ASSERT_GE(nameMax, 255);
  const Features one("a", 1);
  // With the four bytes of ".shp", 251 gives exactly 255. The stems 241 and 246 leave 10 and 5
  // bytes free, too few for a working name made by adding a longer suffix.
  for (const std::size_t stem : {1u, 200u, 241u, 246u, 251u}) {
    SCOPED_TRACE(stem);
    const std::string name(stem, 'n');
    WriteShapefile(dir / (name + ".shp"), kColumns, nullptr, one.features);
    const std::vector<std::string> written = {name + ".cpg", name + ".dbf", name + ".shp",
                                              name + ".shx"};
    // The exact list also shows that no working file is left behind, and no .prj.
    EXPECT_EQ(Names(), written);
    EXPECT_EQ(ReadShapefile((dir / (name + ".shp")).string()).rows.size(), 1u);
    // Clears the folder so that the next length starts from an empty one.
    for (const std::string& file : written)
      fs::remove(dir / file);
  }
  // One the folder does not take is refused for the reason the system gives.
  const std::string tooLong(252, 'n');
  try {
    WriteShapefile(dir / (tooLong + ".shp"), kColumns, nullptr, one.features);
    ADD_FAILURE() << "a name of 256 bytes was written";
  } catch (const ShapefileError& e) {
    EXPECT_NE(std::string(e.what()).find("File name too long"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Names().empty());
}

TEST_F(ShapeExportTest, AFolderIsRefusedByTheNameItWasGiven) {
  fs::create_directory(dir / "outdir");
  fs::create_directory(dir / "other.shp");
  const Features one("a", 1);
  // The first two names are folders themselves. The third has no extension and is refused because
  // of the folder other.shp.
  for (const char* name : {"outdir", "other.shp", "other"}) {
    SCOPED_TRACE(name);
    try {
      WriteShapefile(dir / name, kColumns, nullptr, one.features);
      ADD_FAILURE() << "written";
    } catch (const ShapefileError& e) {
      EXPECT_NE(std::string(e.what()).find("a folder has that name"), std::string::npos)
          << e.what();
    }
  }
  // No outdir.shp was written beside the folder outdir.
  EXPECT_EQ(Names(), (std::vector<std::string>{"other.shp", "outdir"}));
}

TEST_F(ShapeExportTest, WritersOfOnePathTakeTurns) {
  constexpr int kWriters = 8;
  std::vector<Features> sets;
  // Writer w has w + 1 rows, so the row count alone tells whose geometries are there. As the
  // vector grows, its elements are moved, which keeps their inner pointers good.
  for (int w = 0; w < kWriters; ++w)
    sets.emplace_back("w" + std::to_string(w), w + 1);
  const fs::path target = dir / "shared.shp";
  // Gives even the first round a shapefile to replace.
  WriteShapefile(target, kColumns, nullptr, sets[0].features);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // Each thread writes only its own slot, so no lock is needed.
    std::vector<std::optional<std::string>> failures(kWriters);
    {
      // The threads are joined when this block ends, so the failures and the files are read only
      // after the last writer is done.
      std::vector<std::jthread> writers;
      // The number w is captured by value because the loop goes on changing it while the threads
      // run.
      for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
          try {
            WriteShapefile(target, kColumns, nullptr, sets[w].features);
          } catch (const ShapefileError& e) {
            failures[w] = e.what();
          }
        });
    }
    for (const auto& failure : failures)
      EXPECT_EQ(failure, std::nullopt);
    // What is there is one writer's shapefile, whole: its geometries and its table agree.
    const auto shp = ReadShapefile(target.string());
    ASSERT_TRUE(shp.opened);
    ASSERT_FALSE(shp.rows.empty());
    // The value "w3-0" gives the tag "w3" and the writer 3, who must have left 4 rows.
    const std::string tag = shp.rows[0].values[0]->substr(0, shp.rows[0].values[0]->find('-'));
    const int writer = std::stoi(tag.substr(1));
    ASSERT_EQ(shp.rows.size(), static_cast<std::size_t>(writer + 1));
    for (std::size_t i = 0; i < shp.rows.size(); ++i) {
      EXPECT_EQ(shp.rows[i].values[0], tag + "-" + std::to_string(i));
      EXPECT_EQ(shp.rows[i].wkt, "POINT (" + std::to_string(i) + " 1)");
    }
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"shared.cpg", "shared.dbf", "shared.shp", "shared.shx"}));
  }
}

}  // namespace
}  // namespace vx::viewer
