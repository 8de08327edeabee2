// The desktop viewer as a whole: the reference host with its object tree, the search panel
// created against it, the panel's window and the main window; and the program's command line.
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/options/common_options.h"
#include "app/qt/qt_ui.h"
#include "control/vxsearch.h"
#include "platform/objects.h"
#include "platform/ui.h"
#include "viewer/host/viewer_host.h"

namespace vx::qt {

class MainWindow;
class PanelWindow;

// What the command line asks for: besides the common options (the operand a dataset or scene
// file to open, --screenshot the folder to save a PNG of each window in, then quit), these.
struct ViewerOptions : options::CommonOptions {
  std::optional<viewer::Extent> extent = {};      // the part of the map to show once loaded
  std::optional<std::string> sortColumn = {};     // the result table sorted by this column
  bool sortDescending = false;                    // ... the other way
  std::optional<viewer::MapPoint> identify = {};  // then the feature at this map point identified
};

// Exit statuses, as the command-line program has them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitPanelError = 1;  // the panel could not be created, or an action
                                           // the command line asked for reported a failure
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSource = 3;
inline constexpr int kExitScreenshot = 4;
inline constexpr int kExitNoDisplay = 1;  // no display to open the windows on

// Reads the program's arguments (without the program name, after Qt took its own): the options
// to run with, or the status to end with at once, after printing the usage or the version on
// `out` or why the usage is bad on `err`.
std::variant<ViewerOptions, int> ReadViewerOptions(const std::vector<std::string>& args,
                                                   std::ostream& out, std::ostream& err);

class Viewer {
 public:
  // Creates the host, the panel and the main window with the panel docked in it (not shown).
  // `panelDpi` fixes the panel's dpi; `settingsFile` is where the windows' layout is kept
  // (empty: the user's settings). Throws the panel's creation error.
  explicit Viewer(std::optional<double> panelDpi = std::nullopt, const QString& settingsFile = {});
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // Opens the options' source, hands its layer to the panel and runs the query. Returns the
  // exit status to end with when it fails (kExitOk when it did not).
  int Start(const ViewerOptions& options);
  // Whether the Perform entry Start clicked reported a failure in a message box.
  bool PerformFailed() const { return performFailed_; }
  // Shows the main window, with the panel docked in it, as it was left (see
  // MainWindow::ShowWithLayout); `fresh` ignores the layout kept.
  void Show(bool fresh = false);
  // Whether the main window and the panel are shown on the display and the map has drawn a
  // frame.
  bool ReadyForScreenshots() const;
  // Draws what is pending and writes "viewer.png" (the main window), "panel.png" (the panel),
  // "screen.png" (the whole screen, where the platform can grab it) and "state.json"
  // (StateReport) into `dir`, creating it; false with `error` set when a file cannot be written.
  bool SaveScreenshots(const QString& dir, QString& error);

  viewer::ViewerHost& Host() { return *host_; }
  VXSearch& Panel() { return *panel_; }
  QtUi& Ui() { return ui_; }
  PanelWindow& PanelView() { return *panelWindow_; }
  MainWindow& Main() { return *mainWindow_; }

 private:
  ObjectRegistry registry_;
  QtUi ui_;
  std::shared_ptr<viewer::ViewerHost> host_;
  std::unique_ptr<VXSearch> panel_;
  std::unique_ptr<PanelWindow> panelWindow_;
  std::unique_ptr<MainWindow> mainWindow_;
  bool performFailed_ = false;  // the Perform entry Start clicked reported a failure
};

// The whole program once QApplication exists: parses `args`, starts, and runs the event loop
// (or saves the screenshots and returns).
int RunViewer(const std::vector<std::string>& args);

}  // namespace vx::qt
