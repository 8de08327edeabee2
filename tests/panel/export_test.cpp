// Exporting the selected rows through the shape export plug-in: the save dialog, the temporary
// group, the request text, the return of the objects, failures, and the file read back.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "actions_fixture.h"
#include "tests/temp_folder.h"
#include "tests/viewer/shapefile_read.h"
#include "viewer/export/shape_plugin.h"
#include "viewer/import/gdal_import.h"

namespace vx::testing {
namespace {

namespace fs = std::filesystem;
using vx::testing::TempFolder;

// Each test sets up a layer in a simulated viewer, picks rows, clicks the export button and
// compares what is left behind: the tree, the selection and its caption, the user's messages, the
// host's call log and the files on disk. A path queued in ui.savePaths answers the save dialog,
// and faults armed on the host make chosen calls fail. A case of a table or sweep gets a new host
// and user interface but the same folder, so files stay from one case to the next unless a test
// removes them.
class ExportTest : public ActionsTest {
 protected:
  // The fixture is constructed anew for each test, so one test never finds the files of another in
  // its folder.
  void SetUp() override { dir = folder.path(); }

  // A new host, panel and user for the next case of a table.
  void StartAfresh() {
    // The old panel goes first, while the host and the user interface it worked with are still in
    // place.
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    // The registry is kept from case to case, so the new host has to be registered in it again.
    viewer::RegisterHostObjects(registry, host);
    // Assigning a fresh object drops queued save paths, messages and pointer history together.
    ui = HeadlessUi();
  }

  // A plain layer whose values need decoding: markup, quotes, non-ASCII, an empty value.
  ItemId MarkupLayer() {
    const ItemId layer = Tree().AddGroup(0, "Places");
    const struct {
      const char* id;
      const char* name;
      const char* pop;
      double x, y;
    } rows[] = {{"a", "Fish &amp; &lt;Chips&gt;", "120", 1.5, 2.5},
                {"b", "it&apos;s &quot;Zürich&quot;", "", -3.25, 4},
                {"c", "Ελλάδα", "-7", 5, -6.75},
                {"d", "unused", "1", 0, 0}};
    // The names are stored with their entities already written out, so the export has to turn
    // "&amp;amp;" into "&amp;" and so on. Row d is there to be left unselected.
    for (const auto& r : rows)
      Feature(layer, r.id, AttributeText({{"Name", "0,30", r.name}, {"Pop", "1,10", r.pop}}), r.x,
              r.y);
    Assign(layer);
    return layer;
  }
  // A plain layer "Places" with groups inside: p1, a hidden group (h1, h2 and a group "deep"
  // with d1), p2, a group "shown" (s1), p3; assigned. Its rows: p1 h1 h2 d1 p2 s1 p3. With
  // `gap`, that many item IDs go unused before p3's.
  ItemId NestedLayer(int gap = 0) {
    const ItemId layer = Tree().AddGroup(0, "Places");
    const auto add = [this](ItemId parent, const char* id) {
      Feature(parent, id, AttributeText({{"Name", "0,10", id}}));
    };
    add(layer, "p1");
    const ItemId hidden = Tree().AddGroup(layer, "hidden");
    Tree().SetVisible(hidden, false);
    add(hidden, "h1");
    add(hidden, "h2");
    add(Tree().AddGroup(hidden, "deep"), "d1");
    add(layer, "p2");
    add(Tree().AddGroup(layer, "shown"), "s1");
    // The group is removed as soon as it is added, so only the numbering moves on and the tree has
    // the same shape for every gap.
    for (int i = 0; i < gap; ++i)
      Tree().Remove(Tree().AddGroup(0, "unused"));
    add(layer, "p3");
    Assign(layer);
    return layer;
  }
  // Every group below `group` (itself first) with its visibility and its children in order.
  std::vector<std::string> Structure(ItemId group) {
    // For NestedLayer the first line is "Places: p1 hidden p2 shown p3". An object that ends in
    // another group or at another place changes at least one line, so comparing two results checks
    // both.
    std::string line =
        std::string(Tree().Name(group)) + (Tree().Visible(group) ? "" : " (hidden)") + ":";
    std::vector<std::string> lines;
    for (ItemId c : Tree().Children(group))
      line += " " + std::string(Tree().IsObject(c) ? Tree().ObjectId(c) : Tree().Name(c));
    lines.push_back(line);
    // The subgroups are walked only after the group's own line is complete, which keeps a parent's
    // line ahead of those of its subgroups.
    for (ItemId c : Tree().Children(group))
      if (!Tree().IsObject(c))
        for (std::string& l : Structure(c))
          lines.push_back(std::move(l));
    return lines;
  }
  static std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Path(const std::string& name) { return (dir / name).string(); }
  // The files in the test folder.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder{"vx_panel_export"};

  fs::path dir;
};

TEST_F(ExportTest, ACancelledDialogChangesNothing) {
  PlainLayer(3);
  SelectRows({1, 3});
  StartLog();
  // No path is queued for the dialog here, which makes it a cancelled one.
  Panel().ExportResult_Click();
  EXPECT_EQ(ui.dialogTitles, (std::vector<std::string>{"Export Result"}));
  // An empty log means that the panel asks for the path before it makes its first logged host
  // call.
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
  // The caption for two objects ends in a space, while the one after a finished export, "0 Objects
  // selected", does not. The comparison is exact, so the space matters.
  EXPECT_EQ(Panel().FoundObjects.Caption(), "2 Objects selected ");
  EXPECT_EQ(ui.pointerHistory.back(), kPointerDefault);
}

TEST_F(ExportTest, APlainLayerIsWrittenAndTheObjectsComeBack) {
  const ItemId layer = MarkupLayer();
  SelectRows({1, 2, 3});
  const std::string path = Path("out.shp");
  ui.savePaths.push_back(path);
  // Predicts the ID of the temporary group, the first item the export adds. It has to be read
  // after the layer is built and before the click.
  const ItemId temp = Tree().LastId() + 1;
  StartLog();
  Panel().ExportResult_Click();
  // The text after the check is evaluated only when the check fails, and then there is at least
  // one message to index.
  EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
  EXPECT_EQ(Log({"KXShapeExporter"}),
            (std::vector<std::string>{"KXShapeExporter.Export " + std::to_string(temp) +
                                      " \"<FileName>" + path + "</FileName>\""}));
  // Back in the layer, each at its place (the rows were moved from the last).
  EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
  EXPECT_EQ(RowIds(), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(Panel().SelectedCount, 0);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
  ExpectAtRest();

  const ShapefileContents shp = ReadShapefile(path);
  ASSERT_TRUE(shp.opened);
  EXPECT_EQ(shp.geometryType, wkbPoint);
  EXPECT_EQ(shp.srs, "");
  EXPECT_EQ(shp.fieldNames, (std::vector<std::string>{"Name", "Pop"}));
  // The field declared "0,30" comes back as a string and the one declared "1,10" as an integer.
  EXPECT_EQ(shp.fieldTypes, (std::vector<OGRFieldType>{OFTString, OFTInteger}));
  using V = std::optional<std::string>;
  // In the table's order.
  EXPECT_EQ(shp.Column("Name"), (std::vector<V>{"Fish & <Chips>", "it's \"Zürich\"", "Ελλάδα"}));
  // The empty value of row b is written as a null, not as 0.
  EXPECT_EQ(shp.Column("Pop"), (std::vector<V>{"120", std::nullopt, "-7"}));
  // Stops the test here on a wrong count, since the next lines index the rows.
  ASSERT_EQ(shp.rows.size(), 3u);
  EXPECT_EQ(shp.rows[0].wkt, "POINT (1.5 2.5)");
  EXPECT_EQ(shp.rows[2].wkt, "POINT (5.0 -6.75)");
  // There is no .prj file, in keeping with the empty coordinate system above. The .cpg file names
  // the text encoding, which the non-ASCII names depend on.
  EXPECT_EQ(Files(), (std::vector<std::string>{"out.cpg", "out.dbf", "out.shp", "out.shx"}));
}

TEST_F(ExportTest, AnAnnotatedLayerExportsTheShapeSubgroupOnly) {
  AnnotatedLayer(3);
  SelectRows({1, 3});
  ui.savePaths.push_back(Path("towns.shp"));
  // The subgroup is created straight after the temporary group, with no other item in between,
  // hence the next ID.
  const ItemId temp = Tree().LastId() + 1, shape = temp + 1;
  StartLog();
  Panel().ExportResult_Click();
  const std::string t = std::to_string(temp), s = std::to_string(shape);
  // The order counts: the schema is read from the features group and set on the subgroup before
  // the plug-in is called with the subgroup's ID, not the temporary group's.
  EXPECT_EQ(
      Log({"KXTree.CreateGroup", "KXTree.CreateSubGroup", "KXTree.GetClientData",
           "KXTree.SetClientData", "KXShapeExporter"}),
      (std::vector<std::string>{
          "KXTree.CreateGroup \"AttributeResultExportTemp_\" 0",
          "KXTree.GetClientData " + std::to_string(features) + " \"LayerBaseInfo\"",
          "KXTree.CreateSubGroup \"Shape\" " + t,
          "KXTree.SetClientData " + s + " \"LayerBaseInfo\" \"features-schema\"",
          "KXShapeExporter.Export " + s + " \"<FileName>" + Path("towns.shp") + "</FileName>\""}));
  // Only moves into the subgroup are ruled out for the labels. All three are checked, the
  // unselected l2 too.
  for (const std::string& line : Log({"KXTree.MoveItem"}))
    for (int i = 1; i <= 3; ++i)
      EXPECT_NE(line, "KXTree.MoveItem " + std::to_string(Item("l" + std::to_string(i))) + " " + s);
  EXPECT_EQ(ObjectsIn(labels), (std::vector<std::string>{"l1", "l2", "l3"}));
  EXPECT_EQ(ObjectsIn(features), (std::vector<std::string>{"t1", "t2", "t3"}));
  EXPECT_FALSE(Tree().Exists(temp));
  EXPECT_FALSE(Tree().Exists(shape));
  const ShapefileContents shp = ReadShapefile(Path("towns.shp"));
  EXPECT_EQ(shp.Column("Name"), (std::vector<std::optional<std::string>>{"Town 1", "Town 3"}));
}

TEST_F(ExportTest, WhenNothingReachesTheExportGroupNothingIsWrittenAndTheUserIsTold) {
  // The first fault stops the objects from being looked up, the second from being moved. Either
  // way the export group stays empty.
  for (const char* fault : {"KXCreator.ObjectIDToItemID", "KXTree.MoveItem"}) {
    SCOPED_TRACE(fault);
    StartAfresh();
    // A shapefile of six features is there already.
    const ItemId layer = PlainLayer(6);
    SelectRows({1, 2, 3, 4, 5, 6});
    ui.savePaths.push_back(Path("keep.shp"));
    Panel().ExportResult_Click();
    // This export runs before any fault is armed. It has to succeed, or the checks below would
    // have no file to find unchanged.
    ASSERT_EQ(ReadShapefile(Path("keep.shp")).rows.size(), 6u);
    const auto before = Files();
    std::map<std::string, std::string> contents;
    for (const std::string& f : before)
      contents[f] = ReadAll(dir / f);

    // A finished export clears the selection, so rows are selected again for the failing one.
    SelectRows({2, 5});
    host->Faults().FailAlways(fault);
    ui.savePaths.push_back(Path("keep.shp"));
    ui.messages.clear();
    // Started only now, so that the exporter call of the first export can't be counted.
    StartLog();
    Panel().ExportResult_Click();
    EXPECT_TRUE(Log({"KXShapeExporter"}).empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Nothing was exported: none of the selected objects could be gathered.");
    EXPECT_EQ(ui.messages[0].title, "Export Result");
    EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
    EXPECT_EQ(Files(), before);
    for (const std::string& f : before)
      EXPECT_EQ(ReadAll(dir / f), contents[f]) << f;
    // No group is left behind, the objects are where they were and the rows keep their
    // selection (the count too, so that the export can be tried again).
    EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
    EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5", "c6"}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, false, false, true, false}));
    EXPECT_EQ(Panel().SelectedCount, 2);
    EXPECT_EQ(Panel().FoundObjects.Caption(), "2 Objects selected ");
    ExpectAtRest();
  }
}

TEST_F(ExportTest, WhenSomeObjectsDoNotReachTheExportGroupTheUserIsToldHowMany) {
  // In the first case one move fails and 6 - 1 = 5 objects are written. In the second the failed
  // lookup and the failed move hit two different objects, so 6 - 2 = 4 are written and the message
  // turns to the plural.
  const struct {
    std::vector<std::pair<const char*, int>> faults;  // operation, call
    std::size_t written;
    const char* message;
  } cases[] = {
      {{{"KXTree.MoveItem", 2}}, 5, "1 of the 6 selected objects was not exported."},
      {{{"KXCreator.ObjectIDToItemID", 3}, {"KXTree.MoveItem", 1}},
       4,
       "2 of the 6 selected objects were not exported."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    StartAfresh();
    const ItemId layer = PlainLayer(6);
    SelectRows({1, 2, 3, 4, 5, 6});
    for (const auto& [operation, call] : c.faults)
      host->Faults().FailOnCall(operation, static_cast<std::uint64_t>(call));
    // Both cases write to the same file, so the second also shows that five old rows are replaced
    // by four new ones.
    ui.savePaths.push_back(Path("part.shp"));
    Panel().ExportResult_Click();
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(ReadShapefile(Path("part.shp")).rows.size(), c.written);
    EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5", "c6"}));
    EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
    // A partial export counts as done and clears the selection, unlike one that gathers nothing,
    // which keeps it.
    EXPECT_EQ(Panel().SelectedCount, 0);
    EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
    ExpectAtRest();
  }
}

TEST_F(ExportTest, EveryObjectGoesBackToItsGroupAndItsPlace) {
  // Item IDs close together, and far apart.
  for (const int gap : {0, 100000}) {
    SCOPED_TRACE(gap);
    StartAfresh();
    const ItemId layer = NestedLayer(gap);
    // Taken before the export. The unselected h1 and p2 stay in place and show whether their
    // neighbours return to the right side of them.
    const std::vector<std::string> before = Structure(layer);
    // p1, h2 (in the hidden group), d1 (deeper in it), s1 and p3.
    SelectRows({1, 3, 4, 6, 7});
    ui.savePaths.push_back(Path("nested.shp"));
    Panel().ExportResult_Click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    EXPECT_EQ(Structure(layer), before);
    EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
    std::vector<std::string> written;
    for (const auto& v : ReadShapefile(Path("nested.shp")).Column("Name"))
      written.push_back(v.value_or("-"));
    // These are rows 7, 6, 4, 3 and 1, from the last to the first, whereas the plain layer above
    // is written in the table's order.
    EXPECT_EQ(written, (std::vector<std::string>{"p3", "s1", "d1", "h2", "p1"}));
    ExpectAtRest();
  }
}

TEST_F(ExportTest, AHostFailingOnceNeverStrandsObjectsOrLosesTheirPlaces) {
  // Every call of these operations in an export fails in turn, once, before or after doing
  // its work: wherever it falls (the record of the layer, the row loop, the moves back), the
  // objects end where they were.
  using viewer::Strike;
  for (const auto& [operation, strike] : {std::pair{"KXTree.GetNextItem", Strike::Before},
                                          std::pair{"KXTree.MoveItem", Strike::Before},
                                          std::pair{"KXTree.MoveItem", Strike::After}}) {
    std::uint64_t calls = 0;
    // Run 0 fails nothing and counts the calls.
    for (std::uint64_t n = 0; n == 0 || n <= calls + 1; ++n) {
      SCOPED_TRACE(std::string(operation) + ":" + std::to_string(n) +
                   (strike == Strike::After ? " after" : ""));
      StartAfresh();
      const ItemId layer = NestedLayer();
      const std::vector<std::string> before = Structure(layer);
      SelectRows({1, 3, 4, 6, 7});
      ui.savePaths.push_back(Path("sweep.shp"));
      StartLog();
      viewer::Failure failure;
      // With After, the host reports an error although the item has already moved, so the panel
      // can't take a failed move to mean that the object is still in its old place.
      failure.strike = strike;
      if (n > 0) host->Faults().FailOnCall(operation, n, failure);
      Panel().ExportResult_Click();
      if (n == 0) calls = Log({operation}).size();
      EXPECT_EQ(Structure(layer), before);
      EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
      ExpectAtRest();
      // The folder is emptied so that each run writes its shapefile from nothing.
      fs::remove_all(dir);
      fs::create_directory(dir);
    }
    // With no calls counted the sweep would end after two runs and prove nothing.
    EXPECT_GT(calls, 10u) << operation;
  }
}

TEST_F(ExportTest, APathWithMarkupCharactersPassesUnchanged) {
  const ItemId layer = PlainLayer(2);
  SelectRows({2});
  // The path goes between the tags as it is, without entities, and the plug-in must take it back
  // unchanged. These characters are allowed in POSIX file names.
  const std::string path = Path("R&D <new> \"x\".shp");
  ui.savePaths.push_back(path);
  StartLog();
  Panel().ExportResult_Click();
  ASSERT_EQ(Log({"KXShapeExporter"}).size(), 1u);
  // Looks for the request inside the line, because the group's ID comes before it.
  EXPECT_NE(Log({"KXShapeExporter"})[0].find("\"<FileName>" + path + "</FileName>\""),
            std::string::npos);
  EXPECT_EQ(ReadShapefile(path).rows.size(), 1u);
  EXPECT_EQ(ObjectsIn(layer).size(), 2u);
}

TEST_F(ExportTest, AFailingPluginStrandsNothingAndIsReported) {
  struct Case {
    std::string name;
    std::string path;
    int number;
  } cases[] = {
      {"not registered", "ok.shp", err::kCantCreateObject},
      {"export fails", "ok.shp", 70},
      {"no such folder", "missing/out.shp", 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    RegisterViewerHost(registry, host);
    // The first case takes the plug-in out of the registry that the cases share, so it has to be
    // registered again for the ones after it.
    viewer::RegisterShapePlugin(registry, host);
    ui = HeadlessUi();
    if (c.number == err::kCantCreateObject) registry.Unregister(kShapePluginProgId);
    if (c.number == 70)
      host->Faults().FailAlways("KXShapeExporter.Export",
                                viewer::Failure{70, "Permission denied", "Plugin"});
    const ItemId layer = PlainLayer(3);
    SelectRows({1, 3});
    ui.savePaths.push_back(Path(c.path));
    Panel().ExportResult_Click();
    EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(Tree().FindByName("AttributeResultExportTemp_"), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
    if (c.number == 70) {
      // The message is the error's description followed directly by its source, with nothing in
      // between.
      EXPECT_EQ(ui.messages[0].text, "Permission deniedPlugin");
    }
    if (c.number == 75) {
      EXPECT_NE(ui.messages[0].text.find("no such folder"), std::string::npos);
    }
    // A failed export keeps the rows selected, so the user can try again at once.
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Panel().SelectedCount, 2);
    EXPECT_EQ(Panel().FoundObjects.Caption(), "2 Objects selected ");
    EXPECT_TRUE(Files().empty());
    ExpectAtRest();
  }
}

TEST_F(ExportTest, WithoutAnExportGroupNothingIsMovedOrExported) {
  const ItemId layer = PlainLayer(2);
  SelectRows({1, 2});
  host->Faults().FailAlways("KXTree.CreateGroup",
                            viewer::Failure{7, "Out of memory", "Kestrane.Viewer"});
  ui.savePaths.push_back(Path("x.shp"));
  StartLog();
  Panel().ExportResult_Click();
  // The panel gives up as soon as the group can't be created, before it touches an object.
  EXPECT_TRUE(Log({"KXTree.MoveItem", "KXShapeExporter"}).empty());
  EXPECT_EQ(ObjectsIn(layer), (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Out of memoryKestrane.Viewer"}));
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  EXPECT_TRUE(Files().empty());
  ExpectAtRest();
}

TEST_F(ExportTest, ARealDatasetKeepsItsSchemaAndCoordinateSystem) {
  const char* data = std::getenv("VX_TEST_DATA");
  // Without the data folder the test fails; it is not skipped.
  ASSERT_NE(data, nullptr);
  const viewer::ImportResult loaded =
      viewer::ImportDataset(Tree(), std::string(data) + "/world-cities-2000.geojson");
  Assign(loaded.layers[0].group);
  Panel().Query.SetText("[population] > 10000000");
  Panel().NewSearch_Click();
  std::vector<std::string> names, populations;
  // Columns count from 1, and the first four are not attributes: cityId is column 5, which puts
  // name at 6 and population at 11.
  const int nameColumn = 6, popColumn = 11;  // ObjID, AnnotationID, X, Y, cityId, name, ...
  ASSERT_EQ(Panel().ListView1.ColumnText(nameColumn), "name");
  ASSERT_EQ(Panel().ListView1.ColumnText(popColumn), "population");
  // The expected values are collected before the click, because a finished export clears the
  // selection.
  for (std::int64_t r = 1; r <= Panel().ListView1.RowCount(); ++r)
    if (Panel().ListView1.Selected(r)) {
      names.emplace_back(Panel().ListView1.Cell(r, nameColumn));
      populations.emplace_back(Panel().ListView1.Cell(r, popColumn));
    }
  // Keeps the comparisons below from passing on an empty or tiny result.
  ASSERT_GT(names.size(), 5u);
  ui.savePaths.push_back(Path("big"));  // the extension is added
  Panel().ExportResult_Click();
  const ShapefileContents shp = ReadShapefile(Path("big.shp"));
  ASSERT_TRUE(shp.opened);
  // GeoJSON coordinates are WGS 84 longitude and latitude, which is EPSG:4326.
  EXPECT_EQ(shp.srs, "EPSG:4326");
  // The panel's own columns, such as ObjID and X, are not written. Field names in a .dbf file hold
  // at most 10 characters, the length of "featureCod".
  EXPECT_EQ(shp.fieldNames, (std::vector<std::string>{"cityId", "name", "altName", "country",
                                                      "featureCod", "adminCode", "population"}));
  std::vector<std::string> gotNames, gotPopulations;
  for (const auto& v : shp.Column("name"))
    gotNames.push_back(v.value_or("-"));
  for (const auto& v : shp.Column("population"))
    gotPopulations.push_back(v.value_or("-"));
  // Compares the order as well as the values: the file follows the rows of the table.
  EXPECT_EQ(gotNames, names);
  EXPECT_EQ(gotPopulations, populations);
  EXPECT_EQ(shp.fieldTypes.back(), OFTInteger);
}

}  // namespace
}  // namespace vx::testing
