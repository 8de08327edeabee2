// How the viewer shares its window: the panel follows its dock down to the form's minimum and
// only then scrolls; a first start gives the map half the width and the panel room for its
// buttons (the tree under it on a narrow screen), the tree as wide as its names; long tree
// names keep both ends; a floating panel comes back above the main window (under a window
// manager).
#include <gmock/gmock.h>

#include <QDockWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include "app/qt/dock_layout.h"
#include "app/qt/field_docks.h"
#include "app/qt/form_style.h"
#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/panel_extent.h"
#include "qt_fixture.h"

namespace vx::qt::testing {
namespace {

// The rectangle of control `c` in the panel's twips.
struct TwipRect {
  float left, top, right, bottom;
};
TwipRect InPanel(const forms::Control& c) {
  float left = c.Left(), top = c.Top();
  for (const forms::Control* f = c.Container(); f; f = f->Container()) {
    left += f->Left();
    top += f->Top();
  }
  return {left, top, left + c.Width(), top + c.Height()};
}

TEST_F(ViewerTest, TheFormsMinimumAndWholeWidthAreWhereItsResizeSaysSo) {
  VXSearch& panel = V().Panel();
  const TwipSize minimum = FormMinimum(panel);
  // At the minimum the Perform button's frame meets the selection buttons' frame and the
  // table keeps its room; every control the resize moves is whole on the panel.
  panel.Resize(minimum.width, minimum.height);
  EXPECT_EQ(InPanel(panel.OkCalncelFrame).left, InPanel(panel.SelectFrame).right);
  EXPECT_EQ(panel.ListView1.Height(), kTableRoom);
  const forms::Control* moved[] = {&panel.NewSearch, &panel.ClearQuery, &panel.PerformButton,
                                   &panel.Query,     &panel.Invert,     &panel.ListView1};
  for (const forms::Control* c : moved) {
    const TwipRect r = InPanel(*c);
    EXPECT_LE(r.right, minimum.width) << c->Name();
    EXPECT_LE(r.bottom, minimum.height) << c->Name();
    EXPECT_GT(c->Width(), 0) << c->Name();
  }
  EXPECT_LE(InPanel(panel.ListView1).bottom, InPanel(panel.SelectFrame).top);
  // At the whole width the composer holds each of its controls whole; a little narrower, it
  // cuts one.
  const auto cut = [&](float width) {
    panel.Resize(width, 8595);
    std::vector<std::string> names;
    for (const forms::Control* c : panel.Controls()) {
      if (c->Kind() == forms::ControlKind::Frame || c->Kind() == forms::ControlKind::Menu ||
          c->Kind() == forms::ControlKind::CommonDialog || c->Container() == nullptr ||
          c == &panel.Command1 || InPanel(*c).top >= InPanel(panel.ListView1).top)
        continue;
      if (InPanel(*c).right > panel.Frame1.Width()) names.push_back(c->Name());
    }
    return names;
  };
  const float whole = FormWholeWidth(panel);
  EXPECT_THAT(cut(whole), ::testing::IsEmpty());
  EXPECT_THAT(cut(whole - 15), ::testing::Contains("ClosePar"));
  EXPECT_LT(minimum.width, whole);
}

TEST_F(ViewerTest, ThePanelFollowsItsDockDownToTheFormsMinimumAndThenScrolls) {
  LoadSample();
  V().Show(true);
  QCoreApplication::processEvents();
  MainWindow& main = V().Main();
  PanelWindow& panel = V().PanelView();
  QDockWidget& dock = main.PanelDock();
  QScrollArea& scroll = main.PanelScroll();
  EXPECT_EQ(main.dockWidgetArea(&dock), Qt::RightDockWidgetArea);
  EXPECT_TRUE(dock.features() & QDockWidget::DockWidgetFloatable);
  const QSize minimum = panel.MinimumSize();
  for (const int width :
       {minimum.width() - 120, minimum.width() + 60, panel.DesignSize().width() + 200}) {
    main.resize(std::max(width + 600, 1400), 900);
    main.resizeDocks({&dock}, {width}, Qt::Horizontal);
    // The dock lays out its scroll area, which then lays out the panel.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const int room = scroll.viewport()->width();
    SCOPED_TRACE(room);
    // The form is laid out for the dock's width, down to its minimum; only below it does the
    // dock scroll, and then one way only.
    EXPECT_EQ(panel.width(), std::max(room, minimum.width()));
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum() > 0, room < minimum.width());
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0);
    EXPECT_NEAR(V().Panel().ListView1.Width(), PixelsToTwips(panel.width(), 96) - 200, 15);
    // Execute and Perform > lie within the dock's view whenever the form fits it; below its
    // minimum, Execute is the part scrolled out of view.
    const auto inView = [&](const char* name) {
      QWidget* button = panel.WidgetOf(name);
      return scroll.viewport()->rect().contains(
          QRect(button->mapTo(scroll.viewport(), QPoint(0, 0)), button->size()));
    };
    EXPECT_EQ(inView("NewSearch"), room >= minimum.width());
    EXPECT_TRUE(inView("PerformButton") || room < minimum.width());
  }
}

TEST(DockLayout, AFirstStartKeepsHalfTheMapAndRoomForThePanel) {
  // The panel's widths at 96 dpi: minimum 486, whole 552, design 746; separators of 6.
  const auto plan = [](int window, int treeWanted) {
    return PlanDockWidths({window, 6, 486, 552, 746, treeWanted});
  };
  const struct {
    int window;
    int treeWanted;
    DockWidths expected;
  } cases[] = {
      // A laptop: the tree goes under the panel, which takes what its composer needs of the
      // map's half, the map keeping 45 % (1024 x 700), or the docks' half.
      {1024, 180, {0, 552, true}},
      {1280, 180, {0, 634, true}},
      // Room for the whole panel and a tree at its least; its names may want less.
      {1366, 180, {119, 552, false}},
      {1440, 40, {100, 608, false}},
      // The tree as wide as its names, the panel the rest up to its design width.
      {1600, 180, {180, 608, false}},
      {1920, 180, {180, 746, false}},
      {1920, 900, {396, 552, false}},
      // Too narrow for the minimum beside half a map: the panel keeps its minimum.
      {800, 180, {0, 486, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const DockWidths got = plan(c.window, c.treeWanted);
    EXPECT_EQ(got, c.expected);
    if (got.panel > 486) {
      const int map = c.window - got.tree - got.panel - (got.stacked ? 6 : 12);
      EXPECT_GE(map, got.panel > 552 || !got.stacked ? c.window / 2 : c.window * kMapLeast / 100);
    }
  }
}

TEST_F(ViewerTest, TheTreeFitsItsNamesWithinTheMapsHalfAndElidesTheirMiddle) {
  viewer::ObjectTree& tree = V().Host().Tree();
  const std::string longName =
      "AttributeResult_[population] >= 5000000 AND [country] #EQUALS# 'CN' OR [name] #STARTS# 'S'";
  tree.AddGroup(0, longName);
  LoadSample();
  MainWindow& main = V().Main();
  main.show();
  main.resize(1600, 1000);
  QCoreApplication::processEvents();
  QTreeView& view = main.TreeView();
  auto* layers = qobject_cast<QDockWidget*>(view.parentWidget());
  ASSERT_NE(layers, nullptr);
  // Shared for a first start: the long name wants more than the map's half leaves the tree.
  const DockWidths plan =
      ShareDockWidths(main, main.width(),
                      {*layers, main.IdentifyDock(), main.PanelDock(), main.Fields().ValuesDock(),
                       main.Fields().StatisticsDock()},
                      V().PanelView(), view);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  ASSERT_FALSE(plan.stacked);
  EXPECT_GT(plan.tree, kTreeMinimum);
  EXPECT_EQ(layers->width(), plan.tree);
  EXPECT_GE(main.Map().width(), main.width() / 2);
  // Cut, the name keeps its start and its end; the tooltip has it whole.
  const QModelIndex index = main.TreeModel().IndexOf(tree.Children(0).front());
  ASSERT_TRUE(index.isValid());
  const QString shown = view.fontMetrics().elidedText(index.data().toString(), view.textElideMode(),
                                                      view.visualRect(index).width() - 40);
  EXPECT_TRUE(shown.startsWith("Attribute")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("'S'")) << shown.toStdString();
  EXPECT_EQ(index.data(Qt::ToolTipRole).toString().replace('\n', ' '),
            QString::fromStdString(longName));
}

// The client windows a window manager stacks, bottom first (its _NET_CLIENT_LIST_STACKING);
// empty without one.
std::vector<WId> StackedWindows() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  if (!xprop.waitForFinished(5000)) return {};
  const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
  std::vector<WId> ids;
  const qsizetype hash = out.indexOf(QLatin1Char('#'));
  if (hash < 0) return ids;
  for (const QString& id : out.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
    ids.push_back(static_cast<WId>(id.trimmed().toULongLong(nullptr, 16)));
  return ids;
}

// Under a window manager on X (tests/qt/with_window_manager.sh runs it so): a floating panel
// restored at start is stacked above the maximised main window, not left under it.
TEST_F(ViewerTest, AFloatingPanelComesBackAboveTheMainWindow) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || StackedWindows().empty())
    GTEST_SKIP() << "needs a window manager on an X server";
  V().Show();
  QTest::qWait(100);
  V().Main().PanelDock().setFloating(true);
  QTest::qWait(100);
  V().Main().close();
  viewer.reset();
  V().Show();
  MainWindow& main = V().Main();
  QDockWidget& dock = main.PanelDock();
  ASSERT_TRUE(dock.isFloating());
  const auto above = [&] {
    const std::vector<WId> stack = StackedWindows();
    const auto panel = std::find(stack.begin(), stack.end(), dock.winId());
    const auto window = std::find(stack.begin(), stack.end(), main.winId());
    return panel != stack.end() && window != stack.end() && panel > window;
  };
  QDeadlineTimer deadline(3000);
  while (!above() && !deadline.hasExpired())
    QTest::qWait(50);
  EXPECT_TRUE(above());
}

}  // namespace
}  // namespace vx::qt::testing
