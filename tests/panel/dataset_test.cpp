// Datasets written with GDAL, imported into the reference viewer and shown by the panel: the
// field list, the columns and the rows against what GDAL reads back.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "panel_fixture.h"
#include "tests/temp_folder.h"
#include "viewer/import/gdal_import.h"
#include "viewer/tree/attribute_text.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;

class DatasetTest : public PanelTest {
 protected:
  // Runs once before the suite's first test; GetDriverByName finds no "GPKG" driver until the GDAL
  // drivers are registered.
  static void SetUpTestSuite() { GDALAllRegister(); }
  void SetUp() override {
    dir = folder.path();
    path = (dir / "cities.gpkg").string();
    WriteCities();
  }

  // A point layer with text, integer and real fields, nulls, markup and non-ASCII text.
  void WriteCities() {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    ASSERT_NE(driver, nullptr);
    // The zeros stand for no raster size and no bands, as the file holds only vector data. The
    // dataset is closed when this pointer goes out of scope, so the file is complete before a test
    // imports it or ReadBack opens it.
    GDALDatasetUniquePtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_NE(ds, nullptr);
    OGRLayer* layer = ds->CreateLayer("cities", nullptr, wkbPoint, nullptr);
    ASSERT_NE(layer, nullptr);
    // The order matters twice: the SetField calls below address fields 0 to 3, and the test
    // expects the columns in this order after Y. The space in "area km2" is there to show up as
    // "area_km2" in the panel.
    for (auto [name, type] : {std::pair{"name", OFTString},
                              {"pop", OFTInteger64},
                              {"area km2", OFTReal},
                              {"note", OFTString}}) {
      OGRFieldDefn defn(name, type);
      ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE);
    }
    struct Row {
      const char* name;
      GIntBig pop;
      double area;
      const char* note;
      double x, y;
    } rows[] = {{"Zürich", 415000, 87.88, "Fish & <Chips>", 8.54, 47.37},
                {"Paris", 2100000, 105.4, "it's \"big\"", 2.35, 48.85},
                {"Buenos Aires", 3075000, 203, nullptr, -58.37723, -34.61315}};
    for (const Row& r : rows) {
      OGRFeature f(layer->GetLayerDefn());
      f.SetField(0, r.name);
      f.SetField(1, r.pop);
      f.SetField(2, r.area);
      // A null note leaves the field unset, so the Buenos Aires row covers the empty cell.
      if (r.note) f.SetField(3, r.note);
      OGRPoint point(r.x, r.y);
      f.SetGeometry(&point);
      ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
  }

  // What GDAL reads back: per feature the object ID, X, Y and the escaped field texts.
  std::vector<std::vector<std::string>> ReadBack() {
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR));
    OGRLayer* layer = ds->GetLayer(0);
    std::vector<std::vector<std::string>> rows;
    for (const auto& f : *layer) {
      const auto* p = f->GetGeometryRef()->toPoint();
      // The second cell is AnnotationID, empty because the import this is compared with asks for
      // no labels.
      std::vector<std::string> row = {"cities:" + std::to_string(f->GetFID()), "",
                                      FormatDouble(p->getX()), FormatDouble(p->getY())};
      for (int i = 0; i < f->GetFieldCount(); ++i) {
        std::string escaped;
        // An unset or null field gives an empty cell; other values are escaped, as the panel's
        // cells hold escaped text.
        if (f->IsFieldSetAndNotNull(i)) viewer::AppendXmlEscaped(escaped, f->GetFieldAsString(i));
        row.push_back(escaped);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  TempFolder folder{"vx_panel_dataset"};

  fs::path dir;
  std::string path;
};

TEST_F(DatasetTest, ThePanelShowsWhatGdalReads) {
  const auto result = viewer::ImportDataset(Tree(), path);
  ASSERT_EQ(result.layers.size(), 1u);
  Assign(result.layers[0].group);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"ObjID", "AnnotationID", "X", "Y", "name", "pop",
                                                 "area_km2", "note"}));
  EXPECT_EQ(Entries(),
            (std::vector<std::pair<std::string, int>>{
                {"# Pivot Location #", 3}, {"name", 0}, {"pop", 1}, {"area_km2", 2}, {"note", 0}}));
  // Row order counts too: the panel must list the features in the order GDAL returns them.
  EXPECT_EQ(Rows(), ReadBack());
  EXPECT_TRUE(ui.messages.empty());

  // AND binds tighter than OR. Paris has the population but X is 2.35, so it fails; Buenos Aires
  // passes with 3075000 and -58.37723; Zürich passes through the OR, with case ignored in both the
  // column name and the text.
  Panel().Query.SetText("[pop] > 1000000 AND [X] < 0 OR [Name] #CONTAINS# 'ZÜR'");
  Panel().NewSearch_Click();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
}

TEST_F(DatasetTest, AnAnnotatedLayerMapsEachRowToItsLabel) {
  viewer::ImportOptions options;
  options.annotateField = "name";
  const auto result = viewer::ImportDataset(Tree(), path, options);
  ASSERT_EQ(result.layers.size(), 1u);
  Assign(result.layers[0].group);
  EXPECT_TRUE(Panel().HasAnnotations);
  EXPECT_EQ(Panel().LayerID, std::to_string(result.layers[0].featureGroup));
  const auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    ASSERT_FALSE(row[1].empty());
    // Both IDs of a row are resolved back to tree items; equal X values then show that the label
    // belongs to this very feature and not to a neighbouring row.
    const ItemId label = host->ObjectIDToItemID(row[1]);
    EXPECT_EQ(Tree().Kind(label), viewer::ItemKind::Annotation);
    EXPECT_EQ(Tree().Parent(label), result.layers[0].labelGroup);
    const ItemId feature = host->ObjectIDToItemID(row[0]);
    EXPECT_EQ(Tree().Feature(feature)->x, Tree().Feature(label)->x);
  }
  EXPECT_TRUE(Panel().EditAnnotations.Enabled());
}

TEST_F(DatasetTest, TheSampleShowsQuotesAsStored) {
  // Without the variable, the sample is looked up in "data" under the working directory.
  const char* data = std::getenv("VX_TEST_DATA");
  const fs::path sample = fs::path(data ? data : "data") / "world-cities-2000.geojson";
  const auto result = viewer::ImportDataset(Tree(), sample.string());
  Assign(result.layers[0].group);
  std::vector<std::string> names;
  for (const auto& row : Rows())
    names.push_back(row[5]);  // the "name" column
  EXPECT_NE(std::find(names.begin(), names.end(), "N'Djamena"), names.end());
  // No city's name holds the letters "apos"; a quote written as a reference would show them.
  Panel().Query.SetText("[name] #CONTAINS# 'apos'");
  Panel().NewSearch_Click();
  EXPECT_EQ(Panel().SelectedCount, 0);
}

}  // namespace
}  // namespace vx::testing
