// The viewer's map commands: Zoom to Layer, Zoom to Selection and a double-clicked row; a
// layer's properties from the tree; the basemap shown or not.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "app/qt/identify_panel.h"
#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/result_table_view.h"
#include "app/qt/style_dialog.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// The main window's action whose text is `text` (without its & marks).
QAction* ActionNamed(MainWindow& main, const QString& text) {
  // Only the direct entries of each top-level menu are looked at, and the first match wins; an
  // action deeper in a submenu is not found. Each entry of the menu bar must carry a menu, since
  // menu() is dereferenced unchecked. text() returns a copy, so stripping the marks leaves the
  // action itself as it was.
  for (QAction* menu : main.menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (a->text().remove(QLatin1Char('&')) == text) return a;
  return nullptr;
}

// Each test starts from a fresh viewer with the sample loaded, its window shown and one Tick done.
// Later changes to the tree, a style or the basemap are followed by another Tick before the scene
// or the image is read.
class MapCommandsTest : public ViewerTest {
 protected:
  MapCommandsTest() {
    layer = LoadSample();
    V().Show(true);
    QCoreApplication::processEvents();
    V().Main().Tick();
  }
  // The map's part in view, in map units.
  viewer::Extent InView() {
    const viewer::MapWindow& w = V().Host().Window();
    const viewer::MapPoint a = w.PixelToMap(0, 0);
    const viewer::MapPoint b = w.PixelToMap(w.GetCamera().width, w.GetCamera().height);
    // Pixel rows grow downwards while map y grows upwards, so the top left corner a gives the
    // least x and the greatest y, and b the other two.
    return {a.x, b.y, b.x, a.y};
  }
  // The positions of the features of the rows selected.
  std::vector<viewer::ObjectPosition> SelectedPositions() {
    std::vector<viewer::ObjectPosition> out;
    const forms::ListView& list = V().Panel().ListView1;
    // Rows count from 1, so the last one is RowCount() itself. Position() is dereferenced at once,
    // so a selected row must belong to an item that has a position.
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      if (list.Selected(r))
        out.push_back(*V().Host().Tree().Position(V().Host().Tree().ItemOfObject(list.RowText(r))));
    return out;
  }
  ItemId layer = 0;
};

TEST_F(MapCommandsTest, ZoomToSelectionShowsTheSelectedRowsFeatures) {
  // The scale is in map units per pixel: a smaller number means closer in.
  const double before = V().Host().Window().GetCamera().scale;
  V().Panel().Query.SetText("[country] #EQUALS# 'JP'");
  QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
  const std::vector<viewer::ObjectPosition> japan = SelectedPositions();
  // Stops here when the query selects too little; with an empty list the loop below would pass
  // without checking a point.
  ASSERT_GT(japan.size(), 3u);
  QAction* zoom = ActionNamed(V().Main(), "Zoom to Selection");
  ASSERT_NE(zoom, nullptr);
  zoom->trigger();
  const viewer::Extent view = InView();
  for (const auto& p : japan)
    EXPECT_TRUE(view.Contains(p.x, p.y)) << p.x << "," << p.y;
  // Containing the points is not enough, as the starting view might hold them too; the zoom must
  // also bring the scale under a fifth of what it was.
  EXPECT_LT(V().Host().Window().GetCamera().scale, before / 5);
  // Nothing selected: the view stays, and the status bar says why.
  V().Panel().ClearAll_Click();
  // Copied, not referenced, so that it still holds the old centre after the second trigger.
  const viewer::Camera kept = V().Host().Window().GetCamera();
  zoom->trigger();
  EXPECT_EQ(V().Host().Window().GetCamera().centerX, kept.centerX);
}

TEST_F(MapCommandsTest, ADoubleClickedRowCentresTheMapOnItsFeature) {
  ResultTableView& table = V().PanelView().Table();
  // The Qt model counts rows from 0 and the panel's list from 1, so model row 5 is list row 6,
  // read below as row + 1.
  const int row = 5;
  const QPoint at = table.visualRect(table.model()->index(row, 3)).center();
  const double scale = V().Host().Window().GetCamera().scale;
  // visualRect gives viewport coordinates, so the double click goes to the viewport and not to the
  // table.
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
  const forms::ListView& list = V().Panel().ListView1;
  const viewer::ObjectPosition p =
      *V().Host().Tree().Position(V().Host().Tree().ItemOfObject(list.RowText(row + 1)));
  EXPECT_DOUBLE_EQ(V().Host().Window().GetCamera().centerX, p.x);
  EXPECT_DOUBLE_EQ(V().Host().Window().GetCamera().centerY, p.y);
  // Compared exactly: centring on a row must leave the zoom alone.
  EXPECT_EQ(V().Host().Window().GetCamera().scale, scale);
  EXPECT_TRUE(list.Selected(row + 1));
}

TEST_F(MapCommandsTest, ZoomToLayerShowsTheWholeLayer) {
  // A second, small layer: one city moved into a group of its own.
  viewer::ObjectTree& tree = V().Host().Tree();
  const ItemId small = tree.AddGroup(0, "Small");
  const ItemId lima = tree.ItemOfObject(V().Panel().ListView1.RowText(30));
  // The item keeps its id in its new group, so its position can still be read through it.
  tree.Move(lima, small);
  const viewer::ObjectPosition at = *tree.Position(lima);
  V().Main().Tick();
  QTreeView& view = V().Main().TreeView();
  QAction* zoom = ActionNamed(V().Main(), "Zoom to Layer");
  ASSERT_NE(zoom, nullptr);
  // Zoom to Layer works on the tree's current row, so the row is set before each trigger.
  view.setCurrentIndex(V().Main().TreeModel().IndexOf(small));
  zoom->trigger();
  // One point: centred there.
  EXPECT_DOUBLE_EQ(V().Host().Window().GetCamera().centerX, at.x);
  view.setCurrentIndex(V().Main().TreeModel().IndexOf(layer));
  zoom->trigger();
  const viewer::Extent all = *V().Main().Map().Scene().ExtentOf(std::vector<ItemId>{layer});
  const viewer::Extent shown = InView();
  EXPECT_TRUE(shown.Contains(all.minX, all.minY) && shown.Contains(all.maxX, all.maxY));
  // Bounds the view from above, since a view of the whole world would also contain the layer. For
  // a layer 300 units wide the view must be under 601; the extra 1 leaves room when the layer has
  // hardly any width.
  EXPECT_LT(shown.maxX - shown.minX, 2 * (all.maxX - all.minX) + 1);
}

TEST_F(MapCommandsTest, PropertiesFromTheTreeRestyleTheLayer) {
  V().Main().TreeView().setCurrentIndex(V().Main().TreeModel().IndexOf(layer));
  QAction* properties = ActionNamed(V().Main(), "Properties...");
  ASSERT_NE(properties, nullptr);
  QStringList fields;
  // Registered before the trigger, so that it is waiting when the dialog appears. The checks after
  // the trigger count on it having filled the list and accepted the dialog.
  OnNextShown<StyleDialog>([&](StyleDialog* dialog) {
    for (int i = 0; i < dialog->LabelField().count(); ++i)
      fields << dialog->LabelField().itemText(i);
    dialog->SetColor(QColor(10, 120, 30));
    dialog->PointSize().setValue(9);
    dialog->LabelField().setCurrentIndex(dialog->LabelField().findText("name"));
    dialog->accept();
  });
  properties->trigger();
  EXPECT_TRUE(fields.contains("name"));
  EXPECT_TRUE(fields.contains("population"));
  const LayerStyle& style = V().Main().Map().Styles().StyleOf(layer);
  EXPECT_EQ(style.color, QColor(10, 120, 30));
  EXPECT_EQ(style.pointSize, 9);
  EXPECT_EQ(style.labelField, "name");
  V().Main().Tick();
  // The cities are labelled with their names now.
  const auto& placed = V().Main().Map().Scene().PlacedLabels();
  // front() on an empty list is undefined, hence a check that ends the test.
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(V().Main().Map().Scene().LayerOf(placed.front().first), layer);
}

TEST_F(MapCommandsTest, TheBasemapCanBeTurnedOff) {
  MapView& map = V().Main().Map();
  ASSERT_TRUE(map.HasBasemap());
  ASSERT_TRUE(map.BasemapShown());
  QAction* basemap = ActionNamed(V().Main(), "Basemap");
  ASSERT_NE(basemap, nullptr);
  EXPECT_TRUE(basemap->isChecked());
  // The South Atlantic, where no city is.
  const viewer::MapPoint sea = V().Host().Window().MapToPixel({-25, -35});
  // The same pixel is read before and after the switch, so a change of colour there comes from the
  // basemap alone.
  const QPoint pixel(static_cast<int>(sea.x), static_cast<int>(sea.y));
  EXPECT_EQ(map.Image().pixel(pixel), MapScene::kSea);
  basemap->trigger();
  V().Main().Tick();
  EXPECT_FALSE(map.BasemapShown());
  EXPECT_EQ(map.Image().pixel(pixel), MapScene::kBackground);
}

TEST_F(MapCommandsTest, TheIdentifyToolShowsAFeaturesFieldsAndHighlightsIt) {
  viewer::ViewerHost& host = V().Host();
  MapView& map = V().Main().Map();
  const forms::ListView& list = V().Panel().ListView1;
  // Lima, far from other big cities.
  ItemId lima = 0;
  // Stops at the first row named Lima; 0 stands for no item, which the check after the loop relies
  // on.
  for (std::int64_t r = 1; r <= list.RowCount() && lima == 0; ++r)
    if (list.Cell(r, 6) == "Lima") lima = host.Tree().ItemOfObject(list.RowText(r));
  ASSERT_NE(lima, 0);
  const viewer::ObjectPosition p = *host.Tree().Position(lima);
  // Close in, so that Lima is alone under the cursor.
  map.ZoomTo({p.x - 2, p.y - 2, p.x + 2, p.y + 2});
  V().Main().Tick();
  const auto pixelOf = [&](double x, double y) {
    const viewer::MapPoint px = host.Window().MapToPixel({x, y});
    return QPoint(static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)));
  };
  QAction& tool = V().Main().IdentifyTool();
  tool.trigger();
  ASSERT_TRUE(tool.isChecked());
  EXPECT_EQ(map.cursor().shape(), Qt::PointingHandCursor);
  const viewer::Camera before = host.Window().GetCamera();
  // The click lands about 2.2 pixels off the point, so a near miss must still find the city.
  QTest::mouseClick(&map, Qt::LeftButton, {}, pixelOf(p.x, p.y) + QPoint(2, 1));
  IdentifyPanel& panel = V().Main().Identify();
  EXPECT_EQ(panel.Item(), lima);
  EXPECT_TRUE(V().Main().IdentifyDock().isVisible());
  std::map<QString, QString> fields;
  // Keyed by field name, so the checks don't depend on the order of the rows; a missing field
  // reads as an empty string and fails its comparison.
  for (int i = 0; i < panel.Fields().topLevelItemCount(); ++i)
    fields[panel.Fields().topLevelItem(i)->text(0)] = panel.Fields().topLevelItem(i)->text(1);
  EXPECT_EQ(fields["name"], "Lima");
  EXPECT_EQ(fields["country"], "PE");
  EXPECT_FALSE(fields["population"].isEmpty());
  EXPECT_EQ(fields["Object ID"].toStdString(), host.Tree().ObjectId(lima));
  EXPECT_TRUE(panel.Title().text().contains("world-cities-2000"));
  // Highlighted, and the map did not move.
  V().Main().Tick();
  EXPECT_EQ(map.Scene().MarkOf(lima), Mark::Identified);
  EXPECT_EQ(host.Window().GetCamera().centerX, before.centerX);
  // Out at sea there is nothing.
  QTest::mouseClick(&map, Qt::LeftButton, {}, pixelOf(p.x - 1.8, p.y - 1.8));
  // The click is 1.8 units off each way, within the 2 units asked of ZoomTo. An emptied panel also
  // means that the last check can't pass on the earlier result.
  EXPECT_EQ(panel.Item(), 0);
  // Without the tool a click drags the map; with Shift it identifies.
  tool.trigger();
  QTest::mouseClick(&map, Qt::LeftButton, Qt::ShiftModifier, pixelOf(p.x, p.y));
  EXPECT_EQ(panel.Item(), lima);
}

// Identify Results writes a feature's X and Y as the result table writes them, exponent forms
// included.
TEST_F(ViewerTest, IdentifyWritesPositionsAsTheResultTableDoes) {
  viewer::ObjectTree& tree = V().Host().Tree();
  const ItemId layer = tree.AddGroup(0, "Odd places");
  const std::pair<double, double> places[] = {
      {0.00001, -1.25e-7}, {1.5e20, -123456789012345678.0}, {-179.99999999999997, 2.0 / 3}};
  for (const auto& [x, y] : places) {
    // The tree grows with each feature, so its size gives every place a different id.
    const std::string id = "p" + std::to_string(tree.Size());
    tree.AddFeature(
        layer, id, viewer::FeatureData{id, x, y, 0, "<FieldsData><n t=\"1,5\">4</n></FieldsData>"});
  }
  V().Main().AssignLayer(layer);
  const forms::ListView& list = V().Panel().ListView1;
  ASSERT_EQ(list.RowCount(), 3);
  // Pins the exponent form itself; the loop below only compares the two writers with each other.
  EXPECT_EQ(list.Cell(1, 3), "1E-05");
  IdentifyPanel& panel = V().Main().Identify();
  for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
    // The row's text is the object id, which leads to the same feature the row shows; columns 3
    // and 4 hold its X and Y.
    panel.ShowItem(tree, tree.ItemOfObject(list.RowText(r)));
    std::map<QString, std::string> fields;
    for (int i = 0; i < panel.Fields().topLevelItemCount(); ++i)
      fields[panel.Fields().topLevelItem(i)->text(0)] =
          panel.Fields().topLevelItem(i)->text(1).toStdString();
    EXPECT_EQ(fields["X"], list.Cell(r, 3)) << "row " << r;
    EXPECT_EQ(fields["Y"], list.Cell(r, 4)) << "row " << r;
  }
}

}  // namespace
}  // namespace vx::qt::testing
