// What the viewer tells the user: the status bar's selection count, scale and cursor
// coordinates, an export's outcome from the plug-in, and long messages in a box that stays
// readable.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "app/qt/map_view.h"
#include "app/qt/qt_ui.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// Looks the label up by its object name. A missing one yields "(none)", so the comparison fails
// with a readable text instead of going through a null pointer.
QString Field(MainWindow& main, const char* name) {
  auto* label = main.statusBar()->findChild<QLabel*>(name);
  return label ? label->text() : QStringLiteral("(none)");
}

TEST_F(ViewerTest, TheStatusBarShowsTheSelectionTheScaleAndTheCursor) {
  LoadSample();
  V().Show(true);
  QCoreApplication::processEvents();
  MainWindow& main = V().Main();
  EXPECT_EQ(Field(main, "SelectionStatus"), "0 of 2,000 selected");
  V().Panel().Query.SetText("[population] >= 5000000");
  QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
  EXPECT_EQ(Field(main, "SelectionStatus"), "46 of 2,000 selected");
  // The scale: a longitude/latitude map at its fitted zoom, then four times closer.
  main.Tick();
  // Turns the label back into a number: "Scale 1:12,500,000" loses its first 8 characters and its
  // commas and gives 12500000. A text that is no number gives 0, which fails the check of `far`
  // below.
  const auto denominator = [&] {
    QString text = Field(main, "ScaleStatus");
    EXPECT_TRUE(text.startsWith("Scale 1:")) << text.toStdString();
    return text.mid(8).remove(',').toDouble();
  };
  const double far = denominator();
  EXPECT_GT(far, 1e6);
  const viewer::Camera& camera = V().Host().Window().GetCamera();
  // A factor of 0.25 brings the denominator down to a quarter; with the tolerance, ratios from
  // 0.20 to 0.30 pass.
  V().Host().Window().ZoomAt(camera.width / 2.0, camera.height / 2.0, 0.25);
  main.Tick();
  EXPECT_NEAR(denominator() / far, 0.25, 0.05);
  // The cursor's map coordinates.
  MapView& map = main.Map();
  const QPoint at(map.width() / 2, map.height() / 2);
  QTest::mouseMove(&map, at);
  // The expected values come from the window's own conversion, so this checks that the label
  // follows the cursor with five decimals, not the conversion itself.
  const viewer::MapPoint p = V().Host().Window().PixelToMap(at.x(), at.y());
  EXPECT_EQ(Field(main, "PositionStatus"),
            QStringLiteral("%1, %2").arg(p.x, 0, 'f', 5).arg(p.y, 0, 'f', 5));
}

TEST_F(ViewerTest, AnExportTellsHowManyFeaturesWentToWhichFile) {
  LoadSample();
  V().Show(true);
  QTemporaryDir dir;
  const std::string path = dir.filePath("big.shp").toStdString();
  // No user answers here: the answer and the path to save to are set in advance, and the export
  // below writes to that path.
  V().Ui().SetInteractive(false, kAnswerYes, path);
  V().Panel().Query.SetText("[population] >= 10000000");
  V().PanelView().Run([&] { V().Panel().NewSearch_Click(); });
  const std::int64_t selected = V().Panel().SelectedCount;
  ASSERT_GT(selected, 1);
  V().PanelView().Run([&] { V().Panel().PerformMenuEntry_Click(4); });
  EXPECT_EQ(
      V().Main().statusBar()->currentMessage(),
      QStringLiteral("Exported %1 features to %2").arg(selected).arg(dir.filePath("big.shp")));
  // A failed export says nothing of the kind.
  V().Main().statusBar()->clearMessage();
  // This folder does not exist, so the file cannot be created. Without the cleared message, the
  // success of the export above could still be read here.
  V().Ui().SetInteractive(false, kAnswerYes, "/no/such/folder/x.shp");
  V().PanelView().Run([&] { V().Panel().PerformMenuEntry_Click(4); });
  EXPECT_FALSE(V().Main().statusBar()->currentMessage().startsWith("Exported"));
}

TEST_F(ViewerTest, AStagingFolderLeftBesideAShapefileIsToldByTheExportAndTheLoad) {
  LoadSample();
  V().Show(true);
  QTemporaryDir dir;
  // A staging folder others may enter, which no export of ours leaves.
  const QString staging = dir.filePath(".vx-export-PLANTD");
  ASSERT_TRUE(QDir().mkdir(staging));
  const QString told =
      QStringLiteral("an unfinished export that cannot be trusted is left in '%1'").arg(staging);
  const QString path = dir.filePath("big.shp");
  V().Ui().SetInteractive(false, kAnswerYes, path.toStdString());
  V().Panel().Query.SetText("[population] >= 10000000");
  V().PanelView().Run([&] { V().Panel().NewSearch_Click(); });
  const std::int64_t selected = V().Panel().SelectedCount;
  V().PanelView().Run([&] { V().Panel().PerformMenuEntry_Click(4); });
  EXPECT_EQ(V().Main().statusBar()->currentMessage(),
            QStringLiteral("Exported %1 features to %2; %3").arg(selected).arg(path).arg(told));
  // Loads the file just exported from the same folder, so the notice has to come again, now after
  // "Opened".
  V().Main().Open(path.toStdString(), {}, true);
  EXPECT_EQ(V().Main().statusBar()->currentMessage(),
            QStringLiteral("Opened %1; %2").arg(path).arg(told));
  // The folder is only reported: neither the export nor the load may remove it.
  EXPECT_TRUE(QDir(staging).exists());
}

TEST_F(ViewerTest, ALongMessageShowsItsFirstLineWithTheWholeTextSelectableInTheDetails) {
  V().Show(true);
  // 10,010 characters on one line. The 9,999 letters in a row offer no space to wrap at, so a box
  // showing them all would grow far beyond the width checked below.
  const std::string working = "22315474 > " + std::string(9999, 't');
  QString text, details;
  int width = 0;
  bool selectable = false;
  // Registered before the call that shows the box; the handler copies what the checks need while
  // the box exists, then presses Ok to close it.
  OnNextShown<QMessageBox>([&](QMessageBox* box) {
    text = box->text();
    details = box->detailedText();
    width = box->width();
    // Without a text edit for the details, `selectable` stays false and the test fails.
    if (const auto* edit = box->findChild<QTextEdit*>())
      selectable = edit->isReadOnly() && (edit->textInteractionFlags() & Qt::TextSelectableByMouse);
    box->button(QMessageBox::Ok)->click();
  });
  V().Ui().MessageBox(working, kMsgOkOnly, {});
  EXPECT_LE(text.size(), kSummaryCharacters + 1);
  EXPECT_TRUE(text.startsWith("22315474 > ttt"));
  EXPECT_EQ(details.toStdString(), working);
  EXPECT_TRUE(selectable);
  EXPECT_LT(width, 900);
}

}  // namespace
}  // namespace vx::qt::testing
