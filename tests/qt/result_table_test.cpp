// The result table: the Qt model follows the list view model's batched announcements without
// breaking Qt's model contract, and the mouse and keys change the selection the list view keeps.
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <set>

#include "app/qt/result_table_view.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// Collects the warnings Qt's model tester prints.
QStringList* gWarnings = nullptr;
// Qt's message handler is a bare function pointer and carries no state, so this reaches the
// running test's list through gWarnings. A null pointer drops the message. Debug and info messages
// are left out, and warnings and anything graver are kept.
void Collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (gWarnings && type != QtDebugMsg && type != QtInfoMsg) gWarnings->append(text);
}

// Ties a list view, the Qt model over it and Qt's own model checker together. A change to the list
// travels through forward into the model, whose signals the checker then examines. A broken
// contract shows up as text in warnings, not as a failure by itself, so a test has to look there.
class ResultModelTest : public ::testing::Test {
 protected:
  ResultModelTest() {
    App();
    // Set before the handler is installed, so that the first message caught already has a list to
    // go to.
    gWarnings = &warnings;
    previous = qInstallMessageHandler(Collect);
    // The observer goes in before the columns do, so the model hears of the three columns as
    // changes and the checker sees them arrive.
    list.SetObserver(&forward);
    for (const char* h : {"ObjID", "AnnotationID", "name"})
      list.AddColumn(h);
  }
  ~ResultModelTest() override {
    // This body runs before the members are destroyed, so the handler is gone before the list it
    // writes to.
    qInstallMessageHandler(previous);
    gWarnings = nullptr;
  }
  // Every cell the model shows equals the list's.
  void ExpectSameCells() {
    ASSERT_EQ(model.rowCount(), list.RowCount());
    ASSERT_EQ(model.columnCount(), list.ColumnCount());
    // Samples the rows: 1000 rows give a step of 20, so about fifty are compared. Below fifty rows
    // the division yields 0, and the max keeps the loop moving. The model counts rows and columns
    // from 0 and the list from 1, hence the + 1 on both.
    for (int r = 0; r < model.rowCount(); r += std::max(1, model.rowCount() / 50))
      for (int c = 0; c < model.columnCount(); ++c)
        EXPECT_EQ(model.data(model.index(r, c), Qt::DisplayRole).toString().toStdString(),
                  list.Cell(r + 1, c + 1));
  }
  void AddRows(int n) {
    forms::ListView::UpdateBatch batch(list);
    for (int i = 0; i < n; ++i) {
      // Numbering goes on from the rows already there: after a batch of 1000 the next id is
      // "o1001".
      const std::string id = "o" + std::to_string(list.RowCount() + 1);
      // The accented letter takes two bytes in UTF-8, so a wrong conversion between the list's
      // strings and QString would show in the comparison of cells.
      const std::string name = "é" + id;
      const std::string_view cells[] = {id, "", name};
      list.AddRow(cells);
    }
  }

  QStringList warnings;
  QtMessageHandler previous = nullptr;
  // The order of these members matters: the model refers to the list, and forward and tester refer
  // to the model. They are built in this order and destroyed in reverse.
  forms::ListView list{"ListView1", {}};
  ResultTableModel model{list};
  Forward forward{model};
  QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
};

// The steps share one list, each starting from what the last one left: 1001 rows after the two
// additions, 1000 after one removal, 500 after the pass over every other row, 495 after five more
// from the end, then none.
TEST_F(ResultModelTest, FollowsEveryKindOfChangeWithinQtsContract) {
  const struct {
    const char* step;
    std::function<void(forms::ListView&)> change;
  } steps[] = {
      {"a batch of rows", [this](forms::ListView&) { AddRows(1000); }},
      {"one row", [this](forms::ListView&) { AddRows(1); }},
      {"selection in a batch",
       [](forms::ListView& l) {
         forms::ListView::UpdateBatch batch(l);
         for (int r = 1; r <= l.RowCount(); r += 3)
           l.SetSelected(r, true);
       }},
      {"one selection", [](forms::ListView& l) { l.SetSelected(2, true); }},
      {"a sub-item", [](forms::ListView& l) { l.SetSubItem(5, 2, "changed"); }},
      {"one removal", [](forms::ListView& l) { l.RemoveRow(10); }},
      {"removals in one pass",
       [](forms::ListView& l) {
         std::vector<bool> remove(static_cast<std::size_t>(l.RowCount()));
         // One flag per row, counted from 0. With 1000 rows left at this step, 500 flags are set.
         for (std::size_t i = 0; i < remove.size(); i += 2)
           remove[i] = true;
         l.RemoveRows(remove);
       }},
      {"removals from the end in a batch",
       [](forms::ListView& l) {
         forms::ListView::UpdateBatch batch(l);
         // RowCount is read again on each turn, so it has to fall while the batch is still open
         // for the last row to be the one removed.
         for (int i = 0; i < 5; ++i)
           l.RemoveRow(l.RowCount());
       }},
      {"a column", [](forms::ListView& l) { l.AddColumn("population"); }},
      {"the first column gone", [](forms::ListView& l) { l.RemoveColumn(1); }},
      {"everything cleared", [](forms::ListView& l) { l.ClearRows(); }},
  };
  for (const auto& s : steps) {
    s.change(list);
    ExpectSameCells();
    EXPECT_TRUE(warnings.isEmpty()) << s.step << ": " << warnings.join("; ").toStdString();
    // Emptied after each step, so a warning is reported only under the step that caused it.
    warnings.clear();
  }
}

TEST_F(ResultModelTest, SelectionShowsAsHighlightAndKeepsTheViewWhereItWas) {
  AddRows(2000);
  QTableView view;
  view.setModel(&model);
  view.resize(300, 200);
  view.show();
  view.scrollTo(model.index(1500, 0), QAbstractItemView::PositionAtTop);
  view.setCurrentIndex(model.index(1500, 2));
  // Read after setCurrentIndex, which may scroll the view itself.
  const int scroll = view.verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  // The spies start after the rows are in, so the signals of adding them are not counted.
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  model.SetHighlight(Qt::darkBlue, Qt::white);
  {
    forms::ListView::UpdateBatch batch(list);
    // List rows 1, 3, 5 and so on are model rows 0, 2, 4, which is why row 0 is expected
    // highlighted below and row 1 not.
    for (int r = 1; r <= 2000; r += 2)
      list.SetSelected(r, true);
  }
  // A reset would make the view drop its current index, so selection has to arrive as changed
  // data.
  EXPECT_EQ(resets.count(), 0);
  EXPECT_GE(changes.count(), 1);
  EXPECT_EQ(view.verticalScrollBar()->value(), scroll);
  EXPECT_EQ(view.currentIndex().row(), 1500);
  EXPECT_EQ(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(),
            QColor(Qt::darkBlue));
  EXPECT_FALSE(model.data(model.index(1, 2), Qt::BackgroundRole).isValid());
  EXPECT_EQ(model.data(model.index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
}

// The panel's table, driven with the mouse and the keys.
TEST_F(ViewerTest, MouseAndKeysSelectRowsInTheListViewModel) {
  LoadSample();
  PanelAlone();
  ResultTableView& table = V().PanelView().Table();
  ResultTableModel& model = table.Model();
  QSignalSpy clicks(&table, &ResultTableView::clickedRows);
  // Worked out anew at each call, so it holds even if the table has scrolled between steps.
  auto at = [&](int row) { return table.visualRect(model.index(row, 2)).center(); };
  auto selected = [&] {
    std::set<int> rows;
    for (std::int64_t r = 1; r <= V().Panel().ListView1.RowCount(); ++r)
      if (V().Panel().ListView1.Selected(r)) rows.insert(static_cast<int>(r - 1));
    return rows;
  };
  // Each step acts on the selection and the anchor left by the one before; rows count from 0 and
  // clicks is the running total. The ctrl+click on 4 sets the anchor, so the shift+click on 6
  // gives 4 to 6 and drops 2.
  const struct {
    const char* what;
    std::function<void()> act;
    std::set<int> rows;
    int clicks;
  } steps[] = {
      {"click", [&] { QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at(2)); }, {2}, 1},
      {"ctrl+click",
       [&] { QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, at(4)); },
       {2, 4},
       2},
      {"shift+click from the last click",
       [&] { QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(6)); },
       {4, 5, 6},
       3},
      {"ctrl+click again unselects",
       [&] { QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, at(5)); },
       {4, 6},
       4},
      {"drag",
       [&] {
         // Press, move and release together raise the total by one, from 4 to 5. The key steps
         // after it leave the total at 5.
         QTest::mousePress(table.viewport(), Qt::LeftButton, {}, at(1));
         QTest::mouseMove(table.viewport(), at(3));
         QTest::mouseRelease(table.viewport(), Qt::LeftButton, {}, at(3));
       },
       {1, 2, 3},
       5},
      {"down", [&] { QTest::keyClick(&table, Qt::Key_Down); }, {4}, 5},
      {"shift+down twice",
       [&] {
         QTest::keyClick(&table, Qt::Key_Down, Qt::ShiftModifier);
         QTest::keyClick(&table, Qt::Key_Down, Qt::ShiftModifier);
       },
       {4, 5, 6},
       5},
  };
  auto* count = Widget<QLabel>("FoundObjects");
  int clicked = 0;
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(selected(), s.rows) << s.what;
    EXPECT_EQ(clicks.count(), s.clicks) << s.what;
    // A selection made with the mouse runs the table's click handler, which counts it.
    if (s.clicks > clicked) {
      // The caption set by this handler ends in a space, unlike the one a query sets.
      EXPECT_EQ(count->text().toStdString(), std::to_string(s.rows.size()) + " Objects selected ")
          << s.what;
    }
    clicked = s.clicks;
    // What the table shows is the model's selection.
    for (int row : s.rows)
      EXPECT_TRUE(model.data(model.index(row, 2), Qt::BackgroundRole).isValid()) << s.what;
  }
}

// The column `name` of the panel's table (from 0).
int ColumnNamed(const forms::ListView& list, std::string_view name) {
  // The list numbers its columns from 1 and the model from 0: a match at list column 4 returns 3.
  // No match returns -1.
  for (int c = 1; c <= list.ColumnCount(); ++c)
    if (list.ColumnText(c) == name) return c - 1;
  return -1;
}

TEST_F(ViewerTest, AHeaderClickSortsTheRowsShownAndLeavesTheListsOrder) {
  LoadSample();
  PanelAlone();
  ResultTableView& table = V().PanelView().Table();
  ResultTableModel& model = table.Model();
  const forms::ListView& list = V().Panel().ListView1;
  std::vector<std::string> listOrder;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    listOrder.emplace_back(list.RowText(r));
  const auto shown = [&](int column, int row) {
    return model.data(model.index(row, column), Qt::DisplayRole).toString();
  };
  const auto click = [&](int column) {
    QHeaderView* header = table.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, 5));
  };
  const int population = ColumnNamed(list, "population");
  const int name = ColumnNamed(list, "name");
  const int x = ColumnNamed(list, "X");
  ASSERT_GE(population, 0);
  // With fixed widths, a press five pixels from a section's edge cannot start a resize in place of
  // a sort.
  table.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table.scrollTo(model.index(0, population));
  const struct {
    int column;
    bool numeric;
    bool ascending;
  } clicks[] = {
      {population, true, true}, {population, true, false}, {name, false, true}, {x, true, true}};
  // A first click on a header sorts ascending, a second on the same one descending, and moving to
  // another header starts at ascending again.
  for (const auto& c : clicks) {
    // The click is aimed in viewport coordinates, so the column has to be scrolled into view
    // first.
    table.scrollTo(model.index(0, c.column));
    click(c.column);
    ASSERT_EQ(model.Order().Column(), c.column + 1);
    EXPECT_EQ(model.Order().Ascending(), c.ascending);
    for (int r = 1; r < model.rowCount(); ++r) {
      const QString a = shown(c.column, r - 1), b = shown(c.column, r);
      if (c.numeric) {
        // As numbers, not as texts ("9" before "10").
        EXPECT_TRUE(c.ascending ? a.toDouble() <= b.toDouble() : a.toDouble() >= b.toDouble()) << r;
      } else if (!b.isEmpty()) {
        // A row with an empty cell is not compared with the one above it, so empty names may
        // follow filled ones.
        EXPECT_LE(QString::compare(a, b, Qt::CaseInsensitive), 0) << r;
      }
    }
    // The list keeps its order: the one the actions walk.
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      ASSERT_EQ(list.RowText(r), listOrder[static_cast<std::size_t>(r - 1)]);
  }
  // A click on a row shown selects that row of the list.
  const QPoint at = table.visualRect(model.index(0, x)).center();
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
  // The table is still sorted by X here, so the row shown first need not be the list's row 1;
  // ListRow gives the list's number for it.
  const std::int64_t chosen = model.ListRow(0);
  EXPECT_TRUE(list.Selected(chosen));
  EXPECT_EQ(V().Panel().SelectedCount, 1);
  // The third click on the same header: the list's order again.
  click(x);
  // The loop above already clicked this header once, so this is the third click.
  click(x);
  EXPECT_FALSE(model.Order().Sorted());
  EXPECT_EQ(shown(0, 0).toStdString(), std::string(list.Cell(1, 1)));
}

TEST_F(ViewerTest, NumbersAlignRightAndCopyPutsTheSelectedRowsOnTheClipboard) {
  LoadSample();
  PanelAlone();
  ResultTableView& table = V().PanelView().Table();
  ResultTableModel& model = table.Model();
  const forms::ListView& list = V().Panel().ListView1;
  for (const auto& [column, right] :
       {std::pair{"X", true}, {"population", true}, {"name", false}, {"cityId", false}}) {
    const int c = ColumnNamed(list, column);
    ASSERT_GE(c, 0) << column;
    const int align = model.data(model.index(0, c), Qt::TextAlignmentRole).toInt();
    EXPECT_EQ((align & Qt::AlignRight) != 0, right) << column;
  }
  // Two rows selected, the table sorted by name: copied in the order shown, under the header.
  V().Panel().Query.SetText("[name] #EQUALS# 'Tokyo' OR [name] #EQUALS# 'Delhi'");
  QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
  // The sort puts Delhi ahead of Tokyo, the reverse of the order in which the query names them.
  table.Model().SortBy(ColumnNamed(list, "name"), Qt::AscendingOrder);
  table.setFocus();
  QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
  // Skipping empty parts discards the piece after the last line break, leaving the header and two
  // rows.
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("X\tY\tcityId\tname\t")) << lines[0].toStdString();
  EXPECT_FALSE(lines[0].contains("ObjID"));  // hidden columns are not copied
  EXPECT_TRUE(lines[1].contains("\tDelhi\t"));
  EXPECT_TRUE(lines[2].contains("\tTokyo\t"));
  // Equal tab counts mean equal numbers of cells, so an empty cell still keeps its place.
  EXPECT_EQ(lines[1].count('\t'), lines[0].count('\t'));
}

TEST_F(ResultModelTest, CopiedCellsWithTabsBreaksOrQuotesAreQuoted) {
  const std::string_view cells[] = {"a", "", "tab\there"};
  const std::string_view more[] = {"b", "", "say \"hi\"\nbye"};
  list.AddRow(cells);
  list.AddRow(more);
  list.SetSelected(1, true);
  list.SetSelected(2, true);
  // A view of its own over the list (the fixture's model hears the list's changes).
  ResultTableView view(list);
  std::int64_t rows = 0;
  const QString text = view.SelectedRowsText(&rows);
  EXPECT_EQ(rows, 2);
  // The empty second cell leaves two tabs in a row, and a quote inside a quoted cell is doubled.
  // ObjID is copied here because nothing has hidden it in this view.
  EXPECT_EQ(text, "ObjID\tAnnotationID\tname\na\t\t\"tab\there\"\nb\t\t\"say \"\"hi\"\"\nbye\"\n");
}

}  // namespace
}  // namespace vx::qt::testing
