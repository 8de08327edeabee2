// The viewer's map view as a user drives it: presses by mouse mode, click zoom, fitting the
// camera to the data, the view's size, the cursor file, and event receivers that fail.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "tests/temp_folder.h"
#include "viewer/host/viewer_host.h"

namespace vx::viewer {
namespace {

// Records presses and frames; can set the handled flag or fail every event.
class Sink : public KXEvents {
 public:
  void OnLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    Record('L', flags, x, y, handled);
  }
  void OnRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    Record('R', flags, x, y, handled);
  }
  void OnFrame() override {
    events.push_back("frame");
    if (fail) throw RuntimeError(err::kTypeMismatch, "sink failed", "test");
  }
  std::vector<std::string> events;
  bool handle = false;
  bool fail = false;

 private:
  void Record(char button, std::int32_t flags, std::int32_t x, std::int32_t y,
              std::int32_t& handled) {
    events.push_back(std::string(1, button) + " " + std::to_string(flags) + " " +
                     std::to_string(x) + " " + std::to_string(y));
    if (handle) handled = 1;
    if (fail) throw RuntimeError(err::kTypeMismatch, "sink failed", "test");
  }
};

MapPoint Under(const ViewerHost& host, double px, double py) {
  return host.Window().PixelToMap(px, py);
}

TEST(MapView, PressesGoToTheSinksAndTheViewerNavigatesOnlyInMouseMode0) {
  const struct {
    const char* name;
    std::int32_t mode;
    bool left;
    bool handled;  // the sink sets the handled flag
    double scale;  // the scale afterwards (from 1)
  } cases[] = {
      {"mode 0 left zooms in", 0, true, false, 1 / kClickZoom},
      {"mode 0 right zooms out", 0, false, false, kClickZoom},
      {"mode 0 handled by a sink", 0, true, true, 1},
      {"mode 1 left", 1, true, false, 1},
      {"mode 1 right", 1, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerHost host;
    auto sink = std::make_shared<Sink>();
    sink->handle = c.handled;
    host.Advise(sink);
    host.Window().SetCamera(Camera{100, 200, 1, 400, 300});
    host.SetMouseMode(c.mode);
    const MapPoint before = Under(host, 50, 60);
    if (c.left)
      host.LeftButtonDown(50, 60);
    else
      host.RightButtonDown(50, 60);
    EXPECT_EQ(sink->events, (std::vector<std::string>{c.left ? "L 1 50 60" : "R 2 50 60"}));
    EXPECT_DOUBLE_EQ(host.Window().GetCamera().scale, c.scale);
    // The cursor moved to the press; the map point under it stays put.
    Variant buttons, x, y;
    host.GetMouseInfo(buttons, x, y);
    EXPECT_EQ(x, Variant(std::int32_t{50}));
    EXPECT_EQ(y, Variant(std::int32_t{60}));
    EXPECT_DOUBLE_EQ(Under(host, 50, 60).x, before.x);
    EXPECT_DOUBLE_EQ(Under(host, 50, 60).y, before.y);
  }
}

TEST(MapView, ZoomStaysWithinPositiveNormalScales) {
  MapWindow window;
  for (int i = 0; i < 3000; ++i)
    window.ZoomAt(10, 10, 0.5);
  EXPECT_GE(window.GetCamera().scale, std::numeric_limits<double>::min());
  for (int i = 0; i < 6000; ++i)
    window.ZoomAt(10, 10, 2);
  EXPECT_LE(window.GetCamera().scale, std::numeric_limits<double>::max());
  EXPECT_TRUE(std::isfinite(window.GetCamera().centerX));
  EXPECT_TRUE(std::isfinite(window.GetCamera().centerY));
  // Zoomed out as far as it goes, the view's corners are still map points.
  for (const auto& [x, y] : {std::pair{0, 0}, {800, 600}}) {
    EXPECT_TRUE(std::isfinite(window.PixelToMap(x, y).x)) << x;
    EXPECT_TRUE(std::isfinite(window.PixelToMap(x, y).y)) << y;
  }
  const Camera before = window.GetCamera();
  for (double factor : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    window.ZoomAt(10, 10, factor);
  EXPECT_EQ(window.GetCamera().scale, before.scale);
  EXPECT_EQ(window.GetCamera().centerX, before.centerX);
}

TEST(MapView, TheGroundIsTheGlobeOrTheDataGrownByHalf) {
  const struct {
    const char* what;
    Extent data;
    bool geographic;
    Extent ground;
  } cases[] = {
      {"cities", {-120, -40, 150, 60}, true, kGlobe},
      {"past the antimeridian", {170, 50, 190, 70}, true, {-180, -90, 190, 90}},
      {"a plane", {0, 0, 10, 20}, false, {-5, -10, 15, 30}},
      {"one point", {3, 4, 3, 4}, false, {2, 3, 4, 5}},
      {"a line", {0, 7, 10, 7}, false, {-5, 6, 15, 8}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GroundOf(c.data, c.geographic), c.ground) << c.what;

  // A press anywhere on the ground hits the map; beyond it nothing.
  ViewerHost host;
  const ItemId layer = host.Tree().AddGroup(0, "L");
  host.Tree().AddFeature(layer, "a", FeatureData{"a", 0, 0, 0, ""});
  host.Tree().AddFeature(layer, "b", FeatureData{"b", 10, 10, 0, ""});
  // A feature without a geometry has no place, whatever its position says.
  FeatureData none{"n", 500, -500, 0, ""};
  none.geometry.kind = GeometryKind::None;
  host.Tree().AddFeature(layer, "n", none);
  EXPECT_EQ(*host.MapExtent(), (Extent{0, 0, 10, 10}));
  host.Window().SetCamera(Camera{5, 5, 1, 100, 100});  // x -45..55, y -45..55
  host.Window().SetGround(GroundOf(*host.MapExtent(), false));
  const struct {
    std::int32_t px, py, hit;
    double x, y;
  } presses[] = {
      {50, 50, kHitMap, 5, 5},      // on the data
      {45, 55, kHitMap, 0, 0},      // its corner
      {41, 50, kHitMap, -4, 5},     // off the data, on the ground
      {40, 60, kHitMap, -5, -5},    // the ground's corner
      {39, 50, kHitNothing, 0, 0},  // beyond it
      {50, 70, kHitNothing, 0, 0},
  };
  for (const auto& p : presses) {
    Variant hit, x, h, y, extra;
    host.PixelToWorld(p.px, p.py, hit, x, h, y, extra);
    EXPECT_EQ(hit, Variant(p.hit)) << p.px << "," << p.py;
    EXPECT_EQ(x, Variant(p.x)) << p.px << "," << p.py;
    EXPECT_EQ(y, Variant(p.y)) << p.px << "," << p.py;
  }
}

TEST(MapView, FitsTheCameraToTheDataAndResizes) {
  ViewerHost host;
  host.FitToData();  // no data: the camera stays
  EXPECT_EQ(host.Window().GetCamera().scale, 1);
  const ItemId layer = host.Tree().AddGroup(0, "L");
  host.Tree().AddFeature(layer, "a", FeatureData{"a", -50, 10, 0, ""});
  host.Tree().AddFeature(layer, "b", FeatureData{"b", 150, 40, 0, ""});
  host.Window().SetViewSize(220, 100);
  host.FitToData();
  const Camera& camera = host.Window().GetCamera();
  EXPECT_EQ(camera.centerX, 50);
  EXPECT_EQ(camera.centerY, 25);
  EXPECT_EQ(camera.scale, 1);  // 200 map units over 220 - 2 * 10 pixels
  Variant hit, x, h, y, extra;
  host.PixelToWorld(110, 50, hit, x, h, y, extra);
  EXPECT_EQ(hit, Variant(kHitMap));
  EXPECT_EQ(x, Variant(50.0));
  EXPECT_EQ(y, Variant(25.0));
  host.PixelToWorld(5, 50, hit, x, h, y, extra);  // in the margin
  EXPECT_EQ(hit, Variant(kHitNothing));

  // A new size keeps the centre and the scale; sizes below 1 pixel are 1.
  host.Window().SetViewSize(640, 480);
  Variant left, top, width, height;
  host.GetViewRect(left, top, width, height);
  EXPECT_EQ(width, Variant(std::int32_t{640}));
  EXPECT_EQ(height, Variant(std::int32_t{480}));
  EXPECT_EQ(host.Window().GetCamera().centerX, 50);
  EXPECT_EQ(host.Window().GetCamera().scale, 1);
  host.Window().SetViewSize(0, -5);
  EXPECT_EQ(host.Window().GetCamera().width, 1);
  EXPECT_EQ(host.Window().GetCamera().height, 1);

  // Data spanning nearly all doubles still gives a usable camera.
  constexpr double kHuge = std::numeric_limits<double>::max();
  host.Window().SetViewSize(400, 300);
  host.Window().Fit(Extent{-kHuge, -kHuge, kHuge, kHuge});
  EXPECT_EQ(host.Window().GetCamera().centerX, 0);
  EXPECT_TRUE(std::isfinite(host.Window().GetCamera().scale));
}

TEST(MapView, AnUnreadableCursorFileKeepsTheDefaultCursor) {
  namespace fs = std::filesystem;
  const fs::path good = fs::read_symlink("/proc/self/exe").parent_path() / "cursor_m.cur";
  const vx::testing::TempFolder folder("vx_map_view");
  const fs::path bad = folder / "bad.cur";
  std::ofstream(bad) << "not a cursor";
  ViewerHost host;
  host.SetMouseMode(1);
  EXPECT_EQ(host.ShownCursor(), nullptr);
  host.SetCursorFile(good.string());
  ASSERT_NE(host.ShownCursor(), nullptr);
  EXPECT_EQ(host.ShownCursor()->width, 32);
  host.SetMouseMode(0);
  EXPECT_EQ(host.ShownCursor(), nullptr);  // the picking cursor shows in mouse mode 1 only
  host.SetMouseMode(1);
  for (const fs::path& path : {bad, folder / "no_such.cur", fs::path()}) {
    host.SetCursorFile(good.string());
    EXPECT_NO_THROW(host.SetCursorFile(path.string()));
    EXPECT_EQ(host.CursorFile(), path.string());
    EXPECT_FALSE(host.CursorFileImage().has_value());
    EXPECT_EQ(host.ShownCursor(), nullptr);
  }
}

TEST(MapView, AFailingSinkStopsNeitherTheOthersNorTheViewer) {
  ViewerHost host;
  auto failing = std::make_shared<Sink>();
  auto next = std::make_shared<Sink>();
  failing->fail = true;
  host.Advise(failing);
  host.Advise(next);
  const auto expectFailure = [](const std::function<void()>& event) {
    try {
      event();
      ADD_FAILURE() << "the sink's failure was lost";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), "sink failed");
    }
  };
  expectFailure([&] { host.RenderFrame(); });
  expectFailure([&] { host.LeftButtonDown(1, 2); });
  expectFailure([&] { host.RightButtonDown(3, 4); });
  EXPECT_EQ(next->events, (std::vector<std::string>{"frame", "L 1 1 2", "R 2 3 4"}));
  EXPECT_EQ(host.FramesDrawn(), 1u);
  // The viewer's own handling still ran: zoomed in, then out again.
  EXPECT_DOUBLE_EQ(host.Window().GetCamera().scale, 1);
  EXPECT_NE(host.Window().GetCamera().centerX, 0);
}

}  // namespace
}  // namespace vx::viewer
