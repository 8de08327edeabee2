#include "app/qt/dock_layout.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>

#include "app/qt/panel_window.h"

namespace vx::qt {

DockWidths PlanDockWidths(const DockNeeds& needs) {
  // What the docks may take, the map keeping the larger half.
  const int share = needs.window / 2;
  const int whole = std::max(needs.panelWhole, needs.panelMinimum);
  const int beside = share - 2 * needs.separator;
  if (beside - whole >= kTreeMinimum) {
    const int tree = std::clamp(needs.treeWanted, kTreeMinimum, beside - whole);
    const int panel = std::clamp(beside - tree, whole, std::max(whole, needs.panelDesign));
    return {tree, panel, false};
  }
  // Under the panel the tree takes no width; the panel may take a little of the map's half
  // (down to kMapLeast of the window) to have its composer whole, as cut buttons cost more
  // than a narrower map.
  const int alone = share - needs.separator;
  const int most = needs.window - needs.window * kMapLeast / 100 - needs.separator;
  const int room = std::max(alone, std::min(whole, most));
  const int panel =
      std::clamp(room, needs.panelMinimum, std::max(needs.panelMinimum, needs.panelDesign));
  return {0, panel, true};
}

}  // namespace vx::qt

namespace vx::qt {

namespace {

// Rows of the tree measured at most.
constexpr int kMeasuredRows = 2000;

// The width of `tree` with every row shown whole (its indentation, check box, icon and text),
// inside the view's frame and beside its scroll bar.
int WantedWidth(const QTreeView& tree) {
  const QAbstractItemModel* model = tree.model();
  int widest = 0;
  int measured = 0;
  QStyleOptionViewItem option;
  option.initFrom(&tree);
  option.font = tree.font();
  option.decorationSize = tree.iconSize().isValid()
                              ? tree.iconSize()
                              : QSize(tree.style()->pixelMetric(QStyle::PM_SmallIconSize),
                                      tree.style()->pixelMetric(QStyle::PM_SmallIconSize));
  const auto measure = [&](const auto& self, const QModelIndex& parent, int depth) -> void {
    for (int r = 0; model && r < model->rowCount(parent) && measured < kMeasuredRows; ++r) {
      const QModelIndex index = model->index(r, 0, parent);
      ++measured;
      const int indent = tree.indentation() * (depth + (tree.rootIsDecorated() ? 1 : 0));
      widest = std::max(widest,
                        indent + tree.itemDelegateForIndex(index)->sizeHint(option, index).width());
      if (tree.isExpanded(index)) self(self, index, depth + 1);
    }
  };
  measure(measure, tree.rootIndex(), 0);
  return widest + 2 * tree.frameWidth() + tree.verticalScrollBar()->sizeHint().width();
}

// The width of the splitter beside a dock.

int SeparatorWidth(const QMainWindow& window) {
  return window.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window);
}

}  // namespace

int TreeRoom(const QMainWindow& window, const QDockWidget& panel) {
  return window.width() / 2 - panel.width() - 2 * SeparatorWidth(window);
}

DockWidths ShareDockWidths(QMainWindow& window, int width, const Docks& docks,
                           const PanelWindow& panel, const QTreeView& tree) {
  DockNeeds needs;
  needs.window = width;
  needs.separator = SeparatorWidth(window);
  needs.panelMinimum = panel.MinimumSize().width();
  needs.panelWhole = panel.WholeWidth();
  needs.panelDesign = panel.DesignSize().width();
  needs.treeWanted = WantedWidth(tree);
  const DockWidths plan = PlanDockWidths(needs);
  if (plan.stacked) {
    if (window.dockWidgetArea(&docks.tree) != window.dockWidgetArea(&docks.panel)) {
      window.splitDockWidget(&docks.panel, &docks.tree, Qt::Vertical);
      window.tabifyDockWidget(&docks.tree, &docks.identify);
    }
    if (!window.tabifiedDockWidgets(&docks.tree).contains(&docks.values)) {
      window.tabifyDockWidget(&docks.identify, &docks.values);
      window.tabifyDockWidget(&docks.values, &docks.statistics);
      docks.tree.raise();
    }
    const int quarter = std::max(1, window.height() / 4);
    window.resizeDocks({&docks.panel, &docks.tree}, {3 * quarter, quarter}, Qt::Vertical);
    window.resizeDocks({&docks.panel}, {plan.panel}, Qt::Horizontal);
  } else {
    window.resizeDocks({&docks.tree, &docks.panel}, {plan.tree, plan.panel}, Qt::Horizontal);
    const int under = window.height() * kFieldDocksShare / 100;
    window.resizeDocks({&docks.panel, &docks.values}, {window.height() - under, under},
                       Qt::Vertical);
    // Side by side under the panel, with the splitter between them.
    const int values = (plan.panel - needs.separator) * 2 / 5;
    window.resizeDocks({&docks.values, &docks.statistics},
                       {values, plan.panel - needs.separator - values}, Qt::Horizontal);
  }
  return plan;
}

}  // namespace vx::qt
