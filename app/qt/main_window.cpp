#include "app/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <climits>

#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/open_dialog.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_view.h"
#include "platform/error.h"

namespace vx::qt {

namespace {
constexpr int kFrameMilliseconds = 33;
}  // namespace

MainWindow::MainWindow(viewer::ViewerHost& host, VXSearch& panel, PanelWindow& panelWindow,
                       QWidget* parent)
    : QMainWindow(parent),
      host_(host),
      panel_(panel),
      panelWindow_(panelWindow),
      map_(new MapView(host, this)),
      treeView_(new QTreeView(this)),
      treeModel_(new ObjectTreeModel(host, this)),
      position_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("vxviewer"));
  setObjectName(QStringLiteral("MainWindow"));
  setCentralWidget(map_);
  map_->SetHandlerRunner([this](const std::function<void()>& h) { panelWindow_.Run(h); });
  map_->SetSelectionSource([this] { return SelectedRowItems(); });
  connect(&panelWindow_.Table().Model(), &ResultTableModel::rowsOrSelectionChanged, map_,
          &MapView::SelectionChanged);
  // What a handler changed in the tree shows at once, not at the next tick.
  connect(&panelWindow_, &PanelWindow::handlerRan, this,
          [this] { QTimer::singleShot(0, this, &MainWindow::Tick); });

  treeView_->setModel(treeModel_);
  treeView_->setHeaderHidden(true);
  treeView_->setUniformRowHeights(true);
  treeView_->setContextMenuPolicy(Qt::CustomContextMenu);
  treeRevision_ = host_.Tree().Revision();
  connect(treeView_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { expanded_.insert(ObjectTreeModel::ItemOf(i)); });
  connect(treeView_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { expanded_.erase(ObjectTreeModel::ItemOf(i)); });
  auto* dock = new QDockWidget(QStringLiteral("Layers"), this);
  dock->setObjectName(QStringLiteral("LayersDock"));
  dock->setWidget(treeView_);
  dock->setFeatures(QDockWidget::DockWidgetMovable);
  addDockWidget(Qt::LeftDockWidgetArea, dock);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open..."), this, &MainWindow::OpenWithDialog);
  open->setShortcut(QKeySequence::Open);
  file->addSeparator();
  file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, &QWidget::close);
  QMenu* layer = menuBar()->addMenu(QStringLiteral("&Layer"));
  QAction* search = layer->addAction(QStringLiteral("&Search Selected Layer"), this,
                                     &MainWindow::SearchSelectedLayer);
  search->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  QAction* fit = layer->addAction(QStringLiteral("&Zoom to All"), this, [this] {
    map_->FitToExtent();
    Tick();
  });
  fit->setShortcut(QKeySequence(Qt::Key_Home));
  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->addAction(QStringLiteral("Search &Panel"), this, [this] {
    panelWindow_.showNormal();
    panelWindow_.raise();
    panelWindow_.activateWindow();
  });
  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("Tools"));
  tools->addAction(open);
  tools->addAction(search);
  tools->addAction(fit);
  connect(treeView_, &QWidget::customContextMenuRequested, this, [this, search](QPoint at) {
    if (!treeView_->indexAt(at).isValid()) return;
    QMenu menu(this);
    menu.addAction(search);
    search->setEnabled(SelectedGroup() != 0);
    menu.exec(treeView_->viewport()->mapToGlobal(at));
    search->setEnabled(true);
  });
  statusBar()->addPermanentWidget(position_);
  connect(map_, &MapView::hovered, this, [this](double x, double y) {
    position_->setText(QStringLiteral("%1, %2").arg(x, 0, 'f', 5).arg(y, 0, 'f', 5));
  });

  host_.SetFrameDrawer([this] { map_->DrawFrame(); });
  frameTimer_.setInterval(kFrameMilliseconds);
  connect(&frameTimer_, &QTimer::timeout, this, &MainWindow::Tick);
  frameTimer_.start();
  resize(980, 700);
}

MainWindow::~MainWindow() {
  host_.SetFrameDrawer({});
}

void MainWindow::closeEvent(QCloseEvent* event) {
  panelWindow_.close();
  QMainWindow::closeEvent(event);
}

void MainWindow::Tick() {
  if (loading_) return;
  if (isVisible() && !isMinimized()) {
    // A frame handler that fails would fail again on every frame: it is reported in the status
    // bar instead of a box per frame, and the frames go on.
    try {
      host_.RenderFrame();
    } catch (const RuntimeError& e) {
      statusBar()->showMessage(
          QStringLiteral("Frame event failed: %1").arg(QString::fromStdString(e.description())),
          5000);
    }
  }
  const bool suspended = host_.TreeUpdatesSuspended() > 0;
  // While the host's tree updates are suspended the tree view is neither rebuilt nor repainted.
  if (treeView_->updatesEnabled() == suspended) treeView_->setUpdatesEnabled(!suspended);
  if (!suspended) RefreshTree();
}

void MainWindow::RefreshTree() {
  const viewer::ObjectTree& tree = host_.Tree();
  if (tree.Revision() == treeRevision_) {
    treeModel_->Refresh();  // visibility only: check boxes
    return;
  }
  treeRevision_ = tree.Revision();
  const ItemId current = ObjectTreeModel::ItemOf(treeView_->currentIndex());
  const int scroll = treeView_->verticalScrollBar()->value();
  const std::set<ItemId> expanded = expanded_;
  treeModel_->Refresh();
  expanded_.clear();
  for (ItemId id : expanded) {
    if (!tree.Exists(id)) continue;
    const QModelIndex index = treeModel_->IndexOf(id);
    if (index.isValid()) treeView_->expand(index);
  }
  if (const QModelIndex index = treeModel_->IndexOf(current); index.isValid())
    treeView_->setCurrentIndex(index);
  treeView_->verticalScrollBar()->setValue(scroll);
}

std::vector<ItemId> MainWindow::SelectedRowItems() const {
  std::vector<ItemId> items;
  const forms::ListView& list = panel_.ListView1;
  const viewer::ObjectTree& tree = host_.Tree();
  const bool annotations = list.ColumnCount() >= 2;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
    if (!list.Selected(r)) continue;
    if (const ItemId id = tree.ItemOfObject(list.RowText(r))) items.push_back(id);
    if (annotations) {
      const std::string_view label = list.CellAt(r, 2);
      if (!label.empty())
        if (const ItemId id = tree.ItemOfObject(label)) items.push_back(id);
    }
  }
  return items;
}

ItemId MainWindow::SelectedGroup() const {
  const ItemId id = ObjectTreeModel::ItemOf(treeView_->currentIndex());
  return host_.Tree().Kind(id) == viewer::ItemKind::Group ? id : 0;
}

void MainWindow::AssignLayer(ItemId layer) {
  panelWindow_.Run([&] { panel_.SetLayerID(std::to_string(layer)); });
  Tick();
}

void MainWindow::SearchSelectedLayer() {
  const ItemId group = SelectedGroup();
  if (group == 0) {
    QMessageBox::information(this, windowTitle(),
                             QStringLiteral("Select a layer group in the tree first."));
    return;
  }
  AssignLayer(group);
}

std::vector<ItemId> MainWindow::Open(const std::string& path, const LoadChoice& choice,
                                     bool quiet) {
  QProgressDialog progress(this);
  progress.setWindowTitle(QStringLiteral("Loading"));
  progress.setLabelText(QStringLiteral("Opening %1...").arg(QString::fromStdString(path)));
  progress.setCancelButtonText(QStringLiteral("Cancel"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.setRange(0, 0);
  auto report = [&](std::int64_t done, std::optional<std::int64_t> total) {
    if (total && *total > 0 && progress.maximum() == 0)
      progress.setRange(0, static_cast<int>(std::min<std::int64_t>(*total, INT_MAX)));
    progress.setLabelText(QStringLiteral("%L1 features loaded").arg(done));
    if (progress.maximum() > 0)
      progress.setValue(static_cast<int>(std::min<std::int64_t>(done, progress.maximum())));
    QCoreApplication::processEvents();
    if (progressHook_) progressHook_(progress);
    if (progress.wasCanceled()) throw LoadCancelled();
  };
  std::vector<ItemId> added;
  {
    // No frames while the tree is being filled: the map and the tree follow once it is done.
    struct Loading {
      bool& flag;
      explicit Loading(bool& f) : flag(f) { flag = true; }
      ~Loading() { flag = false; }
    } loading(loading_);
    try {
      added = LoadSource(host_.Tree(), path, choice, report, progressInterval_);
    } catch (const LoadCancelled&) {
      statusBar()->showMessage(QStringLiteral("Loading cancelled"), 5000);
      throw;
    } catch (const SourceError& e) {
      progress.close();
      if (!quiet)
        QMessageBox::warning(this, QStringLiteral("Open"), QString::fromStdString(e.what()));
      throw;
    }
  }
  progress.close();
  map_->FitToExtent();
  Tick();
  if (!added.empty()) {
    const QModelIndex index = treeModel_->IndexOf(added.front());
    treeView_->setCurrentIndex(index);
  }
  statusBar()->showMessage(QStringLiteral("Opened %1").arg(QString::fromStdString(path)), 5000);
  return added;
}

void MainWindow::OpenWithDialog() {
  OpenDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    const std::vector<ItemId> added = Open(dialog.Path(), dialog.Choice());
    if (!added.empty()) AssignLayer(FindLayer(host_.Tree(), {}, added));
  } catch (const SourceError&) {
  } catch (const LoadCancelled&) {
  }
}

}  // namespace vx::qt
