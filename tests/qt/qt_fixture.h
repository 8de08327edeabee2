// Widget tests of the desktop viewer on Qt's offscreen platform: the application, a viewer with
// the sample loaded, answering modal dialogs and popups from inside their event loops, and
// geometries as well-known binary.
#pragma once

#include <gtest/gtest.h>

#include <ogr_geometry.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/qt/main_window.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_model.h"
#include "app/qt/source_loader.h"
#include "app/qt/viewer_program.h"

namespace vx::qt::testing {

// The application every test shares (created once, offscreen unless a platform is set).
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The bundled sample's path.
inline std::string SamplePath() {
  const char* data = std::getenv("VX_TEST_DATA");
  return (std::filesystem::path(data ? data : "data") / "world-cities-2000.geojson").string();
}

// The well-known binary (ISO, little-endian) of a geometry given as text.
inline std::vector<std::uint8_t> WkbOf(const char* wkt) {
  OGRGeometry* g = nullptr;
  EXPECT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &g), OGRERR_NONE) << wkt;
  const std::unique_ptr<OGRGeometry> owned(g);
  std::vector<std::uint8_t> bytes(g ? static_cast<std::size_t>(g->WkbSize()) : 0);
  if (g) g->exportToWkb(wkbNDR, bytes.data(), wkbVariantIso);
  return bytes;
}

// Calls `act` with the first visible window of type W (a message box, a menu, a dialog) from
// inside the event loop that shows it; gives up after three seconds.
template <typename W>
void OnNextShown(std::function<void(W*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto deadline = std::make_shared<QDeadlineTimer>(3000);
  QObject::connect(timer, &QTimer::timeout, [timer, deadline, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(found);
        return;
      }
    }
    if (deadline->hasExpired()) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start();
}

// Forwards a list view's announcements to the model, as the panel's window does
// (for a result table model tried without the window).
struct Forward : forms::ControlObserver {
  explicit Forward(ResultTableModel& m) : model(m) {}
  void OnChanged(const forms::Control&, const forms::Change& change) override {
    model.Apply(change);
  }
  ResultTableModel& model;
};

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() { App(); }

  // The viewer, created on first use at `dpi`, with its layout kept in a file of the test's
  // own.
  Viewer& V() {
    if (!viewer) viewer = std::make_unique<Viewer>(dpi, SettingsFile());
    return *viewer;
  }
  // Where the viewer keeps its layout (a fresh folder per test).
  QString SettingsFile() const { return settingsDir.filePath(QStringLiteral("vxviewer.ini")); }
  // The panel's window taken out of the main window's dock and shown on its own at its design
  // size, for tests of what the window builds from the form.
  PanelWindow& PanelAlone() {
    PanelWindow& panel = V().PanelView();
    V().Main().ReleasePanel();
    panel.resize(panel.DesignSize());
    panel.show();
    return panel;
  }
  // Loads the sample and hands its layer to the panel; returns the layer group.
  ItemId LoadSample() {
    const std::vector<ItemId> added = V().Main().Open(SamplePath(), {}, true);
    const ItemId layer = FindLayer(V().Host().Tree(), {}, added);
    V().Main().AssignLayer(layer);
    return layer;
  }
  // The widget of a child control, as type W.
  template <typename W = QWidget>
  W* Widget(std::string_view name) {
    auto* w = qobject_cast<W*>(V().PanelView().WidgetOf(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  std::optional<double> dpi = 96;
  QTemporaryDir settingsDir;
  std::unique_ptr<Viewer> viewer;
};

}  // namespace vx::qt::testing
