// The viewer around the panel: the tree view follows the host's tree (not while its updates are
// suspended) and its check boxes are the items' visibility; what the Perform menu's actions do
// shows in the tree and the map; loads can be cancelled; annotated layers from the open dialog;
// the command line; text between the form models and the editors; screenshots.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <sstream>
#include <variant>

#include "app/qt/form_style.h"
#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/open_dialog.h"
#include "app/qt/result_table_view.h"
#include "app/qt/shown_text.h"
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

TEST_F(ViewerTest, TreeItemsShowALabelOrANameFieldWithTheItemsNameAsTooltip) {
  const ItemId layer = LoadSample();
  ObjectTreeModel& model = V().Main().TreeModel();
  const viewer::ObjectTree& tree = V().Host().Tree();
  const ItemId first = tree.FirstChild(layer);
  // A group shows its name; a feature its layer's name field, the name in its tooltip.
  EXPECT_EQ(model.data(model.IndexOf(layer), Qt::DisplayRole).toString(), "world-cities-2000");
  EXPECT_EQ(model.data(model.IndexOf(first), Qt::DisplayRole).toString(), "Shanghai");
  EXPECT_EQ(model.data(model.IndexOf(first), Qt::ToolTipRole).toString().toStdString(),
            tree.Name(first));
  // An annotated layer's features show their label; a feature without text fields its name.
  const std::vector<ItemId> annotated =
      V().Main().Open(SamplePath(), LoadChoice{{}, std::string("country")}, true);
  const ItemId features = tree.FirstChild(annotated.front());
  EXPECT_EQ(model.data(model.IndexOf(tree.FirstChild(features)), Qt::DisplayRole).toString(), "CN");
  viewer::ObjectTree& writable = V().Host().Tree();
  const ItemId bare = writable.AddGroup(0, std::string(300, 'g') + " end");
  const ItemId plain = writable.AddFeature(
      bare, "plain",
      viewer::FeatureData{"plain", 1, 1, 0, "<FieldsData><n t=\"1,5\">4</n></FieldsData>"});
  V().Main().Tick();
  EXPECT_EQ(model.data(model.IndexOf(plain), Qt::DisplayRole).toString(), "plain");
  // A long group name in full in its tooltip, broken into lines.
  EXPECT_EQ(model.data(model.IndexOf(bare), Qt::ToolTipRole).toString().remove('\n').size(), 304);
}

TEST_F(ViewerTest, TickingAGroupShowsOrHidesEverythingInItAsOneStep) {
  const ItemId layer = LoadSample();
  V().Show(true);
  V().Ui().SetInteractive(false, kAnswerYes);
  const viewer::ObjectTree& tree = V().Host().Tree();
  ObjectTreeModel& model = V().Main().TreeModel();
  // Show Exclusive leaves the big cities alone in view.
  V().Panel().Query.SetText("[population] > 10000000");
  V().PanelView().Run([&] { V().Panel().NewSearch_Click(); });
  V().PanelView().Run([&] { V().Panel().PerformMenuEntry_Click(0); });
  const auto hidden = [&] {
    std::int64_t n = 0;
    for (ItemId c = tree.FirstChild(layer); c != 0; c = tree.NextSibling(c))
      n += !tree.Visible(c);
    return n;
  };
  ASSERT_GT(hidden(), 1000);
  // Unticked, the layer hides all; ticked again, all come back.
  ASSERT_TRUE(model.setData(model.IndexOf(layer), Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(hidden(), 2000);
  EXPECT_FALSE(tree.Visible(layer));
  ASSERT_TRUE(model.setData(model.IndexOf(layer), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(hidden(), 0);
  EXPECT_TRUE(tree.Visible(layer));
  // Each tick one step: undone in turn, back to what Show Exclusive left.
  V().Main().Undo();
  EXPECT_EQ(hidden(), 2000);
  V().Main().Undo();
  EXPECT_GT(hidden(), 1000);
  EXPECT_LT(hidden(), 2000);
}

TEST_F(ViewerTest, TheTreesContextMenuOffersTheCommandsOfTheItem) {
  const ItemId layer = LoadSample();
  V().Show(true);
  QCoreApplication::processEvents();
  ObjectTreeModel& model = V().Main().TreeModel();
  QTreeView& view = V().Main().TreeView();
  view.expand(model.IndexOf(layer));
  const ItemId feature = V().Host().Tree().FirstChild(layer);
  const struct {
    ItemId item;
    QStringList entries;
  } cases[] = {
      {layer,
       {"Search Selected Layer", "Zoom to Layer", "Properties...", "", "Show All", "Hide All",
        "Delete..."}},
      {feature, {"Zoom to Layer", "Properties...", "", "Delete..."}},
  };
  for (const auto& c : cases) {
    const QModelIndex index = model.IndexOf(c.item);
    view.setCurrentIndex(index);
    view.scrollTo(index);
    QStringList shown;
    OnNextShown<QMenu>([&](QMenu* menu) {
      for (QAction* a : menu->actions())
        shown << a->text().remove(QLatin1Char('&'));
      menu->close();
    });
    emit view.customContextMenuRequested(view.visualRect(index).center());
    EXPECT_EQ(shown, c.entries) << c.item;
  }
  // Delete asks first; No keeps the item.
  view.setCurrentIndex(model.IndexOf(feature));
  QString question;
  OnNextShown<QMessageBox>([&](QMessageBox* box) {
    question = box->text();
    box->button(QMessageBox::No)->click();
  });
  for (QAction* a : view.actions())
    if (a->text().contains("Delete")) a->trigger();
  EXPECT_TRUE(question.startsWith("Delete")) << question.toStdString();
  EXPECT_TRUE(V().Host().Tree().Exists(feature));
}

TEST_F(ViewerTest, AMillionChildrenCostNothingUntilTheirGroupIsOpened) {
  viewer::ObjectTree& tree = V().Host().Tree();
  const ItemId big = tree.AddGroup(0, "Big");
  for (int i = 0; i < 1'000'000; ++i)
    tree.AddFeature(big, "f", viewer::FeatureData{"f" + std::to_string(i), 0, 0, 0, ""});
  V().Show(true);
  V().Main().Tick();
  ObjectTreeModel& model = V().Main().TreeModel();
  QTreeView& view = V().Main().TreeView();
  // Closed, the big group's children are not listed, also when the tree changes.
  QCoreApplication::processEvents();
  EXPECT_FALSE(model.Listed(big));
  EXPECT_TRUE(model.hasChildren(model.IndexOf(big)));
  tree.AddGroup(0, "More");
  V().Main().Tick();
  QCoreApplication::processEvents();
  EXPECT_FALSE(model.Listed(big));
  view.expand(model.IndexOf(big));
  EXPECT_EQ(model.rowCount(model.IndexOf(big)), 1'000'000);
  EXPECT_TRUE(model.Listed(big));
}

TEST_F(ViewerTest, HomeAndEndMoveInTheTreeAndLeaveTheMap) {
  const ItemId layer = LoadSample();
  V().Show(true);
  QCoreApplication::processEvents();
  ObjectTreeModel& model = V().Main().TreeModel();
  QTreeView& view = V().Main().TreeView();
  view.expand(model.IndexOf(layer));
  view.setCurrentIndex(model.index(10, 0, model.IndexOf(layer)));
  view.setFocus();
  const viewer::Camera camera = V().Host().Window().GetCamera();
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.currentIndex(), model.index(1999, 0, model.IndexOf(layer)));
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.currentIndex(), model.IndexOf(layer));
  EXPECT_EQ(V().Host().Window().GetCamera().centerX, camera.centerX);
  EXPECT_EQ(V().Host().Window().GetCamera().scale, camera.scale);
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
    // Wide enough for its title beside the program's name, which a window manager shows.
    EXPECT_GE(dialog.minimumWidth(),
              dialog.fontMetrics().horizontalAdvance(dialog.windowTitle() + " — vxviewer") + 120);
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
  OpenDialog dialog(V().Main().Settings());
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

TEST_F(ViewerTest, TheWindowsLayoutIsKeptForTheNextStart) {
  V().Show();
  QCoreApplication::processEvents();
  MainWindow& main = V().Main();
  main.showNormal();
  main.setGeometry(40, 30, 1000, 640);
  main.addDockWidget(Qt::LeftDockWidgetArea, &main.PanelDock());
  QCoreApplication::processEvents();
  main.close();
  viewer.reset();
  // The next start (the same settings) opens as it was left.
  V().Show();
  QCoreApplication::processEvents();
  EXPECT_FALSE(V().Main().isMaximized());
  EXPECT_EQ(V().Main().size(), QSize(1000, 640));
  EXPECT_EQ(V().Main().dockWidgetArea(&V().Main().PanelDock()), Qt::LeftDockWidgetArea);
  // A fresh start (a run without a user) ignores it.
  viewer.reset();
  V().Show(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(V().Main().isMaximized());
  EXPECT_EQ(V().Main().dockWidgetArea(&V().Main().PanelDock()), Qt::RightDockWidgetArea);
}

TEST_F(ViewerTest, AValueOfTenMegabytesIsShownInPartAndKeptWhole) {
  viewer::ObjectTree& tree = V().Host().Tree();
  const std::string huge(10'000'000, 'v');
  const ItemId layer = tree.AddGroup(0, "L" + huge);
  tree.AddFeature(
      layer, "f1",
      viewer::FeatureData{"f1", 1, 2, 0,
                          "<FieldsData><note t=\"0,254\">" + huge + "</note></FieldsData>"});
  V().Main().AssignLayer(layer);
  V().Show(true);
  QCoreApplication::processEvents();
  // The table shows the first characters; the list view keeps the value whole.
  const forms::ListView& list = V().Panel().ListView1;
  ASSERT_EQ(list.RowCount(), 1);
  const int note = list.ColumnCount();
  EXPECT_EQ(list.Cell(1, note).size(), huge.size());
  const QAbstractItemModel& table = *V().PanelView().Table().model();
  const QModelIndex cell = table.index(0, note - 1);
  EXPECT_EQ(table.data(cell, Qt::DisplayRole).toString().size(), kShownCharacters + 1);
  EXPECT_LE(table.data(cell, Qt::ToolTipRole).toString().size(), 2 * kShownCharacters);
  // The tree the same.
  ObjectTreeModel& model = V().Main().TreeModel();
  EXPECT_EQ(model.data(model.IndexOf(layer), Qt::DisplayRole).toString().size(),
            kShownCharacters + 1);
  V().PanelView().Table().viewport()->repaint();
  V().Main().TreeView().viewport()->repaint();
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
    std::ostringstream out, err;
    const auto read = ReadViewerOptions(c.args, out, err);
    const ViewerOptions* o = std::get_if<ViewerOptions>(&read);
    ASSERT_EQ(o != nullptr, c.ok) << ::testing::PrintToString(c.args);
    if (!o) {
      EXPECT_EQ(std::get<int>(read), kExitUsage);
      EXPECT_TRUE(err.str().starts_with("vxviewer: ")) << err.str();
      EXPECT_NE(err.str().find("\nusage: vxviewer "), std::string::npos) << err.str();
      continue;
    }
    EXPECT_EQ(o->operand, c.source);
    EXPECT_EQ(o->layer, c.layer);
    EXPECT_EQ(o->query.value_or(""), c.query);
    EXPECT_EQ(o->screenshot.value_or(""), c.screenshot);
  }
}

TEST(ViewerOptions, SelectionPerformAndAnswers) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    std::string select, perform;  // the button's and the entry's names; empty: none
    std::optional<bool> answerYes;
    std::string output;
  } cases[] = {
      {{"--select", "invert", "--perform", "group", "--answer", "no", "--output", "o.shp", "d"},
       true,
       "invert",
       "group",
       false,
       "o.shp"},
      {{"--perform", "delete", "d"}, true, "", "delete", std::nullopt, ""},
      {{"--perform", "annotations", "d"}, true, "", "annotations", std::nullopt, ""},
      {{"--select", "all", "--answer", "yes", "d"}, true, "all", "", true, ""},
      {{"--perform", "show"}, false, "", "", std::nullopt, ""},
      {{"--perform", "paint", "d"}, false, "", "", std::nullopt, ""},
      {{"--select", "some", "d"}, false, "", "", std::nullopt, ""},
      {{"--answer", "maybe", "d"}, false, "", "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    const auto read = ReadViewerOptions(c.args, out, err);
    const ViewerOptions* o = std::get_if<ViewerOptions>(&read);
    ASSERT_EQ(o != nullptr, c.ok) << ::testing::PrintToString(c.args);
    if (!o) {
      EXPECT_EQ(std::get<int>(read), kExitUsage);
      EXPECT_NE(err.str().find("\nusage: vxviewer "), std::string::npos) << err.str();
      continue;
    }
    EXPECT_EQ(o->select ? o->select->name : "", c.select);
    EXPECT_EQ(o->perform ? o->perform->name : "", c.perform);
    EXPECT_EQ(o->answerYes, c.answerYes);
    EXPECT_EQ(o->output.value_or(""), c.output);
  }
}

// Asked for the usage or the version, the viewer prints it on stdout and is done.
TEST(ViewerOptions, HelpAndVersionAreAnswered) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--layer", "x", "--help", "--bogus"}, {"--version"}}) {
    std::ostringstream out, err;
    const auto read = ReadViewerOptions(args, out, err);
    ASSERT_TRUE(std::holds_alternative<int>(read)) << ::testing::PrintToString(args);
    EXPECT_EQ(std::get<int>(read), kExitOk);
    EXPECT_EQ(err.str(), "");
    EXPECT_TRUE(
        out.str().starts_with(args.back() == "--version" ? "vxviewer 1." : "usage: vxviewer "))
        << out.str();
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
