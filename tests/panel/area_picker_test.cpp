// Picking a rectangle in the viewer's map view: the pick button, the host's mouse and frame
// events with the rubber band, the add button, cancelling, and failures on the way.
#include <filesystem>
#include <functional>

#include "host/kx_polygon.h"
#include "panel_fixture.h"
#include "viewer/host/cursor_file.h"

namespace vx::testing {
namespace {

using viewer::Camera;

// A map point, as the rubber band's vertices hold them.
struct XY {
  double x, y;
  friend bool operator==(const XY&, const XY&) = default;
};

std::ostream& operator<<(std::ostream& out, const XY& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

using Band = std::vector<XY>;
using Calls = std::vector<std::string>;

// Four sites with a text field; the map's extent is their bounding box, x and y 10..90. The
// camera shows 0.5 map units per pixel around (50, 50) in a 400 x 300 view, so pixel (px, py)
// shows map point (50 + (px - 200) / 2, 50 - (py - 150) / 2) and the map covers px 120..280,
// py 70..230. The panel starts in rectangle mode, as choosing "# Pivot Location #" leaves it.
class AreaPickerTest : public PanelTest {
 protected:
  void SetUp() override {
    layer = Tree().AddGroup(0, "Sites");
    Site("sw", 10, 10);
    Site("ne", 90, 90);
    Site("mid", 50, 50);
    Site("west", 20, 60);
    Assign(layer);
    host->Window().SetCamera(Camera{50, 50, 0.5, 400, 300});
    Panel().SearchAttribute.SetListIndex(0);
    Panel().SearchAttribute_Click();
  }
  void Site(std::string id, double x, double y) {
    Feature(layer, id, AttributeText({{"Name", "0,8", id}}), x, y);
  }

  // The rubber-band polygons in the tree, oldest first.
  std::vector<ItemId> Bands() {
    std::vector<ItemId> bands;
    for (ItemId id : Tree().Children(0))
      if (Tree().Kind(id) == viewer::ItemKind::Polygon) bands.push_back(id);
    return bands;
  }
  // The vertices of the newest rubber band (none when there is no band).
  Band Vertices() {
    Band band;
    const auto bands = Bands();
    if (bands.empty()) return band;
    for (const viewer::Vertex& v : Tree().Vertices(bands.back()))
      band.push_back({v.x, v.y});
    return band;
  }
  // The cursor moves to a pixel and one frame is drawn.
  void Hover(std::int32_t px, std::int32_t py) {
    host->SetMousePosition(px, py);
    host->RenderFrame();
  }
  // Starts a pick and presses its first corner at pixel (160, 110), map point (30, 70).
  void FirstCorner() {
    Panel().GetPoint1_Click();
    host->LeftButtonDown(160, 110);
  }
  // The host calls `action` makes.
  Calls CallsOf(const std::function<void()>& action) {
    host->Faults().ClearCallLog();
    host->Faults().EnableCallLog(true);
    action();
    host->Faults().EnableCallLog(false);
    return host->Faults().CallLog();
  }
  std::vector<std::string> Corners() {
    VXSearch& p = Panel();
    return {p.X1Text.Text(), p.Y1Text.Text(), p.X2Text.Text(), p.Y2Text.Text()};
  }

  ItemId layer = 0;
};

TEST_F(AreaPickerTest, APickDragsTheRubberBandAndAppendsTheClause) {
  VXSearch& p = Panel();
  p.GetPoint1_Click();
  EXPECT_EQ(p.PickState, 1);
  EXPECT_EQ(host->MouseMode(), 1);
  EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized}));
  // Before the first corner a frame draws no band.
  Hover(200, 150);
  EXPECT_TRUE(Bands().empty());

  host->LeftButtonDown(160, 110);
  EXPECT_EQ(p.PickState, 2);
  EXPECT_EQ(Corners(), (std::vector<std::string>{"30", "70", "", ""}));
  ASSERT_EQ(Bands().size(), 1u);
  EXPECT_EQ(Tree().Name(Bands()[0]), "BBox");
  EXPECT_EQ(host->ItemOption(Bands()[0]), 0);
  EXPECT_EQ(Vertices(), Band(4, {30, 70}));

  // Frame by frame the band spans the first corner and the map point under the cursor, on
  // either side of the corner; vertex 0 stays on the corner.
  const struct {
    std::int32_t px, py;
    Band band;
  } frames[] = {
      {200, 150, {{30, 70}, {30, 50}, {50, 50}, {50, 70}}},
      {240, 190, {{30, 70}, {30, 30}, {70, 30}, {70, 70}}},
      {140, 90, {{30, 70}, {30, 80}, {20, 80}, {20, 70}}},
      {160, 110, {{30, 70}, {30, 70}, {30, 70}, {30, 70}}},
      {240, 190, {{30, 70}, {30, 30}, {70, 30}, {70, 70}}},
  };
  for (const auto& f : frames) {
    Hover(f.px, f.py);
    EXPECT_EQ(Vertices(), f.band) << f.px << "," << f.py;
  }

  const Camera before = host->Window().GetCamera();
  host->LeftButtonDown(240, 190);
  EXPECT_EQ(p.PickState, 0);
  EXPECT_EQ(Corners(), (std::vector<std::string>{"30", "70", "70", "30"}));
  EXPECT_EQ(p.Query.Text(), " (([X]>=30 AND [X]<=70) AND ([Y]<=70 AND [Y]>=30))");
  EXPECT_EQ(host->MouseMode(), 0);
  EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized, kShowNormal}));
  EXPECT_EQ(p.RubberBand, nullptr);
  // The presses of the pick were the panel's: the viewer did not zoom on them.
  EXPECT_EQ(host->Window().GetCamera().scale, before.scale);
  // The band stays in the tree as last drawn, and frames no longer move it.
  Hover(280, 230);
  EXPECT_EQ(Vertices(), (Band{{30, 70}, {30, 30}, {70, 30}, {70, 70}}));

  p.NewSearch_Click();
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true, false}));
}

TEST_F(AreaPickerTest, PickedCornersAreWrittenAsTheStandardTextOfTheirValues) {
  // A camera whose map points need more than 15 digits to read back: the corner texts are the
  // 15-digit texts all the same, the clause holds them as they stand, and the band's vertices
  // 1 and 3 are placed from the first corner's texts.
  host->Window().SetCamera(Camera{170.0 / 9, 45.6, 0.1, 400, 300});
  host->SetMapExtent(viewer::Extent{-1000, -1000, 1000, 1000});
  const double x2 = 170.0 / 9 + (333 - 200) * 0.1;
  const double y2 = 45.6 - (17 - 150) * 0.1;
  ASSERT_NE(ParseNumber(ToText(Variant(x2))), x2);  // the case the 15 digits do not cover
  Panel().GetPoint1_Click();
  host->LeftButtonDown(200, 150);
  EXPECT_EQ(Corners(), (std::vector<std::string>{"18.8888888888889", "45.6", "", ""}));
  Hover(333, 17);
  EXPECT_EQ(Vertices(), (Band{{170.0 / 9, 45.6}, {18.8888888888889, y2}, {x2, y2}, {x2, 45.6}}));
  host->LeftButtonDown(333, 17);
  EXPECT_EQ(Corners(), (std::vector<std::string>{"18.8888888888889", "45.6", ToText(Variant(x2)),
                                                 ToText(Variant(y2))}));
  EXPECT_EQ(Panel().Query.Text(), " (([X]>=18.8888888888889 AND [X]<=" + ToText(Variant(x2)) +
                                      ") AND ([Y]<=45.6 OR [Y]>=" + ToText(Variant(y2)) + "))");
}

TEST_F(AreaPickerTest, ACornerBeyondTheRangeOfADoubleIsAnOverflowInTheBox) {
  VXSearch& p = Panel();
  p.Query.SetText("[Name] = 'mid'");
  p.X1Text.SetText("1e400");
  p.Y1Text.SetText("50");
  p.X2Text.SetText("20");
  p.Y2Text.SetText("40");
  p.PivotAdd_Click();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Overflow" + std::string(kPanelErrorSource)}));
  EXPECT_EQ(p.Query.Text(), "[Name] = 'mid'");
  // During a pick such a first corner leaves the band where it is.
  FirstCorner();
  Hover(200, 150);
  const Band drawn = Vertices();
  p.Y1Text.SetText("-1e400");
  Hover(240, 190);
  EXPECT_EQ(Vertices(), drawn);
}

TEST_F(AreaPickerTest, ThePickButtonSetsTheCursorBesideTheProgram) {
  const Calls calls = CallsOf([&] { Panel().GetPoint1_Click(); });
  // The test program holds the panel; the build puts the cursor file beside it.
  const std::filesystem::path cursor =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cursor_m.cur";
  EXPECT_EQ(calls, (Calls{"KXWindow.SetMouseMode 1",
                          "KXWindow.SetCursorFile \"" + cursor.string() + "\""}));
  ASSERT_TRUE(host->CursorFileImage().has_value()) << cursor << " is missing or unreadable";
  EXPECT_EQ(host->ShownCursor(), &*host->CursorFileImage());
  EXPECT_EQ(host->ShownCursor()->hotspotX, 15);
  EXPECT_EQ(host->ShownCursor()->hotspotY, 15);
  // The pick ends with mouse mode 0; the panel sets no cursor back, the viewer shows its own.
  host->LeftButtonDown(160, 110);
  host->RightButtonDown(0, 0);
  EXPECT_EQ(host->CursorFile(), cursor.string());
  EXPECT_EQ(host->ShownCursor(), nullptr);
}

TEST_F(AreaPickerTest, EventsBeforeTheFirstCornerAskOnlyWhatTheyNeed) {
  const struct {
    const char* name;
    bool picking;  // after the pick button
    std::function<void(viewer::ViewerHost&)> event;
    Calls calls;
  } cases[] = {
      {"idle left press",
       false,
       [](auto& h) { h.LeftButtonDown(160, 110); },
       {"KXWindow.PixelToWorld 160 110"}},
      {"idle left press off the map",
       false,
       [](auto& h) { h.LeftButtonDown(5, 5); },
       {"KXWindow.PixelToWorld 5 5"}},
      {"idle right press", false, [](auto& h) { h.RightButtonDown(160, 110); }, {}},
      {"idle frame", false, [](auto& h) { h.RenderFrame(); }, {}},
      {"frame on the map",
       true,
       [](auto& h) {
         h.SetMousePosition(160, 110);
         h.RenderFrame();
       },
       {"KXWindow.GetMouseInfo", "KXWindow.GetViewRect", "KXWindow.PixelToWorld 160 110"}},
      {"frame off the map",
       true,
       [](auto& h) {
         h.SetMousePosition(5, 5);
         h.RenderFrame();
       },
       {"KXWindow.GetMouseInfo", "KXWindow.GetViewRect", "KXWindow.PixelToWorld 5 5"}},
      {"frame outside the view",
       true,
       [](auto& h) {
         h.SetMousePosition(-5, 5);
         h.RenderFrame();
       },
       {"KXWindow.GetMouseInfo", "KXWindow.GetViewRect"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VXSearch& p = Panel();
    p.PickState = 0;
    p.Query.SetText("[Name] = 'mid'");
    for (auto* box : {&p.X1Text, &p.Y1Text, &p.X2Text, &p.Y2Text})
      box->SetText("1");
    if (c.picking) p.GetPoint1_Click();
    ui.windowCommands.clear();
    EXPECT_EQ(CallsOf([&] { c.event(*host); }), c.calls);
    EXPECT_EQ(p.PickState, c.picking ? 1 : 0);
    EXPECT_EQ(Corners(), (std::vector<std::string>{"1", "1", "1", "1"}));
    EXPECT_EQ(p.Query.Text(), "[Name] = 'mid'");
    EXPECT_TRUE(ui.windowCommands.empty());
    EXPECT_TRUE(Bands().empty());
  }
}

TEST_F(AreaPickerTest, APressOffTheMapIsIgnoredInBothCornerSteps) {
  VXSearch& p = Panel();
  p.GetPoint1_Click();
  host->LeftButtonDown(5, 5);
  EXPECT_EQ(p.PickState, 1);
  EXPECT_EQ(Corners(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_TRUE(Bands().empty());

  host->LeftButtonDown(160, 110);
  Hover(200, 150);
  const Band drawn = Vertices();
  // Off the map: west of it, south of it, and beyond the view's corner.
  for (auto [px, py] : {std::pair{100, 150}, std::pair{200, 240}, std::pair{500, 500}}) {
    host->LeftButtonDown(px, py);
    Hover(px, py);
    EXPECT_EQ(p.PickState, 2);
    EXPECT_EQ(Corners(), (std::vector<std::string>{"30", "70", "", ""}));
    EXPECT_EQ(Vertices(), drawn);
    EXPECT_NE(p.RubberBand, nullptr);
    EXPECT_EQ(p.Query.Text(), "");
  }
  EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized}));
}

TEST_F(AreaPickerTest, TheBandFollowsOnlyACursorInsideTheView) {
  // All of the view shows the map, so the view's own edges decide.
  host->SetMapExtent(viewer::Extent{-1000, -1000, 1000, 1000});
  FirstCorner();
  const struct {
    std::int32_t px, py;
    bool inside;
  } cases[] = {
      {0, 0, true},     {399, 299, true},       {-1, 150, false},          {400, 150, false},
      {200, -1, false}, {200, 300, false},      {-100000, -100000, false}, {399, 0, true},
      {0, 299, true},   {2147483647, 0, false},
  };
  for (const auto& c : cases) {
    Hover(200, 150);  // the band on (50, 50)
    const Band before = Vertices();
    Hover(c.px, c.py);
    const Band after = Vertices();
    EXPECT_EQ(after != before, c.inside) << c.px << "," << c.py;
    if (c.inside) {
      EXPECT_EQ(after[2], (XY{50 + (c.px - 200) / 2.0, 50 - (c.py - 150) / 2.0}));
    }
  }
}

TEST_F(AreaPickerTest, ARightPressCancelsAndKeepsWhatWasPicked) {
  for (bool afterFirstCorner : {false, true}) {
    SCOPED_TRACE(afterFirstCorner ? "after the first corner" : "before it");
    VXSearch& p = Panel();
    p.Query.SetText("[Name] = 'mid'");
    ui.windowCommands.clear();
    const std::size_t bandsBefore = Bands().size();
    p.GetPoint1_Click();
    if (afterFirstCorner) {
      host->LeftButtonDown(160, 110);
      Hover(240, 190);
    }
    const Band drawn = Vertices();
    const double scale = host->Window().GetCamera().scale;
    const Calls calls = CallsOf([&] { host->RightButtonDown(200, 150); });
    EXPECT_EQ(calls, (Calls{"KXWindow.SetMouseMode 0"}));  // no map point, nothing deleted
    EXPECT_EQ(p.PickState, 0);
    EXPECT_EQ(host->MouseMode(), 0);
    EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized, kShowNormal}));
    EXPECT_EQ(p.RubberBand, nullptr);
    EXPECT_EQ(p.Query.Text(), "[Name] = 'mid'");
    EXPECT_EQ(host->Window().GetCamera().scale, scale);  // the press was the panel's
    if (afterFirstCorner) {
      EXPECT_EQ(Corners()[0], "30");
      EXPECT_EQ(Corners()[1], "70");
      ASSERT_EQ(Bands().size(), bandsBefore + 1);
      EXPECT_EQ(Vertices(), drawn);
      Hover(200, 150);
      EXPECT_EQ(Vertices(), drawn);
    } else {
      EXPECT_EQ(Bands().size(), bandsBefore);
    }
  }
  // A right press with no pick under way does nothing of the panel's.
  ui.windowCommands.clear();
  EXPECT_EQ(CallsOf([&] { host->RightButtonDown(200, 150); }), Calls{});
  EXPECT_TRUE(ui.windowCommands.empty());
}

TEST_F(AreaPickerTest, ThePickButtonAgainStartsOverWithANewBand) {
  VXSearch& p = Panel();
  FirstCorner();
  Hover(240, 190);
  const Band first = Vertices();
  p.GetPoint1_Click();
  EXPECT_EQ(p.PickState, 1);
  EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized, kShowMinimized}));
  host->LeftButtonDown(200, 150);
  Hover(280, 230);
  const auto bands = Bands();
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(Tree().Name(bands[0]), "BBox");
  EXPECT_EQ(Tree().Name(bands[1]), "BBox");
  Band old;
  for (const viewer::Vertex& v : Tree().Vertices(bands[0]))
    old.push_back({v.x, v.y});
  EXPECT_EQ(old, first);
  EXPECT_EQ(Vertices(), (Band{{50, 50}, {50, 10}, {90, 10}, {90, 50}}));
}

TEST_F(AreaPickerTest, AClauseThatCannotBeBuiltStillEndsThePick) {
  VXSearch& p = Panel();
  p.Query.SetText("[Name] = 'mid'");
  FirstCorner();
  Hover(200, 150);
  const Band drawn = Vertices();
  // The first corner edited into something that is no number: frames leave the band alone.
  p.X1Text.SetText("abc");
  Hover(240, 190);
  EXPECT_EQ(Vertices(), drawn);
  host->LeftButtonDown(240, 190);
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Type mismatch" + std::string(kPanelErrorSource)}));
  EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
  EXPECT_EQ(ui.messages[0].title, "");
  EXPECT_EQ(p.Query.Text(), "[Name] = 'mid'");
  EXPECT_EQ(Corners(), (std::vector<std::string>{"abc", "70", "70", "30"}));
  EXPECT_EQ(p.PickState, 0);
  EXPECT_EQ(host->MouseMode(), 0);
  EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized, kShowNormal}));
  EXPECT_EQ(p.RubberBand, nullptr);
}

TEST_F(AreaPickerTest, TheAddButtonAppendsTheTypedRectangle) {
  VXSearch& p = Panel();
  p.Query.SetText("[area]>5");
  p.X1Text.Type("10");
  p.Y1Text.Type("50");
  p.X2Text.Type("20");
  p.Y2Text.Type("40");
  p.PivotAdd_Click();
  EXPECT_EQ(p.Query.Text(), "[area]>5 (([X]>=10 AND [X]<=20) AND ([Y]<=50 AND [Y]>=40))");
  EXPECT_TRUE(ui.messages.empty());
  // An empty corner: the box, and the query as it was.
  p.Y2Text.SetText("");
  p.PivotAdd_Click();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Type mismatch" + std::string(kPanelErrorSource)}));
  EXPECT_EQ(p.Query.Text(), "[area]>5 (([X]>=10 AND [X]<=20) AND ([Y]<=50 AND [Y]>=40))");
  EXPECT_EQ(p.PickState, 0);
}

TEST_F(AreaPickerTest, AFailingHostCallEndsTheHandlerWhereItIs) {
  enum class From { Idle, Picking, FirstCornerDone };
  enum class Event { PickButton, LeftOnMap, RightPress, Frame };
  const Band onCorner(4, {30, 70});
  const struct {
    const char* operation;
    std::uint64_t call;  // which call of it fails
    From from;
    Event event;
    std::int16_t pickState;
    std::int32_t mouseMode;  // the host's mouse mode afterwards
    std::vector<int> window;
    std::size_t vertices;  // of the newest band; or
    Band band;             // its vertices, when they are known
    bool held;             // the panel still holds the band
    std::string x2;
    bool queryChanged;
  } cases[] = {
      {"KXWindow.SetMouseMode",
       1,
       From::Idle,
       Event::PickButton,
       0,
       0,
       {},
       0,
       {},
       false,
       "",
       false},
      // The pick does not start: the mouse mode it set goes back.
      {"KXWindow.SetCursorFile",
       1,
       From::Idle,
       Event::PickButton,
       0,
       0,
       {},
       0,
       {},
       false,
       "",
       false},
      // A pick under way goes on in the mode it had.
      {"KXWindow.SetCursorFile",
       1,
       From::Picking,
       Event::PickButton,
       1,
       1,
       {2},
       0,
       {},
       false,
       "",
       false},
      {"KXWindow.PixelToWorld",
       1,
       From::Picking,
       Event::LeftOnMap,
       1,
       1,
       {2},
       0,
       {},
       false,
       "",
       false},
      {"KXCreator.CreatePolygon",
       1,
       From::Picking,
       Event::LeftOnMap,
       1,
       1,
       {2},
       0,
       {},
       false,
       "",
       false},
      {"KXPolygon.AddPoint", 2, From::Picking, Event::LeftOnMap, 1, 1, {2}, 1, {}, true, "", false},
      {"KXItem.SetOption", 1, From::Picking, Event::LeftOnMap, 1, 1, {2}, 4, {}, true, "", false},
      {"KXWindow.PixelToWorld",
       1,
       From::FirstCornerDone,
       Event::LeftOnMap,
       2,
       1,
       {2},
       4,
       onCorner,
       true,
       "",
       false},
      // The pick's end is asked again and completes: the window comes back, the band goes.
      {"KXWindow.SetMouseMode",
       1,
       From::FirstCornerDone,
       Event::LeftOnMap,
       0,
       0,
       {2, 1},
       4,
       onCorner,
       false,
       "70",
       true},
      {"KXWindow.SetMouseMode",
       1,
       From::FirstCornerDone,
       Event::RightPress,
       2,
       1,
       {2},
       4,
       onCorner,
       true,
       "",
       false},
      {"KXWindow.GetMouseInfo",
       1,
       From::FirstCornerDone,
       Event::Frame,
       2,
       1,
       {2},
       4,
       onCorner,
       true,
       "",
       false},
      {"KXWindow.GetViewRect",
       1,
       From::FirstCornerDone,
       Event::Frame,
       2,
       1,
       {2},
       4,
       onCorner,
       true,
       "",
       false},
      {"KXWindow.PixelToWorld",
       1,
       From::FirstCornerDone,
       Event::Frame,
       2,
       1,
       {2},
       4,
       onCorner,
       true,
       "",
       false},
      {"KXPolygon.SetPoint",
       2,
       From::FirstCornerDone,
       Event::Frame,
       2,
       1,
       {2},
       4,
       {{30, 70}, {30, 30}, {30, 70}, {30, 70}},
       true,
       "",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " call " + std::to_string(c.call));
    // A fresh panel and host for every case.
    panel.reset();
    host = std::make_shared<viewer::ViewerHost>();
    registry = ObjectRegistry();
    viewer::RegisterHostObjects(registry, host);
    ui = HeadlessUi();
    SetUp();
    VXSearch& p = Panel();
    if (c.from != From::Idle) p.GetPoint1_Click();
    if (c.from == From::FirstCornerDone) host->LeftButtonDown(160, 110);
    host->Faults().FailOnCall(c.operation, c.call);
    try {
      switch (c.event) {
        case Event::PickButton:
          p.GetPoint1_Click();
          break;
        case Event::LeftOnMap:
          host->LeftButtonDown(240, 190);
          break;
        case Event::RightPress:
          host->RightButtonDown(240, 190);
          break;
        case Event::Frame:
          Hover(240, 190);
          break;
      }
      ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.description(), "Injected host failure");
    }
    host->Faults().DisarmAll();
    EXPECT_EQ(p.PickState, c.pickState);
    EXPECT_EQ(host->MouseMode(), c.mouseMode);
    EXPECT_EQ(ui.windowCommands, c.window);
    if (c.band.empty())
      EXPECT_EQ(Vertices().size(), c.vertices);
    else
      EXPECT_EQ(Vertices(), c.band);
    EXPECT_EQ(p.RubberBand != nullptr, c.held);
    EXPECT_EQ(p.X2Text.Text(), c.x2);
    EXPECT_EQ(!p.Query.Text().empty(), c.queryChanged);
    if (c.from == From::Picking && c.event == Event::LeftOnMap &&
        c.operation != std::string("KXWindow.PixelToWorld")) {
      EXPECT_EQ(p.X1Text.Text(), "70");  // written before the band was made
    }
  }
}

TEST_F(AreaPickerTest, AHostThatKeepsRefusingTheEndOfAPickIsReportedOnce) {
  VXSearch& p = Panel();
  FirstCorner();
  host->Faults().FailAlways("KXWindow.SetMouseMode", {70, "Mode refused", "Host"});
  host->Faults().EnableCallLog(true);
  EXPECT_EQ(ErrorNumber([&] { host->LeftButtonDown(240, 190); }), 70);
  // Asked twice, then the pick ends on the panel's side all the same.
  std::size_t asked = 0;
  for (const std::string& call : host->Faults().CallLog())
    asked += call == "KXWindow.SetMouseMode 0";
  EXPECT_EQ(asked, 2u);
  EXPECT_EQ(p.PickState, 0);
  EXPECT_EQ(ui.windowCommands, (std::vector<int>{kShowMinimized, kShowNormal}));
  EXPECT_EQ(p.RubberBand, nullptr);
  EXPECT_EQ(p.Query.Text(), " (([X]>=30 AND [X]<=70) AND ([Y]<=70 AND [Y]>=30))");
}

}  // namespace
}  // namespace vx::testing
