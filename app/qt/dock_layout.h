// How a first start shares the main window's width between the map and the docks: the map
// keeps at least half; the search panel gets room for its whole form where there is (up to its
// design width), the tree beside it the width its names want. Where the tree would get less
// than kTreeMinimum, the tree and Identify Results go under the panel instead, tabbed together
// in a quarter of the height, and the panel has the docks' whole share of the width, or as much
// more as its query composer needs to be whole while the map keeps kMapLeast percent.
#pragma once

class QDockWidget;
class QMainWindow;
class QTreeView;

namespace vx::qt {

class PanelWindow;

// The least width the tree is given beside the panel, in pixels.
inline constexpr int kTreeMinimum = 100;
// The least share of the window's width the map keeps, in percent, where the panel needs more
// than half to show its query composer whole.
inline constexpr int kMapLeast = 45;
// The share of the panel's column Field Values and Statistics take under it, in percent.
inline constexpr int kFieldDocksShare = 40;

// What the plan starts from, in pixels.
struct DockNeeds {
  int window = 0;        // the main window's width
  int separator = 0;     // the width of the splitter beside each dock
  int panelMinimum = 0;  // the panel's form at its minimum
  int panelWhole = 0;    // the panel with every control of its query composer whole
  int panelDesign = 0;   // the panel at its design width
  int treeWanted = 0;    // the tree with its longest name whole
};

// The widths planned, in pixels.
struct DockWidths {
  int tree = 0;          // the tree's dock beside the panel (0 when stacked)
  int panel = 0;         // the panel's dock
  bool stacked = false;  // the tree goes under the panel

  friend bool operator==(const DockWidths&, const DockWidths&) = default;
};

// The plan for `needs`. A window too narrow for the panel's minimum beside half a map gives
// the panel its minimum all the same.
DockWidths PlanDockWidths(const DockNeeds& needs);

// The docks of the main window that the plan places.
struct Docks {
  QDockWidget& tree;        // the object tree's
  QDockWidget& identify;    // Identify Results', kept with the tree
  QDockWidget& panel;       // the search panel's
  QDockWidget& values;      // Field Values, under the panel
  QDockWidget& statistics;  // Statistics, beside Field Values
};

// The widest the tree's dock may be beside `panel`'s (both docked on the sides) with the map
// keeping half of `window`'s width.
int TreeRoom(const QMainWindow& window, const QDockWidget& panel);

// Plans the widths for `window` at `width` pixels (the tree wanting its longest shown name
// whole) and gives them to the docks: beside one another, or the tree and Identify Results
// under the panel. Field Values and Statistics go under the panel beside one another, in
// kFieldDocksShare of its column's height, or, where the tree goes under the panel, in the
// tabs with it and Identify Results. Returns the plan.
DockWidths ShareDockWidths(QMainWindow& window, int width, const Docks& docks,
                           const PanelWindow& panel, const QTreeView& tree);

}  // namespace vx::qt
