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

#include "app/qt/form_style.h"
#include "app/qt/main_window.h"
#include "app/qt/map_view.h"
#include "app/qt/panel_window.h"
#include "app/qt/result_table_view.h"
#include "app/qt/source_loader.h"
#include "app/qt/state_report.h"
#include "platform/error.h"
#include "viewer/host_registry.h"

namespace vx::qt {

namespace {
// How long the screenshot mode waits for the display to show the windows.
constexpr int kScreenshotTimeoutMs = 20000;
}  // namespace

const char* const kViewerUsage =
    "usage: vxviewer [--layer NAME|ID] [--annotate FIELD] [--query TEXT]\n"
    "                [--select all|clear|invert] [--perform NAME] [--answer yes|no]\n"
    "                [--output PATH] [--extent MINX,MINY,MAXX,MAXY] [--sort COLUMN[:desc]]\n"
    "                [--identify X,Y] [--screenshot DIR] [SOURCE]\n"
    "SOURCE is a scene file (.json with \"layers\") or any vector dataset GDAL opens.\n"
    "--query types TEXT into the query box and runs it; --select then clicks a selection\n"
    "button and --perform a Perform menu entry: show, hide, copy, group, export, edit,\n"
    "annotations or delete; one that reports a failure makes the exit status 1.\n"
    "--extent shows that part of the map, --sort sorts the result table by a column and\n"
    "--identify shows the fields of the feature at map point X,Y.\n"
    "--screenshot saves viewer.png and panel.png into DIR once that is done, with state.json\n"
    "(what the windows show), then quits. Without a user at the screen, questions are\n"
    "answered with --answer (yes unless told) and the save dialog returns --output.\n";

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

std::optional<ViewerOptions> ParseViewerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  ViewerOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    std::optional<std::string> v;
    if (a == "--layer") {
      if (!(v = value())) return std::nullopt;
      o.layer = *v;
    } else if (a == "--annotate") {
      if (!(o.annotate = value())) return std::nullopt;
    } else if (a == "--query") {
      if (!(o.query = value())) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!(o.screenshotDir = value())) return std::nullopt;
    } else if (a == "--select") {
      if (!(v = value())) return std::nullopt;
      const char* const buttons[] = {"all", "clear", "invert"};
      for (int b = 0; b < 3; ++b)
        if (*v == buttons[b]) o.select = b;
      if (!o.select) {
        error = "--select takes all, clear or invert, not " + *v;
        return std::nullopt;
      }
    } else if (a == "--perform") {
      if (!(v = value())) return std::nullopt;
      for (int e = 0; e < static_cast<int>(std::size(kPerformNames)); ++e)
        if (*v == kPerformNames[e]) o.perform = e;
      if (!o.perform) {
        error = "unknown Perform entry " + *v;
        return std::nullopt;
      }
    } else if (a == "--answer") {
      if (!(v = value())) return std::nullopt;
      if (*v != "yes" && *v != "no") {
        error = "--answer takes yes or no, not " + *v;
        return std::nullopt;
      }
      o.answer = *v == "yes" ? kAnswerYes : kAnswerNo;
    } else if (a == "--output") {
      if (!(v = value())) return std::nullopt;
      o.output = *v;
    } else if (a == "--extent" || a == "--identify") {
      if (!(v = value())) return std::nullopt;
      const std::vector<double> numbers = Numbers(*v);
      const std::size_t wanted = a == "--extent" ? 4 : 2;
      if (numbers.size() != wanted ||
          (wanted == 4 && !(numbers[0] < numbers[2] && numbers[1] < numbers[3]))) {
        error = a == "--extent" ? "--extent takes MINX,MINY,MAXX,MAXY, not " + *v
                                : "--identify takes X,Y, not " + *v;
        return std::nullopt;
      }
      if (wanted == 4)
        o.extent = viewer::Extent{numbers[0], numbers[1], numbers[2], numbers[3]};
      else
        o.identify = viewer::MapPoint{numbers[0], numbers[1]};
    } else if (a == "--sort") {
      if (!(v = value())) return std::nullopt;
      std::string column = *v;
      for (const char* suffix : {":desc", ":asc"}) {
        const std::string s(suffix);
        if (column.size() > s.size() && column.ends_with(s)) {
          o.sortDescending = s == ":desc";
          column.resize(column.size() - s.size());
        }
      }
      o.sortColumn = column;
    } else if (a == "--help" || a == "-h") {
      error.clear();
      return std::nullopt;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else if (o.source.empty()) {
      o.source = a;
    } else {
      error = "more than one SOURCE";
      return std::nullopt;
    }
  }
  if (!o.source.empty() || (o.layer.empty() && !o.query && !o.annotate && !o.select && !o.perform &&
                            !o.extent && !o.sortColumn && !o.identify))
    return o;
  error = "--layer, --annotate, --query, --select and --perform need a SOURCE";
  return std::nullopt;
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
  if (options.source.empty()) return kExitOk;
  // A layer given by name also chooses which layer of a dataset is loaded.
  const bool byName =
      !options.layer.empty() && options.layer.find_first_not_of("0123456789") != std::string::npos;
  LoadChoice choice{byName ? options.layer : std::string(), options.annotate};
  const bool quiet = options.screenshotDir.has_value();
  ItemId layer = 0;
  try {
    const std::vector<ItemId> added = mainWindow_->Open(options.source, choice, quiet);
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
  if (options.select) {
    panelWindow_->Run([&] {
      if (*options.select == 0)
        panel_->SelectAll_Click();
      else if (*options.select == 1)
        panel_->ClearAll_Click();
      else
        panel_->Invert_Click();
    });
  }
  if (options.perform) {
    // As from the menu: only an entry the user could choose.
    const forms::Control* entry =
        panel_->PerformEntries().at(static_cast<std::size_t>(*options.perform));
    if (!entry->Visible() || !entry->Enabled()) {
      std::cerr << "vxviewer: the Perform menu's \"" << entry->Caption()
                << "\" cannot be chosen now\n";
      return kExitUsage;
    }
    // The entry reports a failure (an export that did not complete) in a message box.
    const std::size_t before = ui_.FailureBoxes();
    panelWindow_->Run([&] { panel_->PerformMenuEntry_Click(*options.perform); });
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
  mainWindow_->Map().DrawFrame();
  QCoreApplication::processEvents();
  const std::pair<QWidget*, const char*> windows[] = {{mainWindow_.get(), "viewer.png"},
                                                      {panelWindow_.get(), "panel.png"}};
  for (const auto& [window, name] : windows) {
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    if (!window->grab().save(path, "PNG")) {
      error = QStringLiteral("cannot write %1").arg(path);
      return false;
    }
  }
  // The whole screen as well, where the platform can take it (an X server can, the offscreen
  // platform cannot).
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QPixmap shot = screen->grabWindow(0);
    if (!shot.isNull()) shot.save(QDir(dir).filePath(QStringLiteral("screen.png")), "PNG");
  }
  const QString statePath = QDir(dir).filePath(QStringLiteral("state.json"));
  std::ofstream state(statePath.toStdString());
  state << StateReport(*this).dump(2) << '\n';
  if (!state.flush()) {
    error = QStringLiteral("cannot write %1").arg(statePath);
    return false;
  }
  return true;
}

int RunViewer(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<ViewerOptions> options = ParseViewerOptions(args, error);
  if (!options) {
    if (!error.empty()) std::cerr << "vxviewer: " << error << '\n';
    std::cerr << kViewerUsage;
    return kExitUsage;
  }
  std::unique_ptr<Viewer> viewer;
  try {
    viewer = std::make_unique<Viewer>();
  } catch (const RuntimeError& e) {
    std::cerr << "vxviewer: the search panel cannot be created: " << e.description() << '\n';
    return kExitPanelError;
  }
  viewer->Ui().SetInteractive(!options->screenshotDir, options->answer, options->output);
  // A run without a user opens as on a first start and keeps no layout.
  viewer->Main().SetKeepSettings(!options->screenshotDir);
  viewer->Show(options->screenshotDir.has_value());
  QCoreApplication::processEvents();
  const int status = viewer->Start(*options);
  if (status != kExitOk) return status;
  // The run fails at its end when the action its command line asked for reported a failure.
  const auto ending = [&viewer](int code) {
    return code == kExitOk && viewer->PerformFailed() ? kExitPanelError : code;
  };
  if (!options->screenshotDir) return ending(QApplication::exec());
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
      if (!viewer->SaveScreenshots(QString::fromStdString(*options->screenshotDir), why)) {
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
