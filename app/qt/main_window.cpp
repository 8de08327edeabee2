#include "app/qt/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <charconv>
#include <climits>
#include <cmath>
#include <iostream>
#include <utility>

#include "app/qt/bundled_data.h"
#include "app/qt/database_dialog.h"
#include "app/qt/database_login.h"
#include "app/qt/dock_layout.h"
#include "app/qt/field_docks.h"
#include "app/qt/identify_panel.h"
#include "app/qt/map_space.h"
#include "app/qt/map_view.h"
#include "app/qt/object_tree_model.h"
#include "app/qt/open_dialog.h"
#include "app/qt/panel_window.h"
#include "app/qt/recent_files.h"
#include "app/qt/result_table_view.h"
#include "app/qt/selection_export.h"
#include "app/qt/shown_text.h"
#include "app/qt/start_panel.h"
#include "app/qt/style_dialog.h"
#include "app/qt/tree_commands.h"
#include "platform/error.h"

namespace vx::qt {

namespace {
constexpr int kFrameMilliseconds = 33;
// Settings keys of the window's layout, and the version of the docks' arrangement.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kStateKey = QStringLiteral("window/state");
constexpr int kLayoutVersion = 1;
}  // namespace

MainWindow::MainWindow(viewer::ViewerHost& host, VXSearch& panel, PanelWindow& panelWindow,
                       const QString& settingsFile, QWidget* parent)
    : QMainWindow(parent),
      host_(host),
      panel_(panel),
      panelWindow_(panelWindow),
      settings_(
          settingsFile.isEmpty()
              ? std::make_unique<QSettings>(QStringLiteral("vxviewer"), QStringLiteral("vxviewer"))
              : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat)),
      journal_(std::make_unique<viewer::TreeJournal>(host.Tree())),
      map_(new MapView(host, this)),
      treeView_(new QTreeView(this)),
      treeModel_(new ObjectTreeModel(host, this)),
      panelDock_(new QDockWidget(QStringLiteral("Attribute Search"), this)),
      panelScroll_(new QScrollArea(panelDock_)),
      identifyDock_(new QDockWidget(QStringLiteral("Identify Results"), this)),
      identify_(new IdentifyPanel(identifyDock_)),
      fields_(nullptr),
      start_(new StartPanel(map_)),
      selection_(new QLabel(this)),
      scale_(new QLabel(this)),
      position_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("vxviewer"));
  setObjectName(QStringLiteral("MainWindow"));
  setCentralWidget(map_);
  map_->SetHandlerRunner([this](const std::function<void()>& h) { panelWindow_.Run(h); });
  // Each handler of the panel is one step to undo, named after what it did.
  panelWindow_.SetRunWrapper([this](const std::function<void()>& handler) {
    viewer::TreeJournal::Step step(*journal_, {});
    handler();
  });
  treeModel_->SetCommandRunner([this](const QString& name, const std::function<void()>& command) {
    RunCommand(name, command);
  });
  map_->SetSelectionSource([this] { return SelectedRowItems(); });
  connect(&panelWindow_.Table().Model(), &ResultTableModel::rowsOrSelectionChanged, map_,
          &MapView::SelectionChanged);
  // What a handler changed in the tree shows at once, not at the next tick; an export it made
  // is told in the status bar, with what the export found and left beside its file.
  host_.Core()->onNotice = [this](const std::string& line) {
    notices_.push_back(QString::fromStdString(line));
  };
  connect(&panelWindow_, &PanelWindow::handlerRan, this, [this] {
    QTimer::singleShot(0, this, &MainWindow::Tick);
    QStringList told = std::exchange(notices_, {});
    const viewer::ExportResult& exported = host_.Core()->lastExport;
    if (exported.serial != exportsTold_) {
      exportsTold_ = exported.serial;
      told.prepend(ExportedMessage(static_cast<std::int64_t>(exported.features),
                                   QString::fromStdString(exported.path)));
    }
    if (!told.isEmpty()) statusBar()->showMessage(told.join(QStringLiteral("; ")));
  });

  // The names fit the view's width (its one column never wider), a long one showing its start
  // and its end; the tooltip has it whole.
  treeView_->header()->setMinimumSectionSize(1);
  treeView_->header()->setDefaultSectionSize(1);
  treeView_->setModel(treeModel_);
  treeView_->setHeaderHidden(true);
  treeView_->setUniformRowHeights(true);
  treeView_->setTextElideMode(Qt::ElideMiddle);
  treeView_->setContextMenuPolicy(Qt::CustomContextMenu);
  treeRevision_ = host_.Tree().Revision();
  connect(treeView_, &QTreeView::expanded, this,
          [this](const QModelIndex& i) { expanded_.insert(ObjectTreeModel::ItemOf(i)); });
  connect(treeView_, &QTreeView::collapsed, this,
          [this](const QModelIndex& i) { expanded_.erase(ObjectTreeModel::ItemOf(i)); });
  auto* dock = layersDock_ = new QDockWidget(QStringLiteral("Layers"), this);
  dock->setObjectName(QStringLiteral("LayersDock"));
  dock->setWidget(treeView_);
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::LeftDockWidgetArea, dock);
  // The panel keeps at least its form's size: a narrower dock scrolls it.
  panelScroll_->setObjectName(QStringLiteral("PanelScroll"));
  panelScroll_->setWidgetResizable(true);
  panelScroll_->setFrameShape(QFrame::NoFrame);
  panelScroll_->setWidget(&panelWindow_);
  panelDock_->setObjectName(QStringLiteral("PanelDock"));
  panelDock_->setWidget(panelScroll_);
  panelDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                          QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::RightDockWidgetArea, panelDock_);
  // Field Values and Statistics under the panel.
  fields_ = new FieldDocks(panel_, panelWindow_, *this, *panelDock_);
  // What the identify tool finds, under the tree; shown once something is identified.
  identifyDock_->setObjectName(QStringLiteral("IdentifyDock"));
  identifyDock_->setWidget(identify_);
  identifyDock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                             QDockWidget::DockWidgetClosable);
  splitDockWidget(layersDock_, identifyDock_, Qt::Vertical);
  identifyDock_->hide();
  connect(start_, &StartPanel::openFile, this, &MainWindow::OpenFile, Qt::QueuedConnection);
  connect(start_, &StartPanel::openDialog, this, &MainWindow::OpenWithDialog, Qt::QueuedConnection);
  // Datasets dropped on the map are opened.
  connect(
      map_, &MapView::filesDropped, this,
      [this](const QStringList& paths) {
        for (const QString& path : paths)
          OpenFile(path);
      },
      Qt::QueuedConnection);
  connect(map_, &MapView::identified, this, [this](ItemId item) {
    identify_->ShowItem(host_.Tree(), item, treeModel_->DisplayText(item));
    if (!identifyDock_->isVisible()) {
      // Shown the first time beside the tree, with room for its table.
      identifyDock_->show();
      // (Tabbed with the tree, it shows in the tree's place.)
      if (!identifyDock_->isFloating() && tabifiedDockWidgets(identifyDock_).isEmpty() &&
          dockWidgetArea(identifyDock_) == dockWidgetArea(layersDock_)) {
        resizeDocks({layersDock_, identifyDock_}, {height() * 2 / 5, height() * 3 / 5},
                    Qt::Vertical);
        resizeDocks({layersDock_},
                    {std::max(layersDock_->width(),
                              std::min({260, width() / 5, TreeRoom(*this, *panelDock_)}))},
                    Qt::Horizontal);
      }
    }
    identifyDock_->raise();
    Tick();
  });

  BuildMenus();
  selection_->setObjectName(QStringLiteral("SelectionStatus"));
  scale_->setObjectName(QStringLiteral("ScaleStatus"));
  position_->setObjectName(QStringLiteral("PositionStatus"));
  for (QLabel* field : {selection_, scale_, position_})
    statusBar()->addPermanentWidget(field);
  connect(map_, &MapView::hovered, this, [this](double x, double y) {
    position_->setText(QStringLiteral("%1, %2").arg(x, 0, 'f', 5).arg(y, 0, 'f', 5));
  });
  connect(&panelWindow_.Table().Model(), &ResultTableModel::rowsOrSelectionChanged, this,
          &MainWindow::UpdateStatus);
  connect(&panelWindow_.Table(), &ResultTableView::rowActivated, this, &MainWindow::PanToRow);

  host_.SetFrameDrawer([this] { map_->DrawFrame(); });
  frameTimer_.setInterval(kFrameMilliseconds);
  connect(&frameTimer_, &QTimer::timeout, this, &MainWindow::Tick);
  frameTimer_.start();
  UpdateStatus();
  resize(1280, 800);
}

MainWindow::~MainWindow() {
  host_.SetFrameDrawer({});
  host_.Core()->onNotice = {};
}

void MainWindow::ShowWithLayout(bool fresh) {
  const QByteArray geometry = settings_->value(kGeometryKey).toByteArray();
  const QByteArray state = settings_->value(kStateKey).toByteArray();
  if (!fresh && !geometry.isEmpty() && restoreGeometry(geometry)) {
    restoreState(state, kLayoutVersion);
    show();
    RaiseFloatingPanel();
    return;
  }
  // First start: the whole screen, shared between the map and the docks (see dock_layout.h);
  // the first file opened fits the tree to its names. Without a window manager
  // showMaximized() alone would leave the window at its default size, so it is given the
  // screen's size as well.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  setGeometry(area);
  ShareWidths(area.width());
  fitTreeOnLoad_ = true;
  showMaximized();
}

void MainWindow::ShareWidths(int width) {
  ShareDockWidths(
      *this, width,
      {*layersDock_, *identifyDock_, *panelDock_, fields_->ValuesDock(), fields_->StatisticsDock()},
      panelWindow_, *treeView_);
}

void MainWindow::RaiseFloatingPanel() {
  if (!panelDock_->isFloating() || !panelDock_->isVisible()) return;
  // Restored before the main window was shown, the panel's window would stay under it.
  panelDock_->raise();
  panelDock_->activateWindow();
}

void MainWindow::SaveLayout() {
  settings_->setValue(kGeometryKey, saveGeometry());
  settings_->setValue(kStateKey, saveState(kLayoutVersion));
  settings_->sync();
}

void MainWindow::ShowPanel(int command) {
  if (panelScroll_->widget() != &panelWindow_) {
    // A window of its own.
    if (command == kShowMinimized) {
      panelWindow_.showMinimized();
    } else if (command == kShowNormal) {
      panelWindow_.showNormal();
      panelWindow_.raise();
      panelWindow_.activateWindow();
    }
    return;
  }
  if (command == kShowMinimized) {
    // Docked, the panel leaves the map in view; floating, it may cover it.
    if (panelDock_->isFloating() && panelDock_->isVisible()) {
      panelDock_->hide();
      panelHiddenForPick_ = true;
    }
  } else if (command == kShowNormal) {
    if (panelHiddenForPick_) panelDock_->show();
    panelHiddenForPick_ = false;
    panelDock_->raise();
  }
}

void MainWindow::ReleasePanel() {
  if (panelScroll_->widget() == &panelWindow_) panelScroll_->takeWidget();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (keepSettings_) SaveLayout();
  if (panelScroll_->widget() != &panelWindow_) panelWindow_.close();
  QMainWindow::closeEvent(event);
}

void MainWindow::UpdateScale() {
  const double metres = MetresPerPixel(map_->Space(), host_.Window().GetCamera());
  const QString text =
      metres > 0 && std::isfinite(metres)
          ? QStringLiteral("Scale 1:%L1")
                .arg(std::round(ScaleDenominator(metres, map_->logicalDpiX()) / 100) * 100, 0, 'f',
                     0)
          : QString();
  if (scale_->text() != text) scale_->setText(text);
}

void MainWindow::UpdateStatus() {
  const forms::ListView& list = panel_.ListView1;
  std::int64_t selected = 0;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    selected += list.Selected(r);
  const bool only = panelWindow_.Table().Model().SelectedOnly();
  selection_->setText(QStringLiteral("%L1 of %L2 selected%3")
                          .arg(selected)
                          .arg(list.RowCount())
                          .arg(only ? QStringLiteral(", the table shows them only") : QString()));
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open..."), this, &MainWindow::OpenWithDialog);
  open->setShortcut(QKeySequence::Open);
  file->addAction(QStringLiteral("&Database..."), this, &MainWindow::OpenDatabaseWithDialog);
  recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
  connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
  FillRecentMenu();
  file->addAction(QStringLiteral("Export Selection &As..."), this, [this] {
    const QString told = ExportSelectionWithDialog(*this, host_.Tree(), panel_,
                                                   ToItemId(panel_.LayerID), SaveFolder());
    if (!told.isEmpty()) statusBar()->showMessage(told);
  });
  file->addSeparator();
  file->addAction(QStringLiteral("&Quit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  undoAction_ = edit->addAction(QStringLiteral("&Undo"), this, &MainWindow::Undo);
  undoAction_->setShortcut(QKeySequence::Undo);
  redoAction_ = edit->addAction(QStringLiteral("&Redo"), this, &MainWindow::Redo);
  redoAction_->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  UpdateUndoActions();

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  QAction* showPanel = panelDock_->toggleViewAction();
  showPanel->setText(QStringLiteral("Search &Panel"));
  view->addAction(showPanel);
  QAction* showLayers = layersDock_->toggleViewAction();
  showLayers->setText(QStringLiteral("&Layers"));
  view->addAction(showLayers);
  QAction* showIdentify = identifyDock_->toggleViewAction();
  showIdentify->setText(QStringLiteral("&Identify Results"));
  view->addAction(showIdentify);
  QAction* showValues = fields_->ValuesDock().toggleViewAction();
  showValues->setText(QStringLiteral("Field &Values"));
  view->addAction(showValues);
  QAction* showStatistics = fields_->StatisticsDock().toggleViewAction();
  showStatistics->setText(QStringLiteral("S&tatistics"));
  view->addAction(showStatistics);
  view->addAction(&panelWindow_.Table().SelectedOnlyAction());
  view->addSeparator();
  basemapAction_ = view->addAction(QStringLiteral("&Basemap"), this, [this](bool shown) {
    map_->ShowBasemap(shown);
    Tick();
  });
  basemapAction_->setCheckable(true);
  basemapAction_->setChecked(map_->BasemapShown());
  basemapAction_->setEnabled(map_->HasBasemap());
  view->addSeparator();
  QAction* fit = view->addAction(QStringLiteral("Zoom to &All"), this, &MainWindow::ZoomToAll);
  fit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  zoomLayerAction_ =
      view->addAction(QStringLiteral("Zoom to &Layer"), this, &MainWindow::ZoomToCurrent);
  QAction* zoomSelection =
      view->addAction(QStringLiteral("Zoom to &Selection"), this, &MainWindow::ZoomToSelection);
  zoomSelection->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));

  QMenu* layer = menuBar()->addMenu(QStringLiteral("&Layer"));
  searchAction_ = layer->addAction(QStringLiteral("&Search Selected Layer"), this,
                                   &MainWindow::SearchSelectedLayer);
  searchAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  layer->addAction(zoomLayerAction_);
  propertiesAction_ =
      layer->addAction(QStringLiteral("&Properties..."), this, &MainWindow::ShowProperties);
  layer->addSeparator();
  showAllAction_ =
      layer->addAction(QStringLiteral("Show &All"), this, [this] { SetCurrentVisible(true); });
  hideAllAction_ =
      layer->addAction(QStringLiteral("&Hide All"), this, [this] { SetCurrentVisible(false); });
  deleteAction_ = layer->addAction(QStringLiteral("&Delete..."), this, &MainWindow::DeleteCurrent);
  deleteAction_->setShortcut(QKeySequence::Delete);
  deleteAction_->setShortcutContext(Qt::WidgetShortcut);
  treeView_->addAction(deleteAction_);

  QMenu* toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
  identifyAction_ = toolsMenu->addAction(QStringLiteral("&Identify"), this, [this](bool on) {
    map_->SetIdentifyTool(on);
    statusBar()->showMessage(on ? QStringLiteral("Click a feature to see its fields; Shift+click "
                                                 "does so without the tool")
                                : QString(),
                             on ? 5000 : 1);
  });
  identifyAction_->setCheckable(true);
  identifyAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  identifyAction_->setToolTip(
      QStringLiteral("Identify: click a feature on the map to see its fields (Shift+click works "
                     "without the tool)"));

  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setObjectName(QStringLiteral("Tools"));
  tools->addAction(open);
  tools->addAction(searchAction_);
  tools->addSeparator();
  tools->addAction(identifyAction_);
  tools->addSeparator();
  tools->addAction(fit);
  tools->addAction(zoomLayerAction_);
  tools->addAction(zoomSelection);
  connect(treeView_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
    if (!treeView_->indexAt(at).isValid()) return;
    UpdateItemActions();
    QMenu menu(this);
    const bool group = SelectedGroup() != 0;
    if (group) menu.addAction(searchAction_);
    menu.addAction(zoomLayerAction_);
    menu.addAction(propertiesAction_);
    menu.addSeparator();
    if (group) {
      menu.addAction(showAllAction_);
      menu.addAction(hideAllAction_);
    }
    menu.addAction(deleteAction_);
    menu.exec(treeView_->viewport()->mapToGlobal(at));
  });
  connect(treeView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &MainWindow::UpdateItemActions);
  UpdateItemActions();
}

void MainWindow::IdentifyAt(double x, double y) {
  const viewer::MapPoint at = host_.Window().MapToPixel({x, y});
  const ItemId item = map_->Scene().FeatureAt(host_.Window().GetCamera(), QPointF(at.x, at.y), 6);
  map_->SetIdentified(item);
  emit map_->identified(item);
}

void MainWindow::UpdateItemActions() {
  const ItemId item = ObjectTreeModel::ItemOf(treeView_->currentIndex());
  const bool group = SelectedGroup() != 0;
  searchAction_->setEnabled(group);
  zoomLayerAction_->setEnabled(item != 0);
  propertiesAction_->setEnabled(item != 0);
  showAllAction_->setEnabled(group);
  hideAllAction_->setEnabled(group);
  deleteAction_->setEnabled(item != 0);
}

void MainWindow::RunCommand(const QString& name, const std::function<void()>& command) {
  {
    viewer::TreeJournal::Step step(*journal_, name.toStdString());
    command();
  }
  Tick();
}

void MainWindow::UpdateUndoActions() {
  if (!undoAction_) return;
  const bool idle = !loading_ && host_.MouseMode() != 1 && host_.TreeUpdatesSuspended() == 0;
  const auto label = [](const char* verb, const std::string& step) {
    return step.empty()
               ? QString::fromLatin1(verb)
               : QStringLiteral("%1 %2").arg(QLatin1String(verb), QString::fromStdString(step));
  };
  const QString undo = label("&Undo", journal_->UndoName());
  const QString redo = label("&Redo", journal_->RedoName());
  if (undoAction_->text() != undo) undoAction_->setText(undo);
  if (redoAction_->text() != redo) redoAction_->setText(redo);
  undoAction_->setEnabled(idle && journal_->CanUndo());
  redoAction_->setEnabled(idle && journal_->CanRedo());
}

void MainWindow::Undo() {
  if (loading_ || host_.MouseMode() == 1 || host_.TreeUpdatesSuspended() > 0) return;
  if (!journal_->CanUndo()) return;
  const std::string name = journal_->UndoName();
  if (!journal_->Undo())
    statusBar()->showMessage(
        QStringLiteral("%1 could not be undone").arg(QString::fromStdString(name)), 5000);
  FollowJournal();
}

void MainWindow::Redo() {
  if (loading_ || host_.MouseMode() == 1 || host_.TreeUpdatesSuspended() > 0) return;
  if (!journal_->CanRedo()) return;
  const std::string name = journal_->RedoName();
  if (!journal_->Redo())
    statusBar()->showMessage(
        QStringLiteral("%1 could not be redone").arg(QString::fromStdString(name)), 5000);
  FollowJournal();
}

void MainWindow::FollowJournal() {
  const viewer::ObjectTree& tree = host_.Tree();
  const ItemId base = ToItemId(panel_.BaseLayerID);
  const ItemId layer = LayerOfItem(tree, base);
  bool touched = false;
  for (const ItemId id : journal_->Touched()) {
    if (id == base || (layer != 0 && LayerOfItem(tree, id) == layer)) {
      touched = true;
      break;
    }
  }
  if (touched && tree.Exists(base)) AssignLayer(base);
  Tick();
}

void MainWindow::ZoomToAll() {
  map_->FitToExtent();
  Tick();
}

void MainWindow::ZoomToCurrent() {
  const ItemId item = ObjectTreeModel::ItemOf(treeView_->currentIndex());
  const ItemId items[] = {item};
  if (const std::optional<viewer::Extent> extent = map_->Scene().ExtentOf(items)) {
    map_->ZoomTo(*extent);
    Tick();
  } else {
    statusBar()->showMessage(QStringLiteral("Nothing there to zoom to"), 5000);
  }
}

void MainWindow::ZoomToSelection() {
  const std::vector<ItemId> items = SelectedRowItems();
  const std::optional<viewer::Extent> extent = map_->Scene().ExtentOf(items);
  if (!extent) {
    statusBar()->showMessage(QStringLiteral("No rows of the search panel are selected"), 5000);
    return;
  }
  map_->ZoomTo(*extent);
  Tick();
}

void MainWindow::PanToRow(std::int64_t row) {
  const forms::ListView& list = panel_.ListView1;
  if (row < 1 || row > list.RowCount()) return;
  const ItemId item = host_.Tree().ItemOfObject(list.RowText(row));
  const ItemId items[] = {item};
  if (const std::optional<viewer::Extent> extent = map_->Scene().ExtentOf(items)) {
    map_->PanTo(extent->minX / 2 + extent->maxX / 2, extent->minY / 2 + extent->maxY / 2);
    Tick();
  }
}

void MainWindow::ShowProperties() {
  const viewer::ObjectTree& tree = host_.Tree();
  const ItemId item = ObjectTreeModel::ItemOf(treeView_->currentIndex());
  if (item == 0) return;
  // Items outside any group share layer 0's style.
  ItemId layer = LayerOfItem(tree, item);
  if (tree.Kind(layer) != viewer::ItemKind::Group) layer = 0;
  const QString name =
      layer == 0 ? QStringLiteral("Items outside layers") : ShownText(tree.Name(layer), 80);
  StyleDialog dialog(name, map_->Styles().StyleOf(layer), FieldNames(tree, layer), this);
  if (dialog.exec() != QDialog::Accepted) return;
  map_->Styles().SetStyle(layer, dialog.Style());
  Tick();
}

void MainWindow::SetCurrentVisible(bool visible) {
  const ItemId group = SelectedGroup();
  if (group == 0) return;
  RunCommand(visible ? QStringLiteral("Show All") : QStringLiteral("Hide All"),
             [&] { SetSubtreeVisible(host_.Tree(), group, visible); });
}

void MainWindow::DeleteCurrent() {
  viewer::ObjectTree& tree = host_.Tree();
  const ItemId item = ObjectTreeModel::ItemOf(treeView_->currentIndex());
  if (item == 0) return;
  const std::int64_t size = SubtreeSize(tree, item);
  const QString question =
      size > 1 ? QStringLiteral("Delete \"%1\" and the %L2 items in it?")
                     .arg(ShownText(tree.Name(item), 80))
                     .arg(size - 1)
               : QStringLiteral("Delete \"%1\"?").arg(ShownText(tree.Name(item), 80));
  if (QMessageBox::question(this, QStringLiteral("Delete"), question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
    return;
  const ItemId base = ToItemId(panel_.BaseLayerID);
  const bool panelsLayer = base != 0 && LayerOfItem(tree, base) == LayerOfItem(tree, item);
  RunCommand(QStringLiteral("Delete"), [&] { tree.Remove(item); });
  // The panel's rows follow the tree: its layer is assigned again while it is there.
  if (panelsLayer) {
    if (tree.Exists(base))
      AssignLayer(base);
    else
      statusBar()->showMessage(QStringLiteral("The search panel's layer was deleted"), 5000);
  }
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
  UpdateUndoActions();
  UpdateScale();
  // The empty map offers the sample and the files opened last.
  const bool empty = host_.Tree().FirstChild(0) == 0;
  if (empty && start_->isHidden()) {
    start_->Fill(FindBundledFile(QString::fromLatin1(kSampleFile)), RecentFiles(*settings_));
    start_->show();
  } else if (!empty && !start_->isHidden()) {
    start_->hide();
  }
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
  // The rows' objects (and their labels) lie in the tree in the rows' order: each is looked for
  // a step on from the one before (as far on as that one was from its own), and near it, before
  // the hash lookup.
  struct Walk {
    ItemId last[2] = {0, 0};  // the last two found
  } objects, labels;
  const auto find = [&](std::string_view objectId, Walk& walk) {
    const auto on = [](ItemId id, std::int64_t step) {
      return static_cast<ItemId>(static_cast<std::uint32_t>(id) + static_cast<std::uint32_t>(step));
    };
    const ItemId guesses[] = {on(walk.last[1], 1),
                              on(walk.last[1], std::int64_t{walk.last[1]} - walk.last[0])};
    const ItemId id =
        tree.ItemOfObject(objectId, guesses, std::span<const ItemId>(walk.last + 1, 1));
    if (id == 0) return;
    walk.last[0] = walk.last[1];
    walk.last[1] = id;
    items.push_back(id);
  };
  for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
    if (!list.Selected(r)) continue;
    find(list.RowText(r), objects);
    if (annotations) {
      const std::string_view label = list.CellAt(r, 2);
      if (!label.empty()) find(label, labels);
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

QString MainWindow::SaveFolder() const {
  const QString file = sources_.FileOf(host_.Tree(), ToItemId(panel_.BaseLayerID));
  return file.isEmpty() ? LastFolder(*settings_) : QFileInfo(file).absolutePath();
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

ItemId MainWindow::ToItemId(const std::string& text) {
  ItemId id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  return error == std::errc() && end == text.data() + text.size() ? id : 0;
}

std::vector<ItemId> MainWindow::Open(const std::string& path, const LoadChoice& choice,
                                     bool quiet) {
  QProgressDialog progress(this);
  progress.setWindowTitle(QStringLiteral("Loading"));
  // Wide enough for its title beside the program's name.
  progress.setMinimumWidth(420);
  const QString source = QString::fromStdString(path);
  progress.setLabelText(QStringLiteral("Opening %1...").arg(ShownSource(source)));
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
  std::vector<std::string> warnings;
  {
    // No frames while the tree is being filled: the map and the tree follow once it is done.
    struct Loading {
      bool& flag;
      explicit Loading(bool& f) : flag(f) { flag = true; }
      ~Loading() { flag = false; }
    } loading(loading_);
    // A load is one step to undo; one that fails or is cancelled leaves none.
    journal_->Begin("Open " + RecentName(source).toStdString());
    try {
      viewer::LoadedSource loaded =
          LoadSource(host_.Tree(), path, choice, report, progressInterval_);
      added = std::move(loaded.added);
      warnings = std::move(loaded.warnings);
    } catch (const LoadCancelled&) {
      journal_->Abandon();
      statusBar()->showMessage(QStringLiteral("Loading cancelled"), 5000);
      throw;
    } catch (const SourceError& e) {
      journal_->Abandon();
      progress.close();
      if (!quiet)
        QMessageBox::warning(this, QStringLiteral("Open"), QString::fromStdString(e.what()));
      throw;
    } catch (...) {
      journal_->Abandon();
      throw;
    }
    journal_->End();
  }
  progress.close();
  map_->FitToExtent();
  Tick();
  if (!added.empty()) {
    const QModelIndex index = treeModel_->IndexOf(added.front());
    treeView_->setCurrentIndex(index);
  }
  // What loaded but may not be what was meant (features left out, fields missing, an export
  // left unfinished beside the file) is said in a box once the load is done, and stays in the
  // status bar until the next message.
  QStringList told(QStringLiteral("Opened %1").arg(ShownSource(source)));
  for (const std::string& warning : warnings)
    told.append(QString::fromStdString(warning));
  statusBar()->showMessage(told.join(QStringLiteral("; ")), warnings.empty() ? 5000 : 0);
  if (!warnings.empty()) {
    if (quiet) {
      for (const std::string& warning : warnings)
        std::cerr << "vxviewer: warning: " << warning << '\n';
    } else {
      QMessageBox::warning(this, QStringLiteral("Open"), told.mid(1).join(QLatin1Char('\n')));
    }
  }
  if (fitTreeOnLoad_) {
    fitTreeOnLoad_ = false;
    ShareWidths(width());
  }
  sources_.Add(added, source);
  if (keepSettings_) {
    AddRecentFile(*settings_, source);
    KeepLastFolder(*settings_, source);
    FillRecentMenu();
  }
  return added;
}

void MainWindow::FillRecentMenu() {
  recentMenu_->clear();
  const QStringList files = RecentFiles(*settings_);
  for (int i = 0; i < files.size(); ++i) {
    const QString& path = files[i];
    QAction* a =
        recentMenu_->addAction(QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(RecentName(path)),
                               this, [this, path] { OpenFile(path); });
    a->setToolTip(ShownSource(path));
    a->setStatusTip(ShownSource(path));
  }
  if (files.isEmpty()) recentMenu_->addAction(QStringLiteral("(none)"))->setEnabled(false);
  recentMenu_->addSeparator();
  recentMenu_
      ->addAction(QStringLiteral("&Clear Menu"), this,
                  [this] {
                    ForgetRecentFile(*settings_);
                    FillRecentMenu();
                  })
      ->setEnabled(!files.isEmpty());
}

void MainWindow::OpenFile(const QString& path) {
  const std::string source = path.toStdString();
  const bool database = viewer::IsDatabaseSource(source);
  LoadChoice choice;
  if (database) {
    const std::optional<std::string> password = AskDatabasePassword(source);
    if (!password) return;
    choice.password = *password;
  }
  try {
    const std::vector<ItemId> added = Open(source, choice);
    if (!added.empty()) AssignLayer(FindLayer(host_.Tree(), {}, added));
  } catch (const SourceError&) {
    // A database that cannot be reached now may be reached later: it stays in the list.
    if (!database) ForgetRecentFile(*settings_, path);
  } catch (const LoadCancelled&) {
  }
}

std::optional<std::string> MainWindow::AskDatabasePassword(const std::string& source) {
  ConnectionCheck check = CheckConnection(source, {});
  std::string password;
  // Asked while the server wants a password libpq has none for, or refuses the one typed; any
  // other failure is the load's to report.
  while (!check.connected && (check.needsPassword || !password.empty())) {
    const QString reason = password.empty() ? QStringLiteral("The server asks for a password.")
                                            : QString::fromStdString(check.message);
    bool ok = false;
    const QString typed = QInputDialog::getText(
        this, QStringLiteral("Database Password"),
        QStringLiteral("%1\n\nPassword for %2:")
            .arg(reason, QString::fromStdString(viewer::DatabaseSourceTitle(source))),
        QLineEdit::Password, {}, &ok);
    if (!ok) return std::nullopt;
    password = typed.toStdString();
    check = CheckConnection(source, password);
  }
  return password;
}

void MainWindow::OpenDatabaseWithDialog() {
  DatabaseDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted || dialog.Table().empty()) return;
  LoadChoice choice;
  choice.password = dialog.Password();
  try {
    const std::vector<ItemId> added = Open(dialog.Source(), choice);
    if (!added.empty()) AssignLayer(FindLayer(host_.Tree(), {}, added));
  } catch (const SourceError&) {
  } catch (const LoadCancelled&) {
  }
}

void MainWindow::OpenWithDialog() {
  OpenDialog dialog(*settings_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    const std::vector<ItemId> added = Open(dialog.Path(), dialog.Choice());
    if (!added.empty()) AssignLayer(FindLayer(host_.Tree(), {}, added));
  } catch (const SourceError&) {
  } catch (const LoadCancelled&) {
  }
}

}  // namespace vx::qt
