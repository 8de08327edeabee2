// The viewer around the panel: the tree view follows the host's tree (not while its updates are
// suspended) and its check boxes are the items' visibility; what the Perform menu's actions do
// shows in the tree and the map; loads can be cancelled; annotated layers from the open dialog;
// the command line; text between the form models and the editors; screenshots.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/open_dialog.h"
#include "app/qt/result_table_view.h"
#include "app/qt/text_sync.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

TEST_F(ViewerTest, TreeViewFollowsTheTreeOnlyWhileUpdatesAreOn) {
  const ItemId layer = LoadSample();
  V().Main().show();
  viewer::ViewerHost& host = V().Host();
  ObjectTreeModel& model = V().Main().TreeModel();
  QTreeView& view = V().Main().TreeView();
  view.expand(model.IndexOf(layer));
  ASSERT_EQ(model.rowCount(model.IndexOf(layer)), 2000);
  const std::vector<ItemId> features = host.Tree().Children(layer);

  // What grouping and deleting do to the tree, with the tree updates suspended around it.
  host.EnableTreeUpdates(0);
  const ItemId group = host.CreateGroup("AttributeResult_test", 0);
  for (int i = 0; i < 3; ++i)
    host.MoveItem(features[static_cast<std::size_t>(i)], group);
  host.DeleteItem(features[10]);
  V().Main().Tick();
  EXPECT_FALSE(view.updatesEnabled());
  EXPECT_EQ(model.rowCount(), 1);
  host.EnableTreeUpdates(1);
  V().Main().Tick();
  EXPECT_TRUE(view.updatesEnabled());
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "AttributeResult_test");
  EXPECT_EQ(model.rowCount(model.IndexOf(layer)), 2000 - 4);
  EXPECT_EQ(model.rowCount(model.IndexOf(group)), 3);
  EXPECT_TRUE(view.isExpanded(model.IndexOf(layer)));
  const MapScene& scene = V().Main().Map().Scene();
  EXPECT_FALSE(scene.IsDrawn(features[10]));
  EXPECT_TRUE(scene.IsDrawn(features[0]));

  // Check boxes: unchecking hides through the host; the host hiding unchecks.
  const QModelIndex moved = model.IndexOf(features[0]);
  ASSERT_TRUE(model.setData(moved, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_FALSE(host.Tree().Visible(features[0]));
  host.SetVisibility(features[20], 0);
  V().Main().Tick();
  EXPECT_EQ(model.data(model.IndexOf(features[20]), Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_FALSE(scene.IsDrawn(features[0]));
  EXPECT_FALSE(scene.IsDrawn(features[20]));
  host.SetVisibility(group, 0);
  V().Main().Tick();
  EXPECT_FALSE(scene.IsDrawn(features[1]));
}

TEST_F(ViewerTest, TheSelectedGroupIsHandedToThePanel) {
  const ItemId first = LoadSample();
  V().Main().Open(SamplePath(), {}, true);
  const ItemId second = V().Host().Tree().NextSibling(first);
  ASSERT_NE(second, 0);
  QTreeView& view = V().Main().TreeView();
  ObjectTreeModel& model = V().Main().TreeModel();
  QAction* search = nullptr;
  for (QAction* menu : V().Main().menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (a->text().contains("Search Selected Layer")) search = a;
  ASSERT_NE(search, nullptr);
  view.setCurrentIndex(model.IndexOf(second));
  search->trigger();
  EXPECT_EQ(V().Panel().LayerID, std::to_string(second));
  EXPECT_EQ(V().Panel().ListView1.RowCount(), 2000);
  // A feature is no layer: nothing is handed over.
  view.setCurrentIndex(model.index(0, 0, model.IndexOf(first)));
  EXPECT_EQ(V().Main().SelectedGroup(), 0);
}

TEST_F(ViewerTest, ACancelledLoadLeavesTheTreeAsItWas) {
  const ItemId layer = LoadSample();
  const viewer::ObjectTree& tree = V().Host().Tree();
  const std::size_t size = tree.Size();
  int updates = 0;
  V().Main().SetProgressInterval(100);
  V().Main().SetProgressHook([&](QProgressDialog& dialog) {
    EXPECT_TRUE(dialog.labelText().contains("features loaded"));
    if (++updates == 5) dialog.cancel();
  });
  EXPECT_THROW(V().Main().Open(SamplePath(), {}, true), LoadCancelled);
  EXPECT_EQ(updates, 5);
  EXPECT_EQ(tree.Size(), size);
  EXPECT_EQ(tree.Children(0), std::vector<ItemId>{layer});
  V().Main().SetProgressHook({});
  EXPECT_EQ(V().Main().Open(SamplePath(), {}, true).size(), 1u);
  EXPECT_THROW(V().Main().Open("/no/such/file.geojson", {}, true), SourceError);
}

TEST_F(ViewerTest, ScreenshotsOfBothWindowsAreWritten) {
  LoadSample();
  V().Show();
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(V().SaveScreenshots(dir.filePath("shots"), error)) << error.toStdString();
  for (const char* name : {"viewer.png", "panel.png"}) {
    const QImage image(dir.filePath(QString("shots/") + name));
    ASSERT_FALSE(image.isNull()) << name;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7)
        colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u) << name;
  }
}

TEST_F(ViewerTest, AnAnnotatedLayerChosenInTheOpenDialogShowsItsLabels) {
  OpenDialog dialog;
  dialog.SetPath(QString::fromStdString(SamplePath()));
  auto* annotate = dialog.findChild<QCheckBox*>();
  const QList<QComboBox*> boxes = dialog.findChildren<QComboBox*>();
  ASSERT_NE(annotate, nullptr);
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0]->currentText(), "world-cities-2000");
  // The label field offered first is the one that reads as a name.
  EXPECT_EQ(boxes[1]->currentText(), "name");
  EXPECT_EQ(dialog.Choice().annotateField, std::nullopt);
  annotate->setChecked(true);
  const LoadChoice choice = dialog.Choice();
  EXPECT_EQ(choice.annotateField, std::optional<std::string>("name"));

  const std::vector<ItemId> added = V().Main().Open(dialog.Path(), choice, true);
  ASSERT_EQ(added.size(), 1u);
  V().Main().AssignLayer(added[0]);
  V().Main().show();
  V().Main().Tick();
  // The panel lists the features group; the map draws a label per feature.
  EXPECT_TRUE(V().Panel().HasAnnotations);
  EXPECT_EQ(V().Panel().ListView1.RowCount(), 2000);
  EXPECT_EQ(V().Main().Map().Scene().LabelCount(), 2000u);
  EXPECT_EQ(V().Main().Map().Scene().PointCount(), 2000u);
}

// Chooses the Perform menu entry `caption` with the keyboard once the menu is up, and answers
// the question that follows with `answer`.
void ChooseFromPerformMenu(const QString& caption, QMessageBox::StandardButton answer) {
  OnNextShown<QMenu>([caption, answer](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (a->text() == caption) menu->setActiveAction(a);
    OnNextShown<QMessageBox>([answer](QMessageBox* box) { box->button(answer)->click(); });
    QTest::keyClick(menu, Qt::Key_Return);
  });
}

TEST_F(ViewerTest, GroupSelectedAndDeleteShowInTheTreeAndTheMap) {
  const ItemId layer = LoadSample();
  V().Show();
  viewer::ObjectTree& tree = V().Host().Tree();
  ObjectTreeModel& model = V().Main().TreeModel();
  QTreeView& view = V().Main().TreeView();
  const MapScene& scene = V().Main().Map().Scene();
  view.expand(model.IndexOf(layer));
  auto select = [&](const char* query) {
    V().Panel().Query.SetText(query);
    QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
    std::vector<ItemId> items;
    const forms::ListView& list = V().Panel().ListView1;
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      if (list.Selected(r)) items.push_back(tree.ItemOfObject(list.RowText(r)));
    return items;
  };

  // Group Selected: the rows' features move into a new top-level group, and leave the table.
  const std::vector<ItemId> big = select("[population] >= 10000000");
  ASSERT_FALSE(big.empty());
  ChooseFromPerformMenu("Group Selected", QMessageBox::Yes);
  QTest::mouseClick(Widget("PerformButton"), Qt::LeftButton);
  QCoreApplication::processEvents();  // the viewer follows what the handler changed
  ASSERT_EQ(model.rowCount(), 2);
  const QModelIndex group = model.index(1, 0);
  EXPECT_EQ(model.data(group, Qt::DisplayRole).toString(),
            "AttributeResult_[population] >= 10000000");
  EXPECT_EQ(model.rowCount(group), static_cast<int>(big.size()));
  EXPECT_EQ(model.rowCount(model.IndexOf(layer)), 2000 - static_cast<int>(big.size()));
  EXPECT_TRUE(view.isExpanded(model.IndexOf(layer)));
  EXPECT_EQ(V().Panel().ListView1.RowCount(), 2000 - static_cast<std::int64_t>(big.size()));
  for (ItemId id : big) {
    EXPECT_EQ(ObjectTreeModel::ItemOf(model.parent(model.IndexOf(id))),
              ObjectTreeModel::ItemOf(group));
    EXPECT_TRUE(scene.IsDrawn(id));
  }

  // Delete, answered No, then Yes: the features leave the tree, the map and the table.
  const std::vector<ItemId> doomed = select("[country] #EQUALS# 'FR'");
  ASSERT_FALSE(doomed.empty());
  const std::int64_t rows = V().Panel().ListView1.RowCount();
  for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    ChooseFromPerformMenu("Delete", answer);
    QTest::mouseClick(Widget("PerformButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    for (ItemId id : doomed) {
      EXPECT_EQ(tree.Exists(id), answer == QMessageBox::No);
      EXPECT_EQ(model.IndexOf(id).isValid(), answer == QMessageBox::No);
      EXPECT_EQ(scene.IsDrawn(id), answer == QMessageBox::No);
    }
  }
  EXPECT_EQ(V().Panel().ListView1.RowCount(), rows - static_cast<std::int64_t>(doomed.size()));
  EXPECT_EQ(V().PanelView().Table().model()->rowCount(), rows - doomed.size());
  EXPECT_EQ(model.rowCount(model.IndexOf(layer)), static_cast<int>(rows - doomed.size()));
}

TEST_F(ViewerTest, EditFromThePerformMenuHighlightsTheEditSetInTheMap) {
  LoadSample();
  V().Show();
  const viewer::ObjectTree& tree = V().Host().Tree();
  V().Panel().Query.SetText("[country] #EQUALS# 'JP'");
  QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
  std::vector<ItemId> japan;
  const forms::ListView& list = V().Panel().ListView1;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    if (list.Selected(r)) japan.push_back(tree.ItemOfObject(list.RowText(r)));
  ASSERT_FALSE(japan.empty());
  V().Main().Tick();
  const MapScene& scene = V().Main().Map().Scene();
  EXPECT_EQ(scene.MarkOf(japan[0]), Mark::Selected);
  OnNextShown<QMenu>([](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (a->text() == "Edit ...") menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  QTest::mouseClick(Widget("PerformButton"), Qt::LeftButton);
  QCoreApplication::processEvents();
  std::vector<ItemId> edited = V().Host().EditSet();
  std::sort(edited.begin(), edited.end());
  std::sort(japan.begin(), japan.end());
  EXPECT_EQ(edited, japan);
  for (ItemId id : japan)
    EXPECT_EQ(scene.MarkOf(id), Mark::Edited);
}

TEST(ViewerOptions, CommandLine) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    std::string source, layer, query, screenshot;
  } cases[] = {
      {{"data.geojson"}, true, "data.geojson", "", "", ""},
      {{"--layer", "7", "--query", "[a] > 1", "s.json"}, true, "s.json", "7", "[a] > 1", ""},
      {{"--screenshot", "out", "x.shp"}, true, "x.shp", "", "", "out"},
      {{}, true, "", "", "", ""},
      {{"--query"}, false, "", "", "", ""},
      {{"--query", "[a]"}, false, "", "", "", ""},
      {{"--bogus", "x"}, false, "", "", "", ""},
      {{"a", "b"}, false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto o = ParseViewerOptions(c.args, error);
    ASSERT_EQ(o.has_value(), c.ok) << ::testing::PrintToString(c.args);
    if (!o) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o->source, c.source);
    EXPECT_EQ(o->layer, c.layer);
    EXPECT_EQ(o->query.value_or(""), c.query);
    EXPECT_EQ(o->screenshotDir.value_or(""), c.screenshot);
  }
}

TEST(ViewerOptions, SelectionPerformAndAnswers) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    int select, perform, answer;
    std::string output;
  } cases[] = {
      {{"--select", "invert", "--perform", "group", "--answer", "no", "--output", "o.shp", "d"},
       true,
       2,
       3,
       kAnswerNo,
       "o.shp"},
      {{"--perform", "delete", "d"}, true, -1, 7, kAnswerYes, ""},
      {{"--select", "all", "--answer", "yes", "d"}, true, 0, -1, kAnswerYes, ""},
      {{"--perform", "show"}, false, -1, -1, kAnswerYes, ""},
      {{"--perform", "paint", "d"}, false, -1, -1, kAnswerYes, ""},
      {{"--select", "some", "d"}, false, -1, -1, kAnswerYes, ""},
      {{"--answer", "maybe", "d"}, false, -1, -1, kAnswerYes, ""},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto o = ParseViewerOptions(c.args, error);
    ASSERT_EQ(o.has_value(), c.ok) << ::testing::PrintToString(c.args);
    if (!o) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(o->select.value_or(-1), c.select);
    EXPECT_EQ(o->perform.value_or(-1), c.perform);
    EXPECT_EQ(o->answer, c.answer);
    EXPECT_EQ(o->output, c.output);
  }
}

TEST(TextSync, CaretsAndLineBreaksMapBothWays) {
  const struct {
    std::string model;  // UTF-8 with \r\n
    std::size_t caret;  // bytes
    const char16_t* shown;
    int position;  // UTF-16 units
  } cases[] = {
      {"abc", 2, u"abc", 2},       {"a\r\nb", 3, u"a\nb", 2}, {"a\r\nb", 4, u"a\nb", 3},
      {"é\r\n€x", 7, u"é\n€x", 3}, {"𝄞z", 4, u"𝄞z", 2},       {"", 0, u"", 0},
  };
  for (const auto& c : cases) {
    const QString shown = QString::fromStdU16String(c.shown);
    EXPECT_EQ(DisplayText(c.model), shown) << c.model;
    EXPECT_EQ(ModelText(shown, true), c.model) << c.model;
    EXPECT_EQ(DisplayPosition(c.model, c.caret), c.position) << c.model;
    EXPECT_EQ(ModelCaret(shown, c.position, true), c.caret) << c.model;
  }
  // A caret inside a line break or a character stands before it.
  EXPECT_EQ(DisplayPosition("a\r\nb", 2), 1);
  EXPECT_EQ(DisplayPosition("é", 1), 0);
  EXPECT_EQ(ModelText(QStringLiteral("a\nb"), false), "a\nb");
}

}  // namespace
}  // namespace vx::qt::testing
