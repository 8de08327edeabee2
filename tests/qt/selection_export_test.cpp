// File > Export Selection As...: the save dialog starts beside the layer's file and offers the
// four formats; the filter chosen decides the format and the extension; the file holds the
// selected features in the rows' order with typed fields; the status bar tells how many went
// where, and a failure is shown with its reason.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "app/qt/selection_export.h"
#include "qt_fixture.h"
#include "tests/viewer/shapefile_read.h"

namespace vx::qt::testing {
namespace {

// The File menu's action whose text starts with `text`.
QAction* FileAction(MainWindow& main, const QString& text) {
  for (QAction* menu : main.menuBar()->actions())
    if (menu->menu() && menu->text().remove('&') == "File")
      for (QAction* a : menu->menu()->actions())
        if (a->text().remove('&').startsWith(text)) return a;
  return nullptr;
}

class SelectionExportTest : public ViewerTest {
 protected:
  // Loads a copy of the sample from a folder of its own and selects its 46 largest cities.
  void SetUp() override {
    source = dir.filePath("cities.geojson");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(SamplePath()), source));
    const std::vector<ItemId> added = V().Main().Open(source.toStdString(), {}, true);
    V().Main().AssignLayer(added.front());
    V().Panel().Query.SetText("[population] >= 5000000");
    V().PanelView().Run([&] { V().Panel().NewSearch_Click(); });
  }
  // Chooses File > Export Selection As..., answering its dialog with `filter` and `name`
  // (typed without extension); returns the folder the dialog started in.
  QString ExportAs(const QString& filter, const QString& name) {
    QString startedIn;
    OnNextShown<QFileDialog>([&](QFileDialog* box) {
      startedIn = box->directory().absolutePath();
      box->selectNameFilter(filter);
      emit box->filterSelected(filter);
      box->findChild<QLineEdit*>("fileNameEdit")->setText(name);
      static_cast<QDialog*>(box)->accept();
    });
    QAction* action = FileAction(V().Main(), "Export Selection As");
    EXPECT_NE(action, nullptr);
    if (action) action->trigger();
    return startedIn;
  }
  // The names of the selected rows, in the rows' order.
  std::vector<std::optional<std::string>> SelectedNames() {
    std::vector<std::optional<std::string>> names;
    const forms::ListView& list = V().Panel().ListView1;
    int column = 0;
    for (int c = 1; c <= list.ColumnCount(); ++c)
      if (list.ColumnText(c) == "name") column = c;
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      if (list.Selected(r)) names.emplace_back(std::string(list.CellAt(r, column)));
    return names;
  }

  QTemporaryDir dir;
  QString source;
};

TEST_F(SelectionExportTest, TheFilterChosenDecidesTheFormatAndTheFileHoldsTheSelection) {
  for (const viewer::ExportFormatInfo& f : viewer::kExportFormats) {
    const QString filter = ExportFilter(f.format);
    SCOPED_TRACE(filter.toStdString());
    const QString name = QStringLiteral("big-") + QString::number(static_cast<int>(f.format));
    EXPECT_EQ(ExportAs(filter, name), dir.path());
    const QString path =
        dir.filePath(name + "." + QString::fromLatin1(f.extension.data(), f.extension.size()));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(V().Main().statusBar()->currentMessage(),
              QStringLiteral("Exported 46 features to %1").arg(path));
    constexpr const char* kCsv[] = {"X_POSSIBLE_NAMES=X", "Y_POSSIBLE_NAMES=Y",
                                    "KEEP_GEOM_COLUMNS=NO", nullptr};
    const vx::testing::ShapefileContents c =
        vx::testing::ReadVectorFile(path.toStdString(), std::string(f.driver).c_str(),
                                    f.format == viewer::ExportFormat::Csv ? kCsv : nullptr);
    ASSERT_EQ(c.rows.size(), 46u);
    const auto population = std::find(c.fieldNames.begin(), c.fieldNames.end(), "population");
    ASSERT_NE(population, c.fieldNames.end());
    EXPECT_EQ(c.fieldTypes[static_cast<std::size_t>(population - c.fieldNames.begin())],
              OFTInteger);
    EXPECT_NE(c.rows[0].geometry, nullptr);
    // In the rows' order (a FlatGeobuf file's spatial index has an order of its own).
    EXPECT_TRUE(f.format == viewer::ExportFormat::FlatGeobuf ||
                c.Column("name") == SelectedNames());
  }
}

TEST_F(SelectionExportTest, AFailureIsShownWithItsReasonAndNoSelectionIsSaidSo) {
  // The folder goes while the dialog is open.
  QTemporaryDir gone;
  const QString folder = gone.path();
  QString shown;
  OnNextShown<QFileDialog>([&](QFileDialog* box) {
    box->setDirectory(folder);
    box->findChild<QLineEdit*>("fileNameEdit")->setText(folder + "/out.gpkg");
    gone.remove();
    OnNextShown<QMessageBox>([&](QMessageBox* message) {
      shown = message->text();
      message->button(QMessageBox::Ok)->click();
    });
    static_cast<QDialog*>(box)->accept();
  });
  FileAction(V().Main(), "Export Selection As")->trigger();
  EXPECT_EQ(shown, QStringLiteral("Cannot write '%1/out.gpkg': no such folder").arg(folder));
  EXPECT_FALSE(V().Main().statusBar()->currentMessage().startsWith("Exported"));
  // Nothing selected: nothing asked.
  V().PanelView().Run([&] { V().Panel().ClearAll_Click(); });
  OnNextShown<QMessageBox>([&](QMessageBox* message) {
    shown = message->text();
    message->button(QMessageBox::Ok)->click();
  });
  FileAction(V().Main(), "Export Selection As")->trigger();
  EXPECT_EQ(shown, "Select rows in the search panel first.");
}

}  // namespace
}  // namespace vx::qt::testing
