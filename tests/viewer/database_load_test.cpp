// Loading a PostgreSQL table from the test cluster as the programs load any source: the same
// tree as the file the table was made from, its rows in the order of its key whatever order the
// table stores them in, and failures that name the source without its password.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/postgres_test.h"
#include "tests/temp_folder.h"
#include "viewer/import/database_source.h"
#include "viewer/import/gdal_import.h"
#include "viewer/import/source_file.h"
#include "viewer/tree/tree_text.h"

namespace vx::viewer {
namespace {

using vx::testing::PostgresCluster;

// Three points with a text, a whole number and a real each; FIDs 1 to 3.
constexpr const char* kPoints = R"({"type": "FeatureCollection", "features": [
  {"type": "Feature", "id": 1, "properties": {"name": "a & b", "pop": 10, "area": 1.5},
   "geometry": {"type": "Point", "coordinates": [1, 2]}},
  {"type": "Feature", "id": 2, "properties": {"name": "Zürich", "pop": 20, "area": null},
   "geometry": {"type": "Point", "coordinates": [3, 4]}},
  {"type": "Feature", "id": 3, "properties": {"name": "", "pop": null, "area": -2.25},
   "geometry": {"type": "Point", "coordinates": [5, 6]}}]})";

class DatabaseLoadTest : public vx::testing::WithPostgres<> {
 protected:
  // kPoints written as `name`.geojson (its layer is named `name`).
  std::filesystem::path Points(const std::string& name) {
    const auto path = folder_ / (name + ".geojson");
    std::ofstream(path) << kPoints;
    return path;
  }
  // Options that load only `layer`.
  static ImportOptions Only(const std::string& layer) {
    ImportOptions options;
    options.layerName = layer;
    return options;
  }
  // The object IDs of the features in layer group `group`, in the tree's order.
  static std::vector<std::string> Ids(const ObjectTree& tree, ItemId group) {
    std::vector<std::string> ids;
    for (ItemId id : tree.Children(group))
      ids.emplace_back(tree.ObjectId(id));
    return ids;
  }
  vx::testing::TempFolder folder_{"vx_database_load"};
};

TEST_F(DatabaseLoadTest, ATableLoadsAsTheFileItWasMadeFromInKeyOrder) {
  const auto file = Points("pts");
  Pg().Load(file, {"-nln", "pts", "-preserve_fid", "-overwrite"});
  // An update writes a new version of the row at the table's end: stored order 2, 3, 1.
  Pg().Sql("UPDATE pts SET pop = pop WHERE ogc_fid = 1");
  ASSERT_EQ(Pg().Sql("SELECT ogc_fid FROM pts"), "2\n3\n1\n");

  ObjectTree fromFile, fromTable;
  LoadSource(fromFile, file.string(), {});
  const LoadedSource loaded = LoadSource(fromTable, Pg().Source(), Only("pts"));
  ASSERT_EQ(loaded.added.size(), 1u);
  EXPECT_EQ(Ids(fromTable, loaded.added[0]), (std::vector<std::string>{"pts:1", "pts:2", "pts:3"}));
  EXPECT_TRUE(loaded.warnings.empty());
  // Names, IDs, positions, attribute texts and the layer's schema, all as from the file.
  EXPECT_EQ(TreeText(fromTable), TreeText(fromFile));
}

TEST_F(DatabaseLoadTest, TablesOfEveryKindOfKeyComeInItsOrder) {
  Pg().Sql(
      "DROP SCHEMA IF EXISTS other CASCADE; CREATE SCHEMA other;"
      "CREATE TABLE other.\"Odd \"\"Name\" (\"Key\" integer PRIMARY KEY, label text,"
      "  geom geometry(Point, 4326));"
      "DROP TABLE IF EXISTS pairs, nokey;"
      "CREATE TABLE pairs (a text, b integer, label text, geom geometry(Point, 4326),"
      "  PRIMARY KEY (a, b));"
      "CREATE TABLE nokey (label text, geom geometry(Point, 4326));");
  for (const char* table : {"other.\"Odd \"\"Name\"", "pairs", "nokey"}) {
    const std::string t = table;
    const std::string key = t == "pairs" ? "a, b, " : t == "nokey" ? "" : "\"Key\", ";
    const std::string rows = t == "pairs"
                                 ? "('y', 1, 'third'), ('x', 2, 'second'), ('x', 1, 'first')"
                             : t == "nokey" ? "('first'), ('second'), ('third')"
                                            : "(30, 'third'), (20, 'second'), (10, 'first')";
    Pg().Sql("INSERT INTO " + t + " (" + key + "label) VALUES " + rows);
  }
  const struct {
    const char* layer;  // as GDAL names it
    std::vector<std::string> ids;
  } cases[] = {
      // A key of its own name: the FIDs are its values.
      {"other.Odd \"Name", {"other.Odd _Name:10", "other.Odd _Name:20", "other.Odd _Name:30"}},
      // A key of two columns orders the rows; GDAL numbers them in that order.
      {"pairs", {"pairs:0", "pairs:1", "pairs:2"}},
      // Without a key the table's own order stays.
      {"nokey", {"nokey:0", "nokey:1", "nokey:2"}},
  };
  for (const auto& c : cases) {
    ObjectTree tree;
    const LoadedSource loaded = LoadSource(tree, Pg().Source(), Only(c.layer));
    ASSERT_EQ(loaded.added.size(), 1u) << c.layer;
    EXPECT_TRUE(loaded.warnings.empty()) << c.layer << ": " << loaded.warnings.front();
    const std::vector<ItemId> features = tree.Children(loaded.added[0]);
    EXPECT_EQ(Ids(tree, loaded.added[0]), c.ids) << c.layer;
    std::vector<std::string> labels;
    for (ItemId id : features)
      labels.push_back(tree.AttributeText(id));
    ASSERT_EQ(labels.size(), 3u) << c.layer;
    EXPECT_NE(labels[0].find(">first<"), std::string::npos) << labels[0];
    EXPECT_NE(labels[2].find(">third<"), std::string::npos) << labels[2];
  }
}

TEST_F(DatabaseLoadTest, APasswordReachesTheServerAndNeverTheMessages) {
  Pg().Sql(
      "DROP ROLE IF EXISTS reader; CREATE ROLE reader LOGIN PASSWORD 'open sesame';"
      "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader");
  Pg().Load(Points("guarded"), {"-nln", "guarded", "-overwrite"});
  Pg().Sql("GRANT SELECT ON guarded TO reader");

  ObjectTree tree;
  ImportOptions options = Only("guarded");
  options.password = "open sesame";
  EXPECT_EQ(ImportDataset(tree, Pg().Source("reader"), options).features, 3);
  std::vector<std::string> names;
  for (const DatasetLayer& layer : ListDatasetLayers(Pg().Source("reader"), "open sesame"))
    names.push_back(layer.name);
  EXPECT_NE(std::find(names.begin(), names.end(), "guarded"), names.end());

  // A wrong password, given apart or in the source: the message names the source, masked.
  const struct {
    std::string source;
    std::string password;
  } wrong[] = {
      {Pg().Source("reader"), "guess"},
      {Pg().Source("reader", "password=guess"), ""},
      {Pg().Source("reader", "password='gue ss'"), ""},
  };
  for (const auto& w : wrong) {
    try {
      ImportOptions bad = options;
      bad.password = w.password;
      LoadSource(tree, w.source, bad);
      ADD_FAILURE() << "a wrong password was taken";
    } catch (const SourceError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(MaskPasswords(w.source)), std::string::npos) << what;
      EXPECT_NE(what.find("password authentication failed"), std::string::npos) << what;
      EXPECT_EQ(what.find("gue"), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace vx::viewer
