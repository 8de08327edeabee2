// The rows a panel loads from a host that reads its feature objects in one go, against the rows
// the item-by-item walk loads from the same tree (the host declines while its call log is on):
// every cell, the messages, and what queries select through the columns kept at load.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "tests/panel/panel_fixture.h"
#include "tests/temp_folder.h"
#include "viewer/host/viewer_host.h"
#include "viewer/host_registry.h"
#include "viewer/import/gdal_import.h"

namespace vx::testing {
namespace {

// The reference host, counting the layers it read in one go.
class CountingHost : public viewer::ViewerHost {
 public:
  std::optional<std::vector<ItemId>> FeatureItems(ItemId group) override {
    auto items = ViewerHost::FeatureItems(group);
    if (items) ++answered;
    return items;
  }
  int answered = 0;
};

// What a panel showed once a layer was assigned and the queries were run.
struct Shown {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> messages;
  std::vector<std::vector<bool>> selections;  // one per query
  std::vector<std::string> counts;            // the count display after each query
  bool operator==(const Shown&) const = default;
};

// Rows enough for several runs of the threads that make them.
constexpr int kRows = 40000;

// A GeoPackage of points with a field of every kind GDAL reads typed (texts with markup,
// brackets, line breaks, non-ASCII and long values, empty and null values, integers at the
// ends of their range, reals tiny and huge, dates and date-times), some features without
// geometry.
void WriteGenerated(const std::string& path) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
  ASSERT_NE(driver, nullptr);
  GDALDatasetUniquePtr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_NE(ds, nullptr);
  OGRLayer* layer = ds->CreateLayer("gen", nullptr, wkbPoint, nullptr);
  ASSERT_NE(layer, nullptr);
  for (auto [name, type] : {std::pair{"name", OFTString},
                            {"count", OFTInteger},
                            {"big", OFTInteger64},
                            {"ratio", OFTReal},
                            {"day", OFTDate},
                            {"stamp", OFTDateTime},
                            {"note", OFTString}}) {
    OGRFieldDefn defn(name, type);
    ASSERT_EQ(layer->CreateField(&defn), OGRERR_NONE);
  }
  const char* names[] = {"Zürich",     "Fish & <Chips>", "",    "it's \"big\"", "[pop] > 1",
                         "two\nlines", "São Paulo",      "a]b", "PARIS",        "paris"};
  const double ratios[] = {2.5, -0.125, 1e300, 1e-7, 0, -3, 123456789.123, 0.30000000000000004};
  const GIntBig bigs[] = {std::numeric_limits<std::int64_t>::max(),
                          std::numeric_limits<std::int64_t>::min(), 0, 12, -7};
  ASSERT_EQ(ds->StartTransaction(), OGRERR_NONE);
  for (int i = 0; i < kRows; ++i) {
    OGRFeature f(layer->GetLayerDefn());
    if (i % 11 != 3) f.SetField(0, names[i % 10]);
    if (i % 13 != 5) f.SetField(1, i % 2 == 0 ? i * 37 : -i);
    f.SetField(2, bigs[i % 5]);
    if (i % 7 != 1) f.SetField(3, ratios[i % 8] * (1 + i % 3));
    f.SetField(4, 2000 + i % 30, 1 + i % 12, 1 + i % 28);
    f.SetField(5, 2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, static_cast<float>(i % 60));
    if (i % 997 == 0) f.SetField(6, std::string(300, 'x').c_str());
    if (i % 19 != 0) {
      OGRPoint point(-180 + (i % 3600) * 0.1 + i * 1e-9, -90 + (i / 3600 % 1800) * 0.1);
      f.SetGeometry(&point);
    }
    ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  ASSERT_EQ(ds->CommitTransaction(), OGRERR_NONE);
}

// Feature texts of two fields, Name and Pop.
std::string Text(const std::string& name, const std::string& pop) {
  return AttributeText({{"Name", "0,20", name}, {"Pop", "1,10", pop}});
}

class LoadPathsTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { GDALAllRegister(); }
  LoadPathsTest() { viewer::RegisterHostObjects(registry, host); }

  viewer::ObjectTree& Tree() { return host->Tree(); }
  ItemId Feature(ItemId parent, const std::string& id, std::string text, double x = 0,
                 double y = 0) {
    return Tree().AddFeature(parent, id, viewer::FeatureData{id, x, y, 0, std::move(text)});
  }

 protected:
  // Assigns `layer` to a panel of its own, with the host's call log on or off, and runs
  // `queries`.
  Shown Show(ItemId layer, bool callLog, const std::vector<std::string>& queries) {
    host->Faults().EnableCallLog(callLog);
    HeadlessUi ui;
    VXSearch panel(registry, ui);
    Shown shown;
    try {
      panel.SetLayerID(std::to_string(layer));
    } catch (const RuntimeError& e) {
      shown.messages.push_back("raised: " + e.description());
    }
    forms::ListView& list = panel.ListView1;
    for (int c = 1; c <= list.ColumnCount(); ++c)
      shown.headers.push_back(list.ColumnText(c));
    for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
      std::vector<std::string>& row = shown.rows.emplace_back();
      for (int c = 1; c <= list.ColumnCount(); ++c)
        row.emplace_back(list.Cell(r, c));
    }
    for (const std::string& query : queries) {
      panel.Query.SetText(query);
      panel.NewSearch_Click();
      std::vector<bool>& selected = shown.selections.emplace_back();
      for (std::int64_t r = 1; r <= list.RowCount(); ++r)
        selected.push_back(list.Selected(r));
      shown.counts.push_back(panel.FoundObjects.Caption());
    }
    for (const auto& m : ui.messages)
      shown.messages.push_back(m.text);
    host->Faults().EnableCallLog(false);
    host->Faults().ClearCallLog();
    return shown;
  }

  // Checks that `layer` shows the same read in one go (which the host must have answered,
  // when `atOnce`) as item by item.
  void Compare(ItemId layer, bool atOnce, const std::vector<std::string>& queries) {
    const int before = host->answered;
    const Shown quick = Show(layer, false, queries);
    EXPECT_EQ(host->answered, before + (atOnce ? 1 : 0));
    const Shown walked = Show(layer, true, queries);
    EXPECT_EQ(host->answered, before + (atOnce ? 1 : 0));
    EXPECT_FALSE(walked.rows.empty());
    ASSERT_EQ(quick.headers, walked.headers);
    ASSERT_EQ(quick.rows.size(), walked.rows.size());
    for (std::size_t r = 0; r < quick.rows.size(); ++r)
      ASSERT_EQ(quick.rows[r], walked.rows[r]) << "row " << r + 1;
    EXPECT_EQ(quick.messages, walked.messages);
    for (std::size_t q = 0; q < queries.size(); ++q) {
      EXPECT_EQ(quick.selections[q], walked.selections[q]) << queries[q];
      EXPECT_EQ(quick.counts[q], walked.counts[q]) << queries[q];
    }
  }

  ObjectRegistry registry;
  std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
  TempFolder folder{"vx_load_paths"};
};

TEST_F(LoadPathsTest, ADatasetLoadsTheSameInOneGoAsItemByItem) {
  const std::string path = (folder / "gen.gpkg").string();
  WriteGenerated(path);
  const std::vector<std::string> queries = {
      "[count] > 1000 AND [name] #CONTAINS# 'a'",
      "[big] < 0 OR [ratio] >= 1e299",
      "([X]>=-100 AND [X]<=100) AND ([Y]<=45 AND [Y]>=-45)",
      "[name] #STARTS# 'pa' AND [ratio] > 0",
      "[note] #CONTAINS# 'x' OR [day] #CONTAINS# '2001'",
  };
  for (const bool annotated : {false, true}) {
    SCOPED_TRACE(annotated ? "annotated" : "plain");
    viewer::ImportOptions options;
    if (annotated) options.annotateField = "name";
    const viewer::ImportResult loaded = viewer::ImportDataset(Tree(), path, options);
    ASSERT_EQ(loaded.features, kRows);
    Compare(loaded.layers.at(0).group, true, queries);
  }
}

TEST_F(LoadPathsTest, LayersTheWalkWouldTrapOrSkipInLoadTheSame) {
  const std::vector<std::string> queries = {"[Pop] > 5 AND [Name] #CONTAINS# 'a'",
                                            "[X] >= 10 AND [X] <= 20000 AND [Y] >= 0",
                                            "[Name] #EQUALS# 'b2'"};
  // Each case builds a layer under the group it is given; `atOnce` whether the host reads it
  // in one go (the walk may still be needed where a row raises).
  struct Case {
    const char* name;
    bool atOnce;
    std::function<void(LoadPathsTest&, ItemId)> build;
  };
  // Features `from` to `to` of a layer, their object IDs made from the layer's.
  const auto many = [](LoadPathsTest& t, ItemId layer, int from, int to) {
    for (int i = from; i < to; ++i)
      t.Feature(layer, std::to_string(layer) + "." + std::to_string(i),
                Text(i % 3 == 0 ? "a" : "b" + std::to_string(i % 5), std::to_string(i % 17)),
                i * 0.5, (i % 100) - 50.25);
  };
  const Case cases[] = {
      {"nested groups and features without text", true,
       [&](LoadPathsTest& t, ItemId layer) {
         many(t, layer, 0, 20000);
         const ItemId nested = t.Tree().AddGroup(layer, "N");
         t.Feature(nested, "empty", "");
         many(t, t.Tree().AddGroup(nested, "M"), 20000, 20010);
         t.Tree().AddGroup(layer, "none");
         many(t, layer, 20010, 36000);
       }},
      {"a value short deep in the layer", true,
       [&](LoadPathsTest& t, ItemId layer) {
         many(t, layer, 0, 17000);
         const ItemId nested = t.Tree().AddGroup(layer, "N");
         many(t, nested, 17000, 17005);
         t.Feature(nested, "short", AttributeText({{"Name", "0,5", "c"}}));
         many(t, nested, 17005, 17010);
         many(t, layer, 17010, 34000);
       }},
      {"values the cut takes as written", true,
       [&](LoadPathsTest& t, ItemId layer) {
         many(t, layer, 0, 100);
         t.Feature(layer, "gt", "<FieldsData><Name t=\"0,5\">a>b</Name><Pop>1</Pop></FieldsData>");
         t.Feature(
             layer, "extra",
             AttributeText({{"Name", "0,5", "&amp;"}, {"Pop", "1,5", "2"}, {"More", "0,5", "z"}}));
         t.Feature(layer, "huge", Text("h", "1e308"), 1e300, -1e-300);
       }},
      {"an item that is no feature object", false,
       [&](LoadPathsTest& t, ItemId layer) {
         many(t, layer, 0, 50);
         t.Tree().AddPolygon(layer, "band");
         many(t, layer, 50, 60);
       }},
      {"an item without an object", false,
       [&](LoadPathsTest& t, ItemId layer) {
         many(t, layer, 0, 50);
         t.Tree().AddEmpty(layer, "nothing");
         many(t, layer, 50, 60);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ItemId layer = Tree().AddGroup(0, c.name);
    c.build(*this, layer);
    Compare(layer, c.atOnce, queries);
  }

  // An annotated layer whose annotation ID is cut short in the middle.
  const ItemId annotated = Tree().AddGroup(0, "annotated");
  const ItemId inner = Tree().AddGroup(annotated, "features");
  for (int i = 0; i < 20000; ++i)
    Feature(inner, "a" + std::to_string(i),
            AttributeText({{"Name", "0,5", "n" + std::to_string(i)}, {"Pop", "1,5", "3"}},
                          "lab" + std::to_string(i)));
  Feature(inner, "cut", "<FieldsData AnnotationID=lab><Name>b</Name><Pop>1</Pop></FieldsData>");
  Feature(inner, "after", AttributeText({{"Name", "0,5", "c"}, {"Pop", "1,5", "3"}}, "labz"));
  Compare(annotated, true, queries);
}

}  // namespace
}  // namespace vx::testing
