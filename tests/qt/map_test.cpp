// The map: what the scene draws (hidden items and everything in hidden groups left out,
// highlights on top, the rubber band), frames only while shown and unlocked, mouse presses in
// sent to the host's receivers (theirs alone in picking mode), dragging and zooming otherwise, and
// the picking cursor from the panel's cursor file.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include "app/qt/map_view.h"
#include "platform/error.h"
#include "qt_fixture.h"
#include "query/area_clause.h"

namespace vx::qt::testing {
namespace {

using viewer::FeatureData;

// Records the host events it receives.
struct Sink : KXEvents {
  struct Press {
    bool left;
    std::int32_t x, y;
  };
  void OnLButtonDown(std::int32_t, std::int32_t x, std::int32_t y, std::int32_t&) override {
    presses.push_back({true, x, y});
  }
  void OnRButtonDown(std::int32_t, std::int32_t x, std::int32_t y, std::int32_t&) override {
    presses.push_back({false, x, y});
  }
  void OnFrame() override {
    ++frames;
    if (failFrames) Raise(err::kObjectNotSet);
  }
  std::vector<Press> presses;
  int frames = 0;
  bool failFrames = false;  // every frame event raises a run-time error
};

// Group A (shown) holds f1 at (10, 10) and f2 at (20, 20); group B (hidden) holds f3 at
// (30, 30); a label at (-10, -10) and the rubber band around (0..6, 0..6) sit on top.
class MapSceneTest : public ::testing::Test {
 protected:
  MapSceneTest() {
    App();
    a = tree.AddGroup(0, "A");
    f1 = tree.AddFeature(a, "f1", FeatureData{"f1", 10, 10, 0, ""});
    f2 = tree.AddFeature(a, "f2", FeatureData{"f2", 20, 20, 0, ""});
    b = tree.AddGroup(0, "B");
    f3 = tree.AddFeature(b, "f3", FeatureData{"f3", 30, 30, 0, ""});
    label = tree.AddAnnotation(0, "Paris", FeatureData{"l1", -10, -10, 0, "Paris"});
    band = tree.AddPolygon(0, "BBox");
    for (auto [x, y] : {std::pair{0, 0}, {0, 6}, {6, 6}, {6, 0}})
      tree.AddVertex(band, {double(x), 1.0, double(y)});
    tree.SetVisible(f2, false);
    tree.SetVisible(b, false);
  }
  // The pixel of map point (x, y): 1 map unit per pixel, (0, 0) at the view's centre.
  QRgb At(double x, double y) {
    scene.Render(image, camera);
    return image.pixel(static_cast<int>(x + 50), static_cast<int>(50 - y));
  }

  viewer::ObjectTree tree;
  ItemId a, f1, f2, b, f3, label, band;
  MapScene scene{tree};
  viewer::Camera camera{0, 0, 1, 100, 100};
  QImage image{100, 100, QImage::Format_RGB32};
};

TEST_F(MapSceneTest, HiddenItemsAndHiddenGroupsAreNotDrawn) {
  ASSERT_TRUE(scene.Update());
  EXPECT_FALSE(scene.Update());  // nothing changed
  EXPECT_EQ(scene.PointCount(), 1u);
  EXPECT_EQ(scene.LabelCount(), 1u);
  EXPECT_EQ(scene.PolygonCount(), 1u);
  const struct {
    ItemId item;
    bool drawn;
    double x, y;
  } items[] = {{f1, true, 10, 10}, {f2, false, 20, 20}, {f3, false, 30, 30}};
  for (const auto& i : items) {
    EXPECT_EQ(scene.IsDrawn(i.item), i.drawn) << tree.Name(i.item);
    EXPECT_EQ(At(i.x, i.y), i.drawn ? MapScene::kFeature : MapScene::kBackground)
        << tree.Name(i.item);
  }
  // Showing the item (and the group) brings it back at the next update.
  tree.SetVisible(f2, true);
  tree.SetVisible(b, true);
  ASSERT_TRUE(scene.Update());
  EXPECT_EQ(At(20, 20), MapScene::kFeature);
  // Each layer (top-level group) in a colour of its own.
  EXPECT_EQ(At(30, 30), PaletteColor(1));
  // The rubber band is filled, and follows its vertices.
  EXPECT_NE(At(3, 3), MapScene::kBackground);
  tree.SetVertex(band, 2, {-6, 1.0, -6});
  tree.SetVertex(band, 1, {0, 1.0, -6});
  tree.SetVertex(band, 3, {-6, 1.0, 0});
  ASSERT_TRUE(scene.Update());
  EXPECT_EQ(At(3, 3), MapScene::kBackground);
  EXPECT_NE(At(-3, -3), MapScene::kBackground);
}

TEST_F(MapSceneTest, SelectedAndEditedItemsAreHighlighted) {
  scene.Update();
  const struct {
    std::vector<ItemId> selected, edited;
    QRgb color;
  } cases[] = {
      {{}, {}, MapScene::kFeature},       {{f1}, {}, MapScene::kSelected},
      {{}, {f1}, MapScene::kEdited},      {{f1}, {f1}, MapScene::kEdited},
      {{f2, f3}, {}, MapScene::kFeature},
  };
  for (const auto& c : cases) {
    scene.SetMarks(c.selected, c.edited);
    EXPECT_EQ(At(10, 10), c.color);
  }
  // A highlighted dot is larger than a plain one.
  scene.SetMarks({f1}, {});
  EXPECT_EQ(At(12, 12), MapScene::kSelected);
  scene.SetMarks({}, {});
  EXPECT_EQ(At(12, 12), MapScene::kBackground);
}

TEST_F(MapSceneTest, LinesAndPolygonsAreDrawnInTheirOwnGeometry) {
  // A road along x = -30 and a park from (20, -40) to (40, -20), in group A.
  const ItemId road = tree.AddFeature(a, "road", FeatureData{"road", -30, 0, 0, ""},
                                      WkbOf("LINESTRING (-30 -30, -30 30)"));
  const ItemId park = tree.AddFeature(a, "park", FeatureData{"park", 30, -30, 0, ""},
                                      WkbOf("POLYGON ((20 -40, 40 -40, 40 -20, 20 -20, 20 -40), "
                                            "(28 -32, 32 -32, 32 -28, 28 -28, 28 -32))"));
  ASSERT_TRUE(scene.Update());
  EXPECT_EQ(scene.ShapeCount(), 2u);
  EXPECT_EQ(scene.PointCount(), 1u);  // f1 only: the shapes are no dots
  EXPECT_EQ(At(-30, 10), MapScene::kFeature);
  EXPECT_EQ(At(-30, 40), MapScene::kBackground);  // beyond the road's end
  const QRgb inside = At(24, -24);
  EXPECT_NE(inside, MapScene::kBackground);
  EXPECT_NE(inside, MapScene::kFeature);          // filled, lighter than the outline
  EXPECT_EQ(At(30, -30), MapScene::kBackground);  // the hole
  EXPECT_EQ(At(30, 0), MapScene::kBackground);    // at its position, no dot
  // Highlighted and hidden shapes.
  scene.SetMarks({road}, {});
  EXPECT_EQ(At(-30, 10), MapScene::kSelected);
  tree.SetVisible(park, false);
  ASSERT_TRUE(scene.Update());
  EXPECT_FALSE(scene.IsDrawn(park));
  EXPECT_EQ(At(24, -24), MapScene::kBackground);
  tree.SetVisible(a, false);
  ASSERT_TRUE(scene.Update());
  EXPECT_EQ(At(-30, 10), MapScene::kBackground);
}

TEST(CursorImage, BecomesAQtCursorWithItsPixelsAndHotSpot) {
  App();
  viewer::CursorImage image;
  image.width = 4;
  image.height = 3;
  image.hotspotX = 3;
  image.hotspotY = 1;
  image.pixels.assign(12, 0);
  image.pixels[1 * 4 + 2] = 0xff000000;  // black, opaque
  image.pixels[2 * 4 + 0] = 0xffffffff;  // white, opaque
  const QCursor cursor = ToQCursor(image);
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(3, 1));
  const QImage shown = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), QSize(4, 3));
  EXPECT_EQ(shown.pixel(2, 1), 0xff000000u);
  EXPECT_EQ(shown.pixel(0, 2), 0xffffffffu);
  EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
}

class MapViewTest : public ViewerTest {
 protected:
  MapViewTest() {
    LoadSample();
    V().Main().show();
    QCoreApplication::processEvents();
    V().Host().Advise(sink);
  }
  MapView& Map() { return V().Main().Map(); }
  std::shared_ptr<Sink> sink = std::make_shared<Sink>();
};

TEST_F(MapViewTest, FramesAreDrawnWhileShownAndNeverWhileRenderingIsLocked) {
  viewer::ViewerHost& host = V().Host();
  const struct {
    const char* state;
    std::function<void()> enter, leave;
    bool frames;
  } cases[] = {
      {"shown", [] {}, [] {}, true},
      {"locked", [&] { host.SetRenderLock(1); }, [&] { host.SetRenderLock(0); }, false},
      {"hidden", [&] { V().Main().hide(); }, [&] { V().Main().show(); }, false},
  };
  for (const auto& c : cases) {
    c.enter();
    const std::uint64_t drawn = host.FramesDrawn();
    const int frames = sink->frames;
    // A change that needs a new image: it is rendered only on a drawn frame.
    viewer::Camera camera = host.Window().GetCamera();
    camera.centerX += 1;
    host.Window().SetCamera(camera);
    const std::uint64_t renders = Map().Renders();
    V().Main().Tick();
    EXPECT_EQ(host.FramesDrawn() > drawn, c.frames) << c.state;
    EXPECT_EQ(sink->frames > frames, c.frames) << c.state;
    EXPECT_EQ(Map().Renders() > renders, c.frames) << c.state;
    c.leave();
  }
  // An unchanged view is not rendered again.
  V().Main().Tick();
  const std::uint64_t renders = Map().Renders();
  V().Main().Tick();
  EXPECT_EQ(Map().Renders(), renders);
}

TEST_F(MapViewTest, AFailingFrameHandlerIsReportedAndTheFramesGoOn) {
  sink->failFrames = true;
  const int frames = sink->frames;
  const std::uint64_t drawn = V().Host().FramesDrawn();
  for (int i = 0; i < 3; ++i)
    EXPECT_NO_THROW(V().Main().Tick());
  EXPECT_EQ(sink->frames, frames + 3);
  EXPECT_EQ(V().Host().FramesDrawn(), drawn + 3);
  EXPECT_TRUE(V().Main().statusBar()->currentMessage().startsWith("Frame event failed"))
      << V().Main().statusBar()->currentMessage().toStdString();
}

TEST_F(MapViewTest, PickingModeSendsPressesToTheHostAndNavigationMovesTheCamera) {
  viewer::ViewerHost& host = V().Host();
  const viewer::Camera before = host.Window().GetCamera();
  QTest::mousePress(&Map(), Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(&Map(), QPoint(130, 80));
  QTest::mouseRelease(&Map(), Qt::LeftButton, {}, QPoint(130, 80));
  // The receivers hear of the press that starts the drag as well.
  ASSERT_EQ(sink->presses.size(), 1u);
  EXPECT_EQ(QPoint(sink->presses[0].x, sink->presses[0].y), QPoint(100, 100));
  sink->presses.clear();
  const viewer::Camera moved = host.Window().GetCamera();
  EXPECT_DOUBLE_EQ(moved.centerX, before.centerX - 30 * before.scale);
  EXPECT_DOUBLE_EQ(moved.centerY, before.centerY - 20 * before.scale);

  host.SetMouseMode(1);
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, QPoint(50, 60));
  QTest::mouseClick(&Map(), Qt::RightButton, {}, QPoint(70, 80));
  ASSERT_EQ(sink->presses.size(), 2u);
  EXPECT_TRUE(sink->presses[0].left);
  EXPECT_EQ(QPoint(sink->presses[0].x, sink->presses[0].y), QPoint(50, 60));
  EXPECT_FALSE(sink->presses[1].left);
  EXPECT_EQ(QPoint(sink->presses[1].x, sink->presses[1].y), QPoint(70, 80));
  EXPECT_EQ(host.Window().GetCamera().centerX, moved.centerX);
  // The cursor position the host reports is the mouse's over the map.
  QTest::mouseMove(&Map(), QPoint(33, 44));
  Variant buttons, x, y;
  host.GetMouseInfo(buttons, x, y);
  EXPECT_EQ(ToLong(x), 33);
  EXPECT_EQ(ToLong(y), 44);
  // The wheel zooms about the cursor.
  host.SetMouseMode(0);
  const viewer::MapPoint under = host.Window().PixelToMap(200, 150);
  QWheelEvent wheel(QPointF(200, 150), Map().mapToGlobal(QPointF(200, 150)), {}, {0, 120},
                    Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&Map(), &wheel);
  EXPECT_LT(host.Window().GetCamera().scale, moved.scale);
  const viewer::MapPoint still = host.Window().PixelToMap(200, 150);
  EXPECT_NEAR(still.x, under.x, 1e-9);
  EXPECT_NEAR(still.y, under.y, 1e-9);
}

TEST_F(MapViewTest, ThousandsOfWheelClicksLeaveEveryPixelAFiniteMapPoint) {
  viewer::MapWindow& window = V().Host().Window();
  auto wheel = [&](int clicks, int delta) {
    for (int i = 0; i < clicks; ++i) {
      QWheelEvent event(QPointF(200, 150), Map().mapToGlobal(QPointF(200, 150)), {}, {0, delta},
                        Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(&Map(), &event);
    }
  };
  auto finite = [&] {
    const viewer::Camera& c = window.GetCamera();
    for (const QPoint corner : {QPoint(0, 0), QPoint(c.width, c.height), QPoint(200, 150)}) {
      const viewer::MapPoint p = window.PixelToMap(corner.x(), corner.y());
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
    return c.scale > 0 && std::isfinite(c.scale);
  };
  for (const int delta : {-120, 120}) {
    wheel(3300, delta);
    EXPECT_TRUE(finite()) << "after 3300 clicks of " << delta;
    // The map still zooms the other way.
    const double scale = window.GetCamera().scale;
    wheel(1, -delta);
    EXPECT_NE(window.GetCamera().scale, scale);
  }
}

TEST_F(MapViewTest, TheCursorFileIsTheMapsCursorWhilePicking) {
  viewer::ViewerHost& host = V().Host();
  // The drawn picking cursor lies beside the test program.
  const std::string file =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cursor_m.cur").string();
  const struct {
    std::string file;
    int mode;
    Qt::CursorShape shape;
  } cases[] = {
      {"", 0, Qt::OpenHandCursor},
      {file, 1, Qt::BitmapCursor},
      {file, 0, Qt::OpenHandCursor},
      {"/no/such/cursor_m.cur", 1, Qt::CrossCursor},
  };
  for (const auto& c : cases) {
    if (!c.file.empty()) host.SetCursorFile(c.file);
    host.SetMouseMode(c.mode);
    V().Main().Tick();
    EXPECT_EQ(Map().cursor().shape(), c.shape) << c.file << " mode " << c.mode;
  }
}

TEST_F(MapViewTest, APickWithTheMouseWritesTheCornersAndTheClause) {
  viewer::ViewerHost& host = V().Host();
  VXSearch& panel = V().Panel();
  PanelWindow& panelView = V().PanelView();
  panelView.show();
  QCoreApplication::processEvents();
  // Entry 0 of the field list is the location: it shows the area picker.
  auto* fields = Widget<QListWidget>("SearchAttribute");
  QTest::mouseClick(fields->viewport(), Qt::LeftButton, {},
                    fields->visualItemRect(fields->item(0)).center());
  ASSERT_TRUE(Widget("PivotFrame")->isVisibleTo(&panelView));
  QTest::mouseClick(Widget("GetPoint1"), Qt::LeftButton);
  EXPECT_EQ(host.MouseMode(), 1);
  // Docked beside the map, the panel stays in view during the pick.
  EXPECT_TRUE(panelView.isVisible());
  EXPECT_FALSE(V().Main().isMinimized());
  V().Main().Tick();
  EXPECT_EQ(Map().cursor().shape(), Qt::BitmapCursor);

  // The corners: the map points under two pixels on the map, the first upper left of the
  // second.
  const viewer::Extent e = host.MapExtent().value();
  auto pixelAt = [&](double fx, double fy) {
    const viewer::MapPoint p = host.Window().MapToPixel(
        {e.minX + fx * (e.maxX - e.minX), e.maxY - fy * (e.maxY - e.minY)});
    return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const QPoint first = pixelAt(0.3, 0.2);
  const QPoint second = pixelAt(0.8, 0.7);
  const viewer::MapPoint a = host.Window().PixelToMap(first.x(), first.y());
  const viewer::MapPoint b = host.Window().PixelToMap(second.x(), second.y());
  QTest::mouseClick(&Map(), Qt::LeftButton, {}, first);
  EXPECT_EQ(panel.PickState, 2);
  // The corners are written as the variants' standard text of the map point.
  EXPECT_EQ(Widget<QLineEdit>("X1Text")->text().toStdString(), ToText(Variant(a.x)));
  EXPECT_EQ(Widget<QLineEdit>("Y1Text")->text().toStdString(), ToText(Variant(a.y)));
  // While the mouse moves, frames drag the rubber band's far corner after it.
  const ItemId band = host.Tree().FindByName("BBox");
  ASSERT_NE(band, 0);
  QTest::mouseMove(&Map(), second);
  V().Main().Tick();
  ASSERT_EQ(host.Tree().Vertices(band).size(), 4u);
  EXPECT_DOUBLE_EQ(host.Tree().Vertices(band)[2].x, b.x);
  EXPECT_DOUBLE_EQ(host.Tree().Vertices(band)[2].y, b.y);
  EXPECT_TRUE(Map().Scene().IsDrawn(band));

  QTest::mouseClick(&Map(), Qt::LeftButton, {}, second);
  EXPECT_EQ(panel.PickState, 0);
  EXPECT_EQ(host.MouseMode(), 0);
  EXPECT_TRUE(panelView.isVisible());
  EXPECT_FALSE(panelView.window()->isMinimized());
  const std::string clause = AreaClause(panel.X1Text.Text(), panel.Y1Text.Text(),
                                        panel.X2Text.Text(), panel.Y2Text.Text());
  EXPECT_EQ(panel.Query.Text(), clause);
  EXPECT_EQ(Widget<QPlainTextEdit>("Query")->toPlainText().toStdString(), clause);
  V().Main().Tick();
  EXPECT_EQ(Map().cursor().shape(), Qt::OpenHandCursor);

  // The clause selects exactly the features inside the rectangle.
  QTest::mouseClick(Widget("NewSearch"), Qt::LeftButton);
  std::int64_t inside = 0;
  for (ItemId f : host.Tree().Children(std::stoi(panel.LayerID))) {
    const std::optional<viewer::ObjectPosition> d = host.Tree().Position(f);
    inside += d && d->x >= a.x && d->x <= b.x && d->y <= a.y && d->y >= b.y;
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(Widget<QLabel>("FoundObjects")->text().toStdString(),
            std::to_string(inside) + " Objects selected");
}

}  // namespace
}  // namespace vx::qt::testing
