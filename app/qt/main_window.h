// The viewer's main window: the map view in the middle, the object tree beside it, File > Open,
// and the commands that hand a layer group to the search panel. A timer renders the host's
// frames while the window is shown (the host skips them while its rendering is locked) and
// follows the tree (never while the host's tree updates are suspended).
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/qt/source_loader.h"
#include "control/vxsearch.h"
#include "viewer/viewer_host.h"

class QLabel;
class QProgressDialog;
class QTreeView;

namespace vx::qt {

class MapView;
class ObjectTreeModel;
class PanelWindow;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(viewer::ViewerHost& host, VXSearch& panel, PanelWindow& panelWindow,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  // Loads `path` with a progress dialog for long loads (Cancel leaves the tree as it was);
  // returns the top-level items added. Errors are shown in a message box unless `quiet`, and
  // then thrown as SourceError; a cancel throws LoadCancelled.
  std::vector<ItemId> Open(const std::string& path, const LoadChoice& choice, bool quiet = false);
  // Hands layer group `layer` to the panel (writes LayerID); errors are shown.
  void AssignLayer(ItemId layer);
  // The group selected in the tree (0 when none or not a group).
  ItemId SelectedGroup() const;
  // Draws a frame and follows the tree now (what the timer does).
  void Tick();

  MapView& Map() const { return *map_; }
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
  // File > Open.
  void OpenWithDialog();
  // Layer > Search Selected Layer.
  void SearchSelectedLayer();
  // Follows the tree's changes in the tree view, keeping its opened groups and position.
  void RefreshTree();
  // The items of the panel's selected rows: objects and their annotations.
  std::vector<ItemId> SelectedRowItems() const;

  viewer::ViewerHost& host_;
  VXSearch& panel_;
  PanelWindow& panelWindow_;
  MapView* map_;
  QTreeView* treeView_;
  ObjectTreeModel* treeModel_;
  QLabel* position_;
  QTimer frameTimer_;
  std::set<ItemId> expanded_;       // groups opened in the tree view
  std::uint64_t treeRevision_ = 0;  // tree revision the view shows
  bool loading_ = false;
  std::int64_t progressInterval_ = 4096;
  std::function<void(QProgressDialog&)> progressHook_;
};

}  // namespace vx::qt
