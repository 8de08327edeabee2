#include "app/qt/viewer_program.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>

#include "app/options/command_line.h"
#include "app/qt/form_style.h"
#include "app/qt/main_window.h"
#include "app/qt/map_view.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_view.h"
#include "app/qt/source_loader.h"
#include "app/qt/state_report.h"
#include "control/event_handlers.h"
#include "platform/error.h"
#include "viewer/host_registry.h"

namespace vx::qt {

namespace {
// How long the screenshot mode waits for the display to show the windows.
constexpr int kScreenshotTimeoutMs = 20000;
constexpr options::Program kProgram = options::Program::kViewer;
using options::OptionId;
}  // namespace

namespace {

// The comma-separated numbers of `text`; none when one of them is no number.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> numbers;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string piece = text.substr(at, comma - at);
    double value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() ||
        !std::isfinite(value))
      return {};
    numbers.push_back(value);
    at = comma + 1;
  }
  return numbers;
}

}  // namespace

std::variant<ViewerOptions, int> ReadViewerOptions(const std::vector<std::string>& args,
                                                   std::ostream& out, std::ostream& err) {
  const options::Reading reading = options::ReadCommandLine(kProgram, args);
  if (const std::optional<int> status = options::Answer(kProgram, reading, out, err))
    return *status;
  const options::CommandLine& line = reading.line;
  const auto bad = [&err](const std::string& message) {
    return options::ReportBadUsage(kProgram, message, err);
  };
  ViewerOptions o{options::CommonOptionsOf(line)};
  for (const std::string& extent : line.Values(OptionId::kExtent)) {
    const std::vector<double> n = Numbers(extent);
    if (n.size() != 4 || !(n[0] < n[2] && n[1] < n[3]))
      return bad("--extent takes MINX,MINY,MAXX,MAXY, not " + extent);
    o.extent = viewer::Extent{n[0], n[1], n[2], n[3]};
  }
  for (const std::string& identify : line.Values(OptionId::kIdentify)) {
    const std::vector<double> n = Numbers(identify);
    if (n.size() != 2) return bad("--identify takes X,Y, not " + identify);
    o.identify = viewer::MapPoint{n[0], n[1]};
  }
  for (std::string column : line.Values(OptionId::kSort)) {
    for (const char* suffix : {":desc", ":asc"}) {
      const std::string s(suffix);
      if (column.size() > s.size() && column.ends_with(s)) {
        o.sortDescending = s == ":desc";
        column.resize(column.size() - s.size());
      }
    }
    o.sortColumn = column;
  }
  if (o.operand.empty() && (!o.layer.empty() || o.query || o.annotate || o.select || o.perform ||
                            o.extent || o.sortColumn || o.identify))
    return bad("--layer, --annotate, --query, --select and --perform need a SOURCE");
  return o;
}

Viewer::Viewer(std::optional<double> panelDpi, const QString& settingsFile)
    : host_(std::make_shared<viewer::ViewerHost>()) {
  InstallFontSubstitutes();
  viewer::RegisterHostObjects(registry_, host_);
  panel_ = std::make_unique<VXSearch>(registry_, ui_);
  panelWindow_ = std::make_unique<PanelWindow>(*panel_, ui_, panelDpi);
  mainWindow_ = std::make_unique<MainWindow>(*host_, *panel_, *panelWindow_, settingsFile);
  ui_.SetPanelWindow(
      panelWindow_.get(),
      [w = panelWindow_.get()](float x, float y) { return w->TwipsToGlobal(x, y); },
      [m = mainWindow_.get()](int command) { m->ShowPanel(command); });
  ui_.SetSaveFolder([m = mainWindow_.get()] { return m->SaveFolder(); });
}

Viewer::~Viewer() {
  // The windows go before the panel they show; the panel's window is the viewer's own, so the
  // main window lets go of it first.
  mainWindow_->ReleasePanel();
  mainWindow_.reset();
  panelWindow_.reset();
}

void Viewer::Show(bool fresh) {
  mainWindow_->ShowWithLayout(fresh);
}

int Viewer::Start(const ViewerOptions& options) {
  if (options.operand.empty()) return kExitOk;
  LoadChoice choice{options.LayerName(), options.annotate};
  const bool quiet = options.screenshot.has_value();
  ItemId layer = 0;
  try {
    const std::vector<ItemId> added = mainWindow_->Open(options.operand, choice, quiet);
    layer = FindLayer(host_->Tree(), options.layer, added);
  } catch (const SourceError& e) {
    std::cerr << "vxviewer: " << e.what() << '\n';
    return kExitSource;
  } catch (const LoadCancelled&) {
    return kExitOk;
  }
  mainWindow_->AssignLayer(layer);
  if (options.query) {
    // Typed into the query box, then Execute clicked, as a user would.
    panel_->Query.SetText(*options.query);
    panelWindow_->Run([&] { panel_->NewSearch_Click(); });
  }
  if (options.select)
    panelWindow_->Run([&] { ClickHandlerNamed(options.select->button)(*panel_); });
  if (options.perform) {
    // As from the menu: only an entry the user could choose.
    if (const auto refused = RefusedPerformEntry(*panel_, options.perform->name)) {
      std::cerr << "vxviewer: " << *refused << '\n';
      return kExitUsage;
    }
    // The entry reports a failure (an export that did not complete) in a message box.
    const std::size_t before = ui_.FailureBoxes();
    panelWindow_->Run([&] { panel_->PerformMenuEntry_Click(options.perform->code); });
    performFailed_ = ui_.FailureBoxes() > before;
  }
  if (options.extent) mainWindow_->Map().ZoomTo(*options.extent);
  if (options.sortColumn) {
    const forms::ListView& list = panel_->ListView1;
    int column = 0;
    for (int c = 1; c <= list.ColumnCount() && column == 0; ++c)
      if (list.ColumnText(c) == *options.sortColumn) column = c;
    if (column == 0) {
      std::cerr << "vxviewer: the result table has no column \"" << *options.sortColumn << "\"\n";
      return kExitUsage;
    }
    panelWindow_->Table().SortBy(column - 1,
                                 options.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
  mainWindow_->Tick();
  if (options.identify) mainWindow_->IdentifyAt(options.identify->x, options.identify->y);
  return kExitOk;
}

bool Viewer::ReadyForScreenshots() const {
  const QWindow* window = mainWindow_->windowHandle();
  if (!window || !window->isExposed() || !panelWindow_->isVisible()) return false;
  return host_->FramesDrawn() > 0;
}

bool Viewer::SaveScreenshots(const QString& dir, QString& error) {
  if (!QDir().mkpath(dir)) {
    error = QStringLiteral("cannot create %1").arg(dir);
    return false;
  }
  mainWindow_->Tick();
  // A frame is drawn and waiting events are handled before the grab, so the pictures and the state
  // report follow the steps just run.
  mainWindow_->Map().DrawFrame();
  QCoreApplication::processEvents();
  const std::pair<QWidget*, const char*> windows[] = {{mainWindow_.get(), "viewer.png"},
                                                      {panelWindow_.get(), "panel.png"}};
  for (const auto& [window, name] : windows) {
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    // grab() renders the widget itself, so a window lying over it does not appear in the picture.
    if (!window->grab().save(path, "PNG")) {
      error = QStringLiteral("cannot write %1").arg(path);
      return false;
    }
  }
  // The whole screen as well, where the platform can take it (an X server can, the offscreen
  // platform cannot).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Window 0 stands for the whole screen. This picture is an extra: failing to take or save it
    // does not fail the call.
    const QPixmap shot = screen->grabWindow(0);
    if (!shot.isNull()) shot.save(QDir(dir).filePath(QStringLiteral("screen.png")), "PNG");
  }
  const QString statePath = QDir(dir).filePath(QStringLiteral("state.json"));
  std::ofstream state(statePath.toStdString());
  state << StateReport(*this).dump(2) << '\n';
  // Flushing first brings out write errors still held in the buffer; a file that could not be
  // opened fails this test as well.
  if (!state.flush()) {
    error = QStringLiteral("cannot write %1").arg(statePath);
    return false;
  }
  return true;
}

int RunViewer(const std::vector<std::string>& args) {
  const std::variant<ViewerOptions, int> read = ReadViewerOptions(args, std::cout, std::cerr);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const ViewerOptions* options = &std::get<ViewerOptions>(read);
  std::unique_ptr<Viewer> viewer;
  try {
    viewer = std::make_unique<Viewer>();
  } catch (const RuntimeError& e) {
    std::cerr << "vxviewer: the search panel cannot be created: " << e.description() << '\n';
    return kExitPanelError;
  }
  // Without a user, questions are answered yes unless told.
  viewer->Ui().SetInteractive(!options->screenshot,
                              options->answerYes.value_or(true) ? kAnswerYes : kAnswerNo,
                              options->output.value_or(""));
  // A run without a user opens as on a first start and keeps no layout.
  viewer->Main().SetKeepSettings(!options->screenshot);
  viewer->Show(options->screenshot.has_value());
  QCoreApplication::processEvents();
  const int status = viewer->Start(*options);
  if (status != kExitOk) return status;
  // The run fails at its end when the action its command line asked for reported a failure.
  const auto ending = [&viewer](int code) {
    return code == kExitOk && viewer->PerformFailed() ? kExitPanelError : code;
  };
  if (!options->screenshot) return ending(QApplication::exec());
  // Once both windows are on the screen and the map has drawn a frame, save them; a display
  // that never shows them ends the run after a while instead of hanging.
  int result = kExitOk;
  const QDeadlineTimer deadline(kScreenshotTimeoutMs);
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!viewer->ReadyForScreenshots()) {
      if (!deadline.hasExpired()) return;
      std::cerr << "vxviewer: the windows were not shown on the display in time\n";
      result = kExitScreenshot;
    } else {
      QString why;
      if (!viewer->SaveScreenshots(QString::fromStdString(*options->screenshot), why)) {
        std::cerr << "vxviewer: " << why.toStdString() << '\n';
        result = kExitScreenshot;
      }
    }
    poll.stop();
    QApplication::quit();
  });
  poll.start();
  QApplication::exec();
  return ending(result);
}

}  // namespace vx::qt
