// The desktop viewer end to end: the program runs under a virtual X server on the bundled
// sample with a query (and an action) from its command line, saves a screenshot of each window
// and what the windows show, and quits. The state is checked against the sample read here on
// its own, and each screenshot against being blank.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/qt/dock_layout.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string SamplePath() {
  const char* data = std::getenv("VX_TEST_DATA");
  return (fs::path(data ? data : "data") / "world-cities-2000.geojson").string();
}

// The sample's features, read straight from the file.
const json& SampleFeatures() {
  static const json features = [] {
    std::ifstream in(SamplePath());
    return json::parse(in).at("features");
  }();
  return features;
}

// How many of the sample's features `keep` accepts.
std::int64_t CountFeatures(const std::function<bool(const json& properties)>& keep) {
  std::int64_t n = 0;
  for (const json& f : SampleFeatures())
    n += keep(f.at("properties"));
  return n;
}

struct ViewerRun {
  int exitCode = -1;
  std::string errors;  // the program's standard error
  json state;
};

// Runs the viewer under xvfb-run on a screen of `screen` pixels ("WxH") with `args`, the
// screenshot folder `dir` and `source` (none when empty); waits for it to quit (it does so once the
// screenshots are saved). The program's settings go to a folder of the run's own.
ViewerRun RunViewer(const std::vector<std::string>& args, const fs::path& dir,
                    const std::string& source = SamplePath(),
                    const std::string& screen = "1400x740") {
  // What an earlier run left must not pass for this one's.
  for (const char* file : {"viewer.png", "panel.png", "screen.png", "state.json"})
    fs::remove(dir / file);
  QStringList all = {QStringLiteral("-a"), QStringLiteral("-s"),
                     QString::fromStdString("-screen 0 " + screen + "x24"),
                     QStringLiteral(VX_VIEWER_PROGRAM)};
  for (const std::string& a : args)
    all << QString::fromStdString(a);
  all << QStringLiteral("--screenshot") << QString::fromStdString(dir.string());
  if (!source.empty()) all << QString::fromStdString(source);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  fs::create_directories(dir / "config");
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((dir / "config").string()));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VX_XVFB_RUN), all);
  ViewerRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    run.errors = "did not quit in time";
    return run;
  }
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.errors = process.readAllStandardError().toStdString();
  std::ifstream in(dir / "state.json");
  if (in) run.state = json::parse(in, nullptr, false);
  return run;
}

// A screenshot that shows something: the window's size, and more than a handful of colours.
void ExpectShown(const fs::path& file, const json& size) {
  const QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull()) << file;
  EXPECT_EQ(image.width(), size.at(0).get<int>()) << file;
  EXPECT_EQ(image.height(), size.at(1).get<int>()) << file;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 5)
    for (int x = 0; x < image.width(); x += 5)
      colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 8u) << file << " looks blank";
}

// The panel's Execute, Clear Query and Perform > buttons are whole on the screen: each lies
// inside it, the dock shows all of it, and the screen's pixels there are the button's own (as
// the panel's picture has them), not what lies around it.
void ExpectButtonsWhole(const fs::path& dir, const json& state) {
  const QImage screen(QString::fromStdString((dir / "screen.png").string()));
  const QImage panel(QString::fromStdString((dir / "panel.png").string()));
  ASSERT_FALSE(screen.isNull());
  ASSERT_FALSE(panel.isNull());
  const auto rect = [](const json& r) {
    return QRect(r.at(0).get<int>(), r.at(1).get<int>(), r.at(2).get<int>(), r.at(3).get<int>());
  };
  for (const char* name : {"NewSearch", "ClearQuery", "PerformButton", "ClosePar"}) {
    const json& place = state.at("buttons").at(name);
    const QRect onScreen = rect(place.at("screen"));
    const QRect inPanel = rect(place.at("panel"));
    ASSERT_FALSE(onScreen.isEmpty()) << name;
    EXPECT_TRUE(screen.rect().contains(onScreen)) << name;
    EXPECT_EQ(rect(place.at("shown")), inPanel) << name << " is cut";
    if (!screen.rect().contains(onScreen) || !panel.rect().contains(inPanel)) continue;
    int same = 0;
    std::set<QRgb> colours;
    for (int y = 0; y < onScreen.height(); ++y)
      for (int x = 0; x < onScreen.width(); ++x) {
        const QRgb shown = screen.pixel(onScreen.x() + x, onScreen.y() + y);
        same += shown == panel.pixel(inPanel.x() + x, inPanel.y() + y);
        colours.insert(shown);
      }
    EXPECT_GE(same, onScreen.width() * onScreen.height() * 95 / 100) << name;
    // A face, a frame and a caption.
    EXPECT_GT(colours.size(), 3u) << name;
  }
  // The dock scrolls neither way: one scroll bar each way at most, the table's.
  EXPECT_EQ(state.at("panelScrolls"), json::array({false, false}));
}

std::string DataPath(const char* file) {
  const char* data = std::getenv("VX_TEST_DATA");
  return (fs::path(data ? data : "data") / file).string();
}

class ViewerEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "e2e_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  const fs::path shots = fs::path(VX_SCREENSHOT_DIR);
};

TEST_F(ViewerEndToEnd, AQuerySelectsAndShowExclusiveHidesTheRest) {
  const std::int64_t all = static_cast<std::int64_t>(SampleFeatures().size());
  const std::int64_t big =
      CountFeatures([](const json& p) { return p.at("population").get<double>() >= 5000000; });
  ASSERT_GT(big, 0);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::int64_t selected;
    std::string countLabel;
    std::int64_t hidden;
  } cases[] = {
      {"query",
       {"--query", "[population] >= 5000000"},
       big,
       std::to_string(big) + " Objects selected",
       0},
      {"query, invert, show exclusive",
       {"--query", "[population] >= 5000000", "--select", "invert", "--perform", "show"},
       all - big,
       std::to_string(all - big) + " Objects selected",
       big},
      {"query, show exclusive",
       {"--query", "[population] >= 5000000", "--perform", "show"},
       big,
       std::to_string(big) + " Objects selected",
       all - big},
  };
  for (const auto& c : cases) {
    // The last case's pictures stay in build/screenshots/.
    const ViewerRun run = RunViewer(c.args, shots);
    ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.errors;
    ASSERT_TRUE(run.state.is_object()) << c.what << ": " << run.errors;
    const json& s = run.state;
    EXPECT_EQ(s.at("tableRows").get<std::int64_t>(), all) << c.what;
    EXPECT_EQ(s.at("selectedRows").get<std::int64_t>(), c.selected) << c.what;
    EXPECT_EQ(s.at("countLabel").get<std::string>(), c.countLabel) << c.what;
    EXPECT_EQ(s.at("query").get<std::string>(), "[population] >= 5000000") << c.what;
    EXPECT_EQ(s.at("hiddenItems").get<std::int64_t>(), c.hidden) << c.what;
    EXPECT_EQ(s.at("drawnFeatures").get<std::int64_t>(), all - c.hidden) << c.what;
    for (const char* window : {"viewer", "panel"})
      ExpectShown(shots / (std::string(window) + ".png"), s.at("windows").at(window));
  }
}

TEST_F(ViewerEndToEnd, ExportWritesTheSelectedFeaturesToTheFileGiven) {
  const fs::path dir = shots / "export";
  fs::create_directories(dir);
  const fs::path shapefile = dir / "big.shp";
  fs::remove(shapefile);
  const ViewerRun run = RunViewer({"--query", "[population] >= 10000000", "--perform", "export",
                                   "--output", shapefile.string()},
                                  dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(fs::exists(shapefile)) << run.errors;
  EXPECT_TRUE(fs::exists(dir / "big.dbf"));
  // The rows are still there, and nothing was hidden or moved.
  ASSERT_TRUE(run.state.is_object()) << run.errors;
  EXPECT_EQ(run.state.at("hiddenItems").get<std::int64_t>(), 0);
  EXPECT_EQ(run.state.at("topLevel"), json::array({"world-cities-2000"}));
}

TEST_F(ViewerEndToEnd, AnExportThatDoesNotCompleteFailsTheRunAfterTheScreenshots) {
  const fs::path dir = shots / "export-fails";
  fs::create_directories(dir);
  const fs::path shapefile = dir / "missing" / "big.shp";
  const ViewerRun run = RunViewer({"--query", "[population] >= 10000000", "--perform", "export",
                                   "--output", shapefile.string()},
                                  dir);
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_NE(run.errors.find("message: Cannot write '" + shapefile.string() + "': no such folder"),
            std::string::npos)
      << run.errors;
  // The windows are saved all the same, the rows still selected.
  ASSERT_TRUE(run.state.is_object()) << run.errors;
  EXPECT_GT(run.state.at("selectedRows").get<std::int64_t>(), 0);
  EXPECT_TRUE(fs::exists(dir / "panel.png"));
}

TEST_F(ViewerEndToEnd, APanelMessageGoesToStandardErrorWithoutAUser) {
  const ViewerRun run = RunViewer({"--query", "[population] >"}, shots / "bad-query");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("Syntax error in query string"), std::string::npos) << run.errors;
  ASSERT_TRUE(run.state.is_object()) << run.errors;
  EXPECT_EQ(run.state.at("selectedRows").get<std::int64_t>(), 0);
  EXPECT_EQ(run.state.at("countLabel").get<std::string>(), "0 Objects Selected");
}

// The pictures of the viewer at two screen sizes, left in build/screenshots/SIZE/NAME/: a first
// start without a file, the sample over the basemap with a query's selection, the states
// labelled, the identify panel and the table sorted. The window fills the screen, the map at
// least half of it (45 % where the panel needs more to show its composer whole), the panel's
// buttons whole beside it, and each shows what it should.
TEST_F(ViewerEndToEnd, ScreenshotsAtTwoScreenSizesShowWhatEachRunAskedFor) {
  const std::string tokyo = [] {
    for (std::size_t i = 0; i < SampleFeatures().size(); ++i)
      if (SampleFeatures()[i].at("properties").at("name") == "Tokyo")
        return "world-cities-2000:" + std::to_string(i);
    return std::string();
  }();
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string source;
    std::function<void(const json& state, int width)> check;
  } runs[] = {
      {"first-start",
       {},
       "",
       [](const json& s, int) {
         // The empty map offers the sample first.
         EXPECT_EQ(s.at("tableRows").get<int>(), 0);
         ASSERT_FALSE(s.at("start").empty());
         EXPECT_EQ(s.at("start").at(0).get<std::string>(), "Open the sample (2,000 world cities)");
       }},
      {"query",
       {"--query", "[population] >= 5000000"},
       SamplePath(),
       [](const json& s, int) {
         EXPECT_EQ(s.at("selectedRows").get<int>(), 46);
         EXPECT_TRUE(s.at("basemap").get<bool>());
         EXPECT_EQ(s.at("start"), json::array());
       }},
      {"states",
       {"--layer", "states", "--annotate", "name", "--extent", "-125,24,-66,50"},
       DataPath("us-states-10m.topojson"),
       [](const json& s, int width) {
         EXPECT_EQ(s.at("tableRows").get<int>(), 56);
         EXPECT_GT(s.at("labelsPlaced").get<int>(), width > 1200 ? 25 : 8);
       }},
      {"identify",
       {"--query", "[country] #EQUALS# 'JP'", "--extent", "128,30,146,46", "--identify",
        "139.69171,35.6895"},
       SamplePath(),
       [&tokyo](const json& s, int) {
         EXPECT_EQ(s.at("identified").get<std::string>(), tokyo);
         EXPECT_TRUE(s.at("identifyShown").get<bool>());
       }},
      {"sorted",
       {"--query", "[population] >= 5000000", "--sort", "name"},
       SamplePath(),
       [](const json& s, int) {
         EXPECT_EQ(s.at("sort").at("column").get<std::string>(), "name");
         const json& first = s.at("sort").at("firstCells");
         ASSERT_EQ(first.size(), 3u);
         EXPECT_LE(first[0].get<std::string>(), first[1].get<std::string>());
         EXPECT_LE(first[1].get<std::string>(), first[2].get<std::string>());
       }},
  };
  for (const auto& [width, height] : {std::pair{1600, 1000}, {1024, 700}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const auto& r : runs) {
      SCOPED_TRACE(size + " " + r.name);
      const fs::path dir = shots / size / r.name;
      const ViewerRun run = RunViewer(r.args, dir, r.source, size);
      ASSERT_EQ(run.exitCode, 0) << run.errors;
      ASSERT_TRUE(run.state.is_object()) << run.errors;
      r.check(run.state, width);
      // The window takes the whole screen, the map a fair part of it.
      const json& windows = run.state.at("windows");
      EXPECT_EQ(windows.at("viewer").at(0).get<int>(), width);
      EXPECT_EQ(windows.at("viewer").at(1).get<int>(), height);
      EXPECT_GE(windows.at("map").at(0).get<int>(), width * vx::qt::kMapLeast / 100);
      ExpectShown(dir / "screen.png", json::array({width, height}));
      ExpectButtonsWhole(dir, run.state);
      // The tree is as wide as its names.
      EXPECT_EQ(run.state.at("treeNamesCut").get<int>(), 0);
    }
  }
}

}  // namespace

// The viewer run with the display variables of the environment removed and `set` added.
struct HeadlessRun {
  int exitCode = -1;
  QProcess::ExitStatus exitStatus = QProcess::CrashExit;
  QByteArray out, err;
};
HeadlessRun RunWithoutDisplay(const QStringList& args,
                              const std::vector<std::pair<const char*, const char*>>& set = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  for (const auto& [name, value] : set)
    env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(VX_VIEWER_PROGRAM), args);
  HeadlessRun run;
  if (!process.waitForFinished(30000)) return run;
  run.exitCode = process.exitCode();
  run.exitStatus = process.exitStatus();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// Asked for its usage or its version, the viewer gives it without a display (no X server, no
// platform set): Qt's own start, which needs one, is never reached.
TEST(ViewerUsage, IsGivenWithoutADisplay) {
  const struct {
    const char* flag;
    const char* out;  // how stdout begins
  } cases[] = {
      {"--help", "usage: vxviewer "}, {"-h", "usage: vxviewer "}, {"--version", "vxviewer 1."}};
  for (const auto& c : cases) {
    const HeadlessRun run = RunWithoutDisplay({QString::fromLatin1(c.flag)});
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << c.flag;
    EXPECT_EQ(run.exitCode, 0) << c.flag;
    EXPECT_TRUE(run.out.startsWith(c.out)) << c.flag << ": " << run.out.toStdString();
    EXPECT_EQ(run.err, QByteArray()) << c.flag;
  }
}

// Started without a display, the viewer says which variable is missing and that vxsearch runs
// without one, and ends with status 1: never Qt's abort. A display that is named but cannot be
// opened ends the same way.
TEST(ViewerUsage, AStartWithoutADisplaySaysWhatIsMissing) {
  const QStringList source = {QString::fromStdString(SamplePath())};
  const struct {
    std::vector<std::pair<const char*, const char*>> set;
    QStringList args;
    const char* names;  // what the message names
  } cases[] = {
      {{}, source, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {{{"QT_QPA_PLATFORM", "xcb"}}, source, "DISPLAY is not set"},
      {{{"QT_QPA_PLATFORM", "wayland"}}, source, "WAYLAND_DISPLAY is not set"},
      {{{"QT_QPA_PLATFORM", "offscreen"}},
       QStringList{"-platform", "xcb"} + source,
       "DISPLAY is not set"},
      {{{"DISPLAY", ":7391"}}, source, "no display can be opened (DISPLAY is \":7391\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    const HeadlessRun run = RunWithoutDisplay(c.args, c.set);
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    const std::string err = run.err.toStdString();
    EXPECT_NE(err.find("vxviewer: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.names), std::string::npos) << err;
    EXPECT_NE(err.find("vxsearch runs the search panel without one"), std::string::npos) << err;
    EXPECT_EQ(run.out, QByteArray());
  }
  // A platform that needs no display starts (and the usage error shows it got that far).
  const HeadlessRun offscreen = RunWithoutDisplay({"--bogus"}, {{"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(offscreen.exitCode, 2);
  EXPECT_TRUE(offscreen.err.contains("vxviewer: unknown option --bogus\n"))
      << offscreen.err.toStdString();
}
