// File > Open Recent (the last ten files, most recent first, a missing one forgotten),
// datasets dropped on the map, what the empty map offers, and where the file dialogs start.
#include <QAction>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/qt/map_view.h"
#include "app/qt/open_dialog.h"
#include "app/qt/recent_files.h"
#include "app/qt/start_panel.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

TEST(RecentFiles, KeepsTheLastTenMostRecentFirstEachOnce) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
  for (int i = 1; i <= 12; ++i)
    AddRecentFile(settings, dir.filePath(QStringLiteral("f%1.shp").arg(i)));
  // After twelve additions the list holds f12 down to f3, as f1 and f2 fell off the end. Adding f5
  // again moves it to the front without a second copy, so the order is f5, f12, f11 and so on,
  // still ten long.
  AddRecentFile(settings, dir.filePath("f5.shp"));
  const QStringList files = RecentFiles(settings);
  ASSERT_EQ(files.size(), kRecentFiles);
  EXPECT_EQ(files[0], dir.filePath("f5.shp"));
  EXPECT_EQ(files[1], dir.filePath("f12.shp"));
  EXPECT_EQ(files.count(dir.filePath("f5.shp")), 1);
  EXPECT_FALSE(files.contains(dir.filePath("f2.shp")));  // the oldest went
  // With a path only that entry goes; the call without one further down empties the whole list.
  ForgetRecentFile(settings, dir.filePath("f12.shp"));
  EXPECT_EQ(RecentFiles(settings).size(), kRecentFiles - 1);
  ForgetRecentFile(settings);
  EXPECT_TRUE(RecentFiles(settings).isEmpty());
}

// The File > Open Recent menu's entries, as shown when it opens.
QList<QAction*> RecentEntries(MainWindow& main) {
  // Searches one level below the menu bar for a submenu with "Recent" in its text, and relies on
  // each menu bar entry having a menu. Without a match the list is empty, so callers check its
  // size before indexing where a missing menu is possible.
  for (QAction* menu : main.menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (a->menu() && a->text().contains("Recent")) {
        // The menu is never really opened here, so the signal is sent by hand to let it bring its
        // entries up to date before they are read.
        emit a->menu()->aboutToShow();
        return a->menu()->actions();
      }
  return {};
}

TEST_F(ViewerTest, OpenRecentOpensAFileAgainAndForgetsOneThatIsGone) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("cities.geojson");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(SamplePath()), copy));
  V().Main().Open(copy.toStdString(), {}, true);
  V().Main().Open(SamplePath(), {}, true);
  QList<QAction*> entries = RecentEntries(V().Main());
  // The two files opened above and at least one further entry.
  ASSERT_GE(entries.size(), 3);
  EXPECT_EQ(entries[0]->text(), "&1 world-cities-2000.geojson");
  EXPECT_EQ(entries[1]->text(), "&2 cities.geojson");
  EXPECT_EQ(entries[1]->toolTip(), QFileInfo(copy).absoluteFilePath());
  // Opened again from the menu: one more layer, handed to the panel, and first in the menu.
  const std::size_t layers = V().Host().Tree().Children(0).size();
  entries[1]->trigger();
  EXPECT_EQ(V().Host().Tree().Children(0).size(), layers + 1);
  EXPECT_EQ(V().Panel().LayerID, std::to_string(V().Host().Tree().Children(0).back()));
  // The menu is read afresh, because opening a file changes the order and the actions in `entries`
  // may no longer be the current ones.
  EXPECT_EQ(RecentEntries(V().Main())[0]->text(), "&1 cities.geojson");
  // Gone: reported, and forgotten.
  QFile::remove(copy);
  QString shown;
  // Has to be in place before the trigger, since the report appears while the entry is being
  // handled; pressing Ok lets the handling go on.
  OnNextShown<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  RecentEntries(V().Main())[0]->trigger();
  EXPECT_TRUE(shown.contains("cities.geojson")) << shown.toStdString();
  // Two files were kept, the sample and the copy; only the sample is left.
  EXPECT_EQ(RecentFiles(V().Main().Settings()).size(), 1);
  EXPECT_EQ(V().Host().Tree().Children(0).size(), layers + 1);
}

TEST_F(ViewerTest, TheLoadsWarningsAreShownOnceItIsDone) {
  // A CSV with rows whose coordinates are not finite: they are left out, and the viewer says so
  // in a box after the load (on stderr without a user).
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("odd.csv"));
  {
    // The inner block closes the file at its end, so the rows are on disk before the load reads
    // them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only row a has two finite coordinates. Rows b (nan) and c (inf) are left out, which makes
    // one feature, a count of 2 in the warning, and "odd:2" as the first one, for the second row.
    file.write("name,lon,lat\na,1,2\nb,nan,2\nc,3,inf\n");
  }
  QString shown, title;
  OnNextShown<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    title = box->windowTitle();
    box->button(QMessageBox::Ok)->click();
  });
  const std::vector<ItemId> added = V().Main().Open(path.toStdString(), {});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(V().Host().Tree().Children(added[0]).size(), 1u);
  EXPECT_EQ(title, "Open");
  EXPECT_EQ(shown.toStdString(),
            "layer 'odd': 2 features with a coordinate that is not a finite number are left out "
            "(the first: odd:2)");
  ::testing::internal::CaptureStderr();
  // With true as the third argument the warning goes to stderr instead of a box. The same file is
  // loaded a second time, so its features are numbered under "odd#2" while the layer is still
  // called 'odd'. The whole captured text is compared, so any other output fails too.
  V().Main().Open(path.toStdString(), {}, true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "vxviewer: warning: layer 'odd': 2 features with a coordinate that is not a finite "
            "number are left out (the first: odd#2:2)\n");
}

TEST_F(ViewerTest, ADatasetDroppedOnTheMapIsOpened) {
  V().Show(true);
  MapView& map = V().Main().Map();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(SamplePath()))});
  // The events are built by hand and sent straight to the map, in the order of a real drag: the
  // enter has to be accepted before a drop follows.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&map, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&map, &drop);
  QCoreApplication::processEvents();
  ASSERT_EQ(V().Host().Tree().Children(0).size(), 1u);
  EXPECT_EQ(V().Panel().ListView1.RowCount(), 2000);
  // Something else than files is refused.
  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent other(QPoint(50, 50), Qt::CopyAction, &text, Qt::LeftButton, {});
  // Clears the accepted flag first, so that what is read afterwards can only have been set by a
  // receiver of the event.
  other.ignore();
  QCoreApplication::sendEvent(&map, &other);
  EXPECT_FALSE(other.isAccepted());
}

TEST_F(ViewerTest, TheEmptyMapOffersTheSampleAndTheFilesOpenedLast) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("cities.geojson");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(SamplePath()), copy));
  // Put in the list before the window is shown, so the start panel has a recent file to offer.
  AddRecentFile(V().Main().Settings(), copy);
  V().Show(true);
  MainWindow& main = V().Main();
  main.Tick();
  StartPanel& start = main.Start();
  // Looked up by name at each use, so no pointer to a button is kept while files are opened and
  // the panel changes.
  const auto button = [&](const char* name) { return start.findChild<QPushButton*>(name); };
  const struct {
    const char* button;
    QString opens;
  } choices[] = {
      {"Recent1", QFileInfo(copy).absoluteFilePath()},
      {"OpenSample", QFileInfo(QString::fromStdString(SamplePath())).absoluteFilePath()},
  };
  // The order matters: opening the sample puts it at the head of the recent files, and "Recent1"
  // would then no longer stand for the copy.
  for (const auto& c : choices) {
    SCOPED_TRACE(c.button);
    ASSERT_TRUE(start.isVisible());
    ASSERT_NE(button(c.button), nullptr);
    EXPECT_EQ(button(c.button)->toolTip(), c.opens);
    button(c.button)->click();
    QCoreApplication::processEvents();
    main.Tick();
    // Opened and handed to the panel; the map shows it instead.
    viewer::ObjectTree& tree = V().Host().Tree();
    ASSERT_EQ(tree.Children(0).size(), 1u);
    EXPECT_EQ(V().Panel().ListView1.RowCount(), 2000);
    EXPECT_FALSE(start.isVisible());
    EXPECT_EQ(RecentFiles(main.Settings()).front(), c.opens);
    // Emptied again, the map offers them again.
    tree.Remove(tree.Children(0).front());
    // The start panel's visibility is checked after a Tick, both when a layer has come and when
    // the last one has gone.
    main.Tick();
  }
  EXPECT_EQ(button("OpenSample")->text(), "Open the sample (2,000 world cities)");
}

TEST_F(ViewerTest, BrowseStartsInTheLastFolderAndThenEnterOpensTheFileChosen) {
  QTemporaryDir before, chosen;
  const QString file = chosen.filePath("cities.geojson");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(SamplePath()), file));
  QSettings& settings = V().Main().Settings();
  // Takes a file's path and keeps its folder; earlier.shp itself need not exist.
  KeepLastFolder(settings, before.filePath("earlier.shp"));
  OpenDialog dialog(settings);
  QStringList startedIn;
  // Stands in for the file dialog: it notes the folder it was told to start in and returns the
  // chosen file at once.
  dialog.SetFileChooser([&](QWidget*, const QString& folder) {
    startedIn << folder;
    return file;
  });
  dialog.show();
  QPushButton* browse = nullptr;
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == "Browse...") browse = b;
  ASSERT_NE(browse, nullptr);
  // Focus starts on Browse so that the space bar presses it. Were it still there afterwards,
  // Return could press it again and `startedIn` would grow to two.
  browse->setFocus();
  QTest::keyClick(browse, Qt::Key_Space);
  EXPECT_EQ(startedIn, QStringList{before.path()});
  // The folder is kept as soon as a file is chosen, before the dialog is accepted.
  EXPECT_EQ(LastFolder(settings), chosen.path());
  // Enter now opens the file, not the chooser again.
  ASSERT_NE(dialog.focusWidget(), nullptr);
  QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(startedIn.size(), 1);
  EXPECT_EQ(QString::fromStdString(dialog.Path()), file);
}

TEST_F(ViewerTest, TheSaveDialogStartsBesideTheFileOfThePanelsLayer) {
  QTemporaryDir dir;
  const QString file = dir.filePath("cities.geojson");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(SamplePath()), file));
  V().Main().Open(SamplePath(), {}, true);
  const std::vector<ItemId> added = V().Main().Open(file.toStdString(), {}, true);
  // Two layers from different folders are open; the panel gets the one loaded from `dir`, so the
  // sample's folder would be the wrong start.
  V().Main().AssignLayer(added.front());
  QString startedIn;
  // Notes the folder and cancels, which is why the call below returns an empty path.
  OnNextShown<QFileDialog>([&](QFileDialog* box) {
    startedIn = box->directory().absolutePath();
    box->reject();
  });
  EXPECT_EQ(V().Ui().ShowSaveDialog(V().Panel().CommonDialog1), "");
  EXPECT_EQ(startedIn.toStdString(), dir.path().toStdString());
}

}  // namespace
}  // namespace vx::qt::testing
