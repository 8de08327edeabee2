// Field Values and Statistics: the values of a column with their counts in their order, the
// figures and bins of its numbers, a picked value typed into the query box as the query
// language reads it back, and both docks following the field list, a query and an action.
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include "app/qt/field_docks.h"
#include "app/qt/field_statistics.h"
#include "app/qt/field_values.h"
#include "app/qt/field_values_view.h"
#include "app/qt/histogram_view.h"
#include "app/qt/map_scene.h"
#include "app/qt/statistics_view.h"
#include "app/qt/value_piece.h"
#include "platform/text.h"
#include "qt_fixture.h"
#include "viewer/tree/attribute_text.h"

namespace vx::qt {
// How a test failure shows a value.
void PrintTo(const FieldValue& v, std::ostream* out) {
  *out << '"' << v.text << "\" " << v.rows << '/' << v.selected;
}
}  // namespace vx::qt

namespace vx::qt::testing {
namespace {

// A result table of the panel's shape: ObjID, AnnotationID, X, Y and one column `name` with
// `cells`, rows `selected` (from 1) selected.
struct Table {
  Table(const std::vector<std::string>& cells, std::initializer_list<int> selected) {
    for (const char* h : {"ObjID", "AnnotationID", "X", "Y", "name"})
      list.AddColumn(h);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string id = "o" + std::to_string(i + 1);
      const std::string_view row[] = {id, "", "0", "0", cells[i]};
      list.AddRow(row);
    }
    Select(selected);
  }
  void Select(std::initializer_list<int> rows) {
    for (std::int64_t r = 1; r <= list.RowCount(); ++r)
      list.SetSelected(r, std::find(rows.begin(), rows.end(), r) != rows.end());
  }
  forms::ListView list{"ListView1", {}};
};

TEST(FieldValueCounts, MostFrequentFirstEqualCountsInTheOrderOfTheirValues) {
  using Values = std::vector<FieldValue>;
  const struct {
    const char* what;
    std::vector<std::string> cells;
    bool numeric;
    std::size_t most;
    Values kept;
  } cases[] = {
      {"texts: ties by their letters whatever the case, then by bytes; empty cells are a value",
       {"b", "a", "B", "", "a", "c", "b", ""},
       false,
       kMostValues,
       {{"", 2, 0}, {"a", 2, 1}, {"b", 2, 1}, {"B", 1, 0}, {"c", 1, 0}}},
      {"numbers as numbers, then other texts",
       {"10", "9.0", "", "10", "9", "x", "-1"},
       true,
       kMostValues,
       {{"10", 2, 1}, {"-1", 1, 0}, {"9", 1, 0}, {"9.0", 1, 1}, {"", 1, 0}, {"x", 1, 0}}},
      {"the same numbers as texts",
       {"10", "9.0", "", "10", "9", "x", "-1"},
       false,
       kMostValues,
       {{"10", 2, 1}, {"", 1, 0}, {"-1", 1, 0}, {"9", 1, 0}, {"9.0", 1, 1}, {"x", 1, 0}}},
      {"only the most frequent kept",
       {"p", "q", "q", "r", "r", "r", "s"},
       false,
       2,
       {{"r", 3, 0}, {"q", 2, 1}}},
  };
  for (const auto& c : cases) {
    Table table(c.cells, {1, 2});
    FieldValueCounts counts;
    counts.Count(table.list, 5, c.numeric, c.most);
    EXPECT_EQ(counts.Kept(), c.kept) << c.what;
    EXPECT_EQ(counts.Rows(), static_cast<std::int64_t>(c.cells.size())) << c.what;
    EXPECT_TRUE(counts.Current(table.list, 5)) << c.what;
  }
  // The selection counted again alone; a changed row asks for a count of everything.
  Table table({"a", "b", "a"}, {});
  FieldValueCounts counts;
  counts.Count(table.list, 5, false);
  table.Select({1, 3});
  ASSERT_TRUE(counts.CountSelected(table.list));
  EXPECT_EQ(counts.Kept(), (Values{{"a", 2, 2}, {"b", 1, 0}}));
  table.list.SetSubItem(2, 4, "a");
  EXPECT_FALSE(counts.Current(table.list, 5));
  EXPECT_FALSE(counts.CountSelected(table.list));
}

TEST(FieldStatistics, FiguresOfTheSelectionAndTheLayerWithCellsWithoutANumberApart) {
  // Rows 1 to 7; 2 and 5 hold no number.
  Table table({"3", "", "1.50", "4", "n/a", "2", "1.5"}, {1, 3, 5, 6});
  FieldStatistics statistics;
  statistics.Compute(table.list, 5);
  const forms::ListView& list = table.list;
  const auto text = [&](const NumberSummary& s, double v, std::int64_t row) {
    return statistics.Text(list, s, v, row);
  };
  const NumberSummary& layer = statistics.Layer();
  EXPECT_EQ(layer.count, 5);
  EXPECT_EQ(layer.empty, 2);
  // A least or middle number that is a cell's is written as the table shows it.
  EXPECT_EQ(text(layer, layer.min, layer.minRow), "1.50");
  EXPECT_EQ(text(layer, layer.max, layer.maxRow), "4");
  EXPECT_EQ(text(layer, layer.sum, 0), "12");
  EXPECT_EQ(text(layer, layer.mean, 0), "2.4");
  EXPECT_EQ(text(layer, layer.median, layer.medianRow), "2");
  const NumberSummary& selection = statistics.Selection();
  EXPECT_EQ(selection.count, 3);
  EXPECT_EQ(selection.empty, 1);
  EXPECT_EQ(text(selection, selection.min, selection.minRow), "1.50");
  EXPECT_EQ(text(selection, selection.max, selection.maxRow), "3");
  EXPECT_EQ(text(selection, selection.median, selection.medianRow), "2");
  EXPECT_EQ(text(selection, selection.mean, 0), "2.16666666666667");
  // An even count: the median between the middle two is written as the panel converts numbers.
  table.Select({1, 6});
  statistics.Compute(list, 5);
  EXPECT_EQ(statistics.Selection().medianRow, 0);
  EXPECT_EQ(text(statistics.Selection(), statistics.Selection().median, 0), "2.5");
  // Nothing selected: no figures at all.
  table.Select({});
  statistics.Compute(list, 5);
  EXPECT_EQ(statistics.Selection().count, 0);
  EXPECT_EQ(text(statistics.Selection(), 0, 0), "");
  // A column of many numbers keeps the digits of its sum.
  std::vector<std::string> many(10001, "0.1");
  many[0] = "1e16";
  Table big(many, {});
  statistics.Compute(big.list, 5);
  EXPECT_EQ(statistics.Layer().sum, 1e16 + 1000);
}

TEST(FieldStatistics, HistogramBinsShareTheLayersRange) {
  EXPECT_EQ(BinsFor(1), 1);
  EXPECT_EQ(BinsFor(4), 3);
  EXPECT_EQ(BinsFor(2000), 12);
  EXPECT_EQ(BinsFor(1'000'000'000'000), kMostBins);
  using Bins = std::vector<std::int64_t>;
  const struct {
    const char* what;
    std::vector<std::string> cells;
    double low, high;
    Bins rows, selected;
  } cases[] = {
      // Four numbers: 3 bins of width 1 from 1 to 4; the greatest is in the last one.
      {"equal widths", {"1", "2.5", "", "4", "1.99"}, 1, 4, {2, 1, 1}, {1, 1, 0}},
      {"one value", {"7", "7", "7"}, 7, 7, {3}, {2}},
      {"infinities at the ends",
       {"-inf", "0", "10", "inf", "5"},
       0,
       10,
       {2, 0, 1, 2},
       {2, 0, 0, 0}},
      {"the widest range", {"-1.7e308", "1.7e308", "0"}, -1.7e308, 1.7e308, {1, 1, 1}, {1, 0, 1}},
      {"no numbers", {"", "x"}, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    Table table(c.cells, {1, 2});
    FieldStatistics statistics;
    statistics.Compute(table.list, 5);
    const Histogram& h = statistics.Bins();
    EXPECT_EQ(h.low, c.low) << c.what;
    EXPECT_EQ(h.high, c.high) << c.what;
    EXPECT_EQ(h.rows, c.rows) << c.what;
    EXPECT_EQ(h.selected, c.selected) << c.what;
  }
}

// A layer of features whose `name` (text) and `pop` (whole numbers) are given, handed to the
// panel.
ItemId AddLayer(Viewer& v, const std::vector<std::pair<std::string, std::string>>& rows) {
  viewer::ObjectTree& tree = v.Host().Tree();
  const ItemId layer = tree.AddGroup(0, "Places");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string id = "p" + std::to_string(i + 1);
    std::string text = "<FieldsData><name t=\"0,40\">";
    viewer::AppendXmlEscaped(text, rows[i].first);
    text += "</name><pop t=\"1,10\">" + rows[i].second + "</pop></FieldsData>";
    tree.AddFeature(layer, id, viewer::FeatureData{id, double(i), 0, 0, text});
  }
  v.Main().AssignLayer(layer);
  return layer;
}

// The list rows (from 1) selected.
std::vector<std::int64_t> SelectedRows(const forms::ListView& list) {
  std::vector<std::int64_t> rows;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    if (list.Selected(r)) rows.push_back(r);
  return rows;
}

TEST(ValueInQuery, ANumberFieldsValueMustBeANumber) {
  const std::vector<std::string> headers = {"ObjID", "AnnotationID", "X", "Y", "pop"};
  const QueryColumns columns(headers, {});
  const struct {
    const char* value;
    bool typed;
  } cases[] = {{"-5", true},   {"1.5E+20", true}, {" 7 ", true}, {"", false},
               {"n/a", false}, {"inf", false},    {"1,5", false}};
  for (const auto& c : cases) {
    const auto piece = ValueInQuery(c.value, viewer::kIntegerCode, columns);
    EXPECT_EQ(std::holds_alternative<std::string>(piece), c.typed) << c.value;
    if (c.typed) {
      EXPECT_EQ(std::get<std::string>(piece), c.value);
    }
  }
}

TEST_F(ViewerTest, APickedValueIsTypedAtTheCaretAsTheQueryLanguageReadsItBack) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Paris", "10"},      {"say \"hi\"", "20"}, {"N'Djamena", "30"},
      {"", "40"},           {"Apt [3]", "-5"},    {"see [pop]", "50"},
      {"two\nlines", "70"}, {"Paris", "10"},      {"PARIS", "60"},
  };
  AddLayer(V(), rows);
  V().Show(true);
  V().Ui().SetInteractive(false, kAnswerYes);
  VXSearch& panel = V().Panel();
  FieldValuesView& values = V().Main().Fields().Values();
  auto* fieldList = Widget<QListWidget>("SearchAttribute");
  const struct {
    int entry;           // the field: 1 name, 2 pop
    const char* value;   // the value picked
    const char* before;  // the query, the caret at its "|"
    const char* after;   // the query then; nullptr: refused
  } cases[] = {
      {1, "Paris", "[name] #EQUALS# |", "[name] #EQUALS# 'Paris'"},
      {1, "PARIS", "[name] #EQUALS#| OR [pop] < -100", "[name] #EQUALS# 'PARIS' OR [pop] < -100"},
      {1, "say \"hi\"", "[name] #EQUALS#|", "[name] #EQUALS# 'say \"hi\"'"},
      {1, "", "[name] #EQUALS#|", "[name] #EQUALS# ''"},
      {1, "Apt [3]", "[name] #EQUALS#|", "[name] #EQUALS# 'Apt [3]'"},
      {2, "-5", "[pop] =|", "[pop] = -5"},
      {2, "10", "|", "10"},
      {1, "N'Djamena", "[name] #EQUALS#|", nullptr},
      {1, "see [pop]", "[name] #EQUALS#|", nullptr},
      {1, "two\nlines", "[name] #EQUALS#|", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    fieldList->setCurrentRow(c.entry);
    QCoreApplication::processEvents();
    ASSERT_EQ(values.Entry(), c.entry);
    int row = -1;
    for (std::size_t i = 0; i < values.Counts().Kept().size(); ++i)
      if (values.Counts().Kept()[i].text == c.value) row = static_cast<int>(i);
    ASSERT_GE(row, 0);
    const std::string before = c.before;
    const std::size_t caret = before.find('|');
    panel.Query.SetText(before.substr(0, caret) + before.substr(caret + 1));
    panel.Query.SetSelStart(caret);
    // A double click on the value: a click, then the second press.
    QTreeView& list = values.List();
    list.scrollTo(list.model()->index(row, 0));
    const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    if (!c.after) {
      EXPECT_EQ(panel.Query.Text(), before.substr(0, caret) + before.substr(caret + 1));
      EXPECT_FALSE(values.Note().isHidden());
      continue;
    }
    EXPECT_EQ(panel.Query.Text(), c.after);
    EXPECT_TRUE(values.Note().isHidden());
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(V().PanelView().WidgetOf("Query")),
              QApplication::focusWidget());
    // The query selects the rows holding the value (texts whatever their case), no others.
    if (c.before[0] != '[') continue;
    V().PanelView().Run([&] { panel.NewSearch_Click(); });
    std::vector<std::int64_t> holding;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string& cell = c.entry == 1 ? rows[i].first : rows[i].second;
      if (c.entry == 1 ? EqualsIgnoringAsciiCase(cell, c.value) : cell == c.value)
        holding.push_back(static_cast<std::int64_t>(i) + 1);
    }
    EXPECT_EQ(SelectedRows(panel.ListView1), holding);
  }
}

TEST_F(ViewerTest, FieldValuesAndStatisticsFollowTheFieldListAQueryAndAnAction) {
  LoadSample();
  V().Show(true);
  VXSearch& panel = V().Panel();
  FieldDocks& docks = V().Main().Fields();
  FieldValuesView& values = docks.Values();
  StatisticsView& statistics = docks.Statistics();
  // A click on "country" in the field list: the panel's own handler shows the text operators,
  // and Field Values the field's values.
  auto* fieldList = Widget<QListWidget>("SearchAttribute");
  const auto click = [&](const char* name) {
    const QList<QListWidgetItem*> found = fieldList->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    fieldList->scrollToItem(found.front());
    QTest::mouseClick(fieldList->viewport(), Qt::LeftButton, {},
                      fieldList->visualItemRect(found.front()).center());
    QCoreApplication::processEvents();
  };
  click("population");
  EXPECT_TRUE(Widget<QFrame>("NumericFrame")->isVisibleTo(&V().PanelView()));
  EXPECT_EQ(statistics.Field().currentText(), "population");
  click("country");
  EXPECT_TRUE(Widget<QFrame>("TextFrame")->isVisibleTo(&V().PanelView()));
  ASSERT_FALSE(values.Counts().Kept().empty());
  EXPECT_EQ(values.Counts().Kept().front(), (FieldValue{"CN", 220, 0}));
  EXPECT_EQ(values.Counts().Rows(), 2000);
  // Statistics keeps the numeric field chosen last.
  EXPECT_EQ(statistics.Field().currentText(), "population");
  EXPECT_EQ(statistics.FigureText(StatisticsView::kCount, false), "2,000");
  EXPECT_EQ(statistics.FigureText(StatisticsView::kCount, true), "0");

  const auto execute = [&](const char* query) {
    panel.Query.SetText(query);
    V().PanelView().Run([&] { panel.NewSearch_Click(); });
    QCoreApplication::processEvents();
  };
  execute("[population] >= 5000000");
  EXPECT_EQ(values.Counts().Kept().front(), (FieldValue{"CN", 220, 18}));
  EXPECT_EQ(statistics.FigureText(StatisticsView::kCount, true), "46");
  EXPECT_EQ(statistics.FigureText(StatisticsView::kMin, true), "5028000");
  // The histogram draws the selected rows of a bin in the map's colour of the selection.
  HistogramView& histogram = statistics.Histogram();
  const Histogram& bins = histogram.Bins();
  const int last = static_cast<int>(bins.rows.size()) - 1;
  ASSERT_GT(bins.selected[static_cast<std::size_t>(last)], 0);
  const QImage drawn = histogram.grab().toImage();
  const QRectF bar = histogram.BarRect(last);
  EXPECT_EQ(drawn.pixel(int(bar.center().x()), int(bar.bottom()) - 1),
            QColor(MapScene::kSelected).rgb());

  // Deleted, the selected rows leave the counts.
  V().Ui().SetInteractive(false, kAnswerYes);
  V().PanelView().Run([&] { panel.PerformMenuEntry_Click(7); });
  QCoreApplication::processEvents();
  ASSERT_EQ(panel.ListView1.RowCount(), 2000 - 46);
  EXPECT_EQ(values.Counts().Kept().front(), (FieldValue{"CN", 202, 0}));
  EXPECT_EQ(statistics.FigureText(StatisticsView::kCount, false), "1,954");
  // The location has no values to list; Statistics shows its X.
  click("# Pivot Location #");
  EXPECT_TRUE(values.Counts().Kept().empty());
  EXPECT_EQ(statistics.Field().currentText(), "X");
}

}  // namespace
}  // namespace vx::qt::testing
