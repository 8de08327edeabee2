// The viewer's main window: the map view in the middle, the object tree docked on the left, the
// search panel docked on the right (inside a scroll area that keeps the panel at least at its
// form's minimum), File > Open, and the commands that hand a layer group to the search panel.
// The window's geometry and its docks are kept in the viewer's settings; on first start it
// opens maximised, its width shared as dock_layout.h plans it. A timer renders the host's frames
// while the window is shown (the host skips them while its rendering is locked) and follows the
// tree (never while the host's tree updates are suspended).
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/qt/layer_sources.h"
#include "app/qt/source_loader.h"
#include "control/vxsearch.h"
#include "viewer/host/viewer_host.h"
#include "viewer/tree/tree_journal.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QProgressDialog;
class QScrollArea;
class QSettings;
class QTreeView;

namespace vx::qt {

class FieldDocks;
class IdentifyPanel;
class MapView;
class ObjectTreeModel;
class PanelWindow;
class StartPanel;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `settingsFile` is where the window's layout is kept; empty: the user's settings of the
  // program.
  MainWindow(viewer::ViewerHost& host, VXSearch& panel, PanelWindow& panelWindow,
             const QString& settingsFile = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Shows the window as it was left (geometry, docks), or maximised over the screen when it has
  // no layout kept yet (first start) or `fresh`.
  void ShowWithLayout(bool fresh = false);
  // Keeps the window's geometry and docks in the settings.
  void SaveLayout();
  // Whether the window keeps its layout and the files opened in the settings (not for runs
  // without a user).
  void SetKeepSettings(bool keep) { keepSettings_ = keep; }
  // Opens `path` as File > Open does (every layer, none annotated) and hands its first layer
  // to the panel; a file that cannot be opened is reported and left out of Open Recent. A
  // database source asks for its password when the server wants one libpq does not have.
  void OpenFile(const QString& path);
  // Shows (kShowNormal) or puts out of the way (kShowMinimized) the search panel, as a pick
  // asks: docked beside the map it stays where it is; floating, it is hidden until the pick
  // ends; taken out of the dock (ReleasePanel), its window is minimised.
  void ShowPanel(int command);
  // Takes the panel's window out of its dock: it becomes a window of its own.
  void ReleasePanel();

  // Loads `path` with a progress dialog for long loads (Cancel leaves the tree as it was);
  // returns the top-level items added. Errors are shown in a message box unless `quiet`, and
  // then thrown as SourceError; a cancel throws LoadCancelled. The load's warnings are shown in
  // a message box once it is done, or written to stderr when `quiet`.
  std::vector<ItemId> Open(const std::string& path, const LoadChoice& choice, bool quiet = false);
  // Hands layer group `layer` to the panel (writes LayerID); errors are shown.
  void AssignLayer(ItemId layer);
  // Where a dialog saving the panel's rows starts: the folder of the file the panel's layer
  // came from, else the folder last used.
  QString SaveFolder() const;
  // The group selected in the tree (0 when none or not a group).
  ItemId SelectedGroup() const;
  // Draws a frame and follows the tree now (what the timer does).
  void Tick();

  MapView& Map() const { return *map_; }
  viewer::TreeJournal& Journal() const { return *journal_; }
  // Edit > Undo and Redo: the last step of the journal (a panel action, a user command, a
  // load), undone or done again as a whole. When the step touched the panel's layer, the layer
  // is assigned to the panel again, so the table lists what the tree holds. Nothing happens
  // during a pick or a load.
  void Undo();
  void Redo();
  QDockWidget& PanelDock() const { return *panelDock_; }
  QDockWidget& IdentifyDock() const { return *identifyDock_; }
  IdentifyPanel& Identify() const { return *identify_; }
  // Field Values and Statistics.
  FieldDocks& Fields() const { return *fields_; }
  StartPanel& Start() const { return *start_; }
  // The identify tool (Tools > Identify).
  QAction& IdentifyTool() const { return *identifyAction_; }
  // Identifies the feature drawn at map point (x, y), as a click there would.
  void IdentifyAt(double x, double y);
  QScrollArea& PanelScroll() const { return *panelScroll_; }
  QSettings& Settings() const { return *settings_; }
  QTreeView& TreeView() const { return *treeView_; }
  ObjectTreeModel& TreeModel() const { return *treeModel_; }
  QTimer& FrameTimer() { return frameTimer_; }
  // Features between progress updates while loading.
  void SetProgressInterval(std::int64_t interval) { progressInterval_ = interval; }
  // Called on every progress update with the dialog (tests press its Cancel).
  void SetProgressHook(std::function<void(QProgressDialog&)> hook) { progressHook_ = hook; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Brings a floating panel restored with the layout above the main window.
  void RaiseFloatingPanel();
  // Shares `width` pixels between the map and the docks, as on a first start.
  void ShareWidths(int width);
  // Builds the menus, the tool bar and the tree's context menu.
  void BuildMenus();
  // Enables the commands on the tree's current item for what it is.
  void UpdateItemActions();
  // Names and enables Undo and Redo after the journal.
  void UpdateUndoActions();
  // After an undo or redo: the panel's layer assigned again when the step touched it.
  void FollowJournal();
  // Runs one user command on the tree (one step to undo), then shows what it changed.
  void RunCommand(const QString& name, const std::function<void()>& command);
  // View > Zoom to All, Zoom to Layer (the tree's current item), Zoom to Selection (the panel's
  // selected rows); the map centred on the feature of the panel's row `row`.
  void ZoomToAll();
  void ZoomToCurrent();
  void ZoomToSelection();
  void PanToRow(std::int64_t row);
  // Layer > Properties: the style of the current item's layer.
  void ShowProperties();
  // Layer > Show All, Hide All: the current group and everything in it.
  void SetCurrentVisible(bool visible);
  // Layer > Delete: the current item and everything in it, when the user agrees.
  void DeleteCurrent();
  // The item ID a decimal text names; 0 when it names none.
  static ItemId ToItemId(const std::string& text);
  // File > Open.
  void OpenWithDialog();
  // File > Database...: a table chosen in the database dialog, opened as a layer.
  void OpenDatabaseWithDialog();
  // The password to open database `source` with: empty when libpq logs in without one (or the
  // failure is not about a password), else what the user typed when asked; nullopt when the
  // user cancelled.
  std::optional<std::string> AskDatabasePassword(const std::string& source);
  // Fills File > Open Recent from the settings.
  void FillRecentMenu();
  // Layer > Search Selected Layer.
  void SearchSelectedLayer();
  // Follows the tree's changes in the tree view, keeping its opened groups and position.
  void RefreshTree();
  // The items of the panel's selected rows: objects and their annotations.
  std::vector<ItemId> SelectedRowItems() const;
  // The status bar's permanent fields: the selection count, and the map's scale.
  void UpdateStatus();
  void UpdateScale();

  viewer::ViewerHost& host_;
  VXSearch& panel_;
  PanelWindow& panelWindow_;
  std::unique_ptr<QSettings> settings_;
  std::unique_ptr<viewer::TreeJournal> journal_;
  MapView* map_;
  QTreeView* treeView_;
  ObjectTreeModel* treeModel_;
  QDockWidget* layersDock_;
  QDockWidget* panelDock_;
  QScrollArea* panelScroll_;
  QDockWidget* identifyDock_;
  IdentifyPanel* identify_;
  FieldDocks* fields_;
  StartPanel* start_;  // what the empty map offers
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QAction* basemapAction_ = nullptr;
  QAction* identifyAction_ = nullptr;
  QAction* searchAction_ = nullptr;
  QAction* zoomLayerAction_ = nullptr;
  QAction* propertiesAction_ = nullptr;
  QAction* showAllAction_ = nullptr;
  QAction* hideAllAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QLabel* selection_;  // status bar: rows selected
  QLabel* scale_;      // status bar: the map's scale
  QLabel* position_;   // status bar: the cursor's map coordinates
  QTimer frameTimer_;
  LayerSources sources_;            // the files the tree's top-level items came from
  std::set<ItemId> expanded_;       // groups opened in the tree view
  std::uint64_t treeRevision_ = 0;  // tree revision the view shows
  bool loading_ = false;
  bool panelHiddenForPick_ = false;  // a pick hid the floating panel
  bool keepSettings_ = true;         // the layout and the files opened are kept
  bool fitTreeOnLoad_ = false;       // a first start: the next load fits the tree's width
  std::uint64_t exportsTold_ = 0;    // the plug-in's exports told in the status bar
  QStringList notices_;              // what the host's operations told, not yet in the status bar
  std::int64_t progressInterval_ = 4096;
  std::function<void(QProgressDialog&)> progressHook_;
};

}  // namespace vx::qt
