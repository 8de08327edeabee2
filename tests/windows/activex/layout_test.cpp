// The panel's layout on screen, hosted in place by the platform's ActiveX container: after the
// container sizes the panel, every child window's rectangle (read back with GetWindowRect)
// is the control's twip position and size at the screen's dpi, by the form's design and the
// resize steps (each frame's controls relative to the frame). Run at 96 and at 144 dpi, for two
// container sizes each. The host's server and the control are registered by the test's
// command.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/win/control_site.h"
#include "platform/win/form_window.h"
#include "platform/win/text.h"
#include "platform/win/twips.h"

namespace vx {
namespace {

// A child control of the form: its container ("" for the panel) and design geometry in twips.
struct Design {
  const char* name;
  const char* container;
  double left, top, width, height;
};

// The form's child controls, as designed.
constexpr Design kDesign[] = {
    {"Frame1", "", 0, 0, 10935, 2295},
    {"FoundObjects", "", 60, 2280, 2280, 225},
    {"ListView1", "", 0, 2520, 10935, 4215},
    {"SelectFrame", "", 0, 6840, 4095, 495},
    {"OkCalncelFrame", "", 6120, 6840, 3135, 495},
    {"SelectAll(0)", "SelectFrame", 0, 120, 1215, 375},
    {"ClearAll(1)", "SelectFrame", 1320, 120, 1215, 375},
    {"Invert(2)", "SelectFrame", 2640, 120, 1215, 375},
    {"PerformButton", "OkCalncelFrame", 0, 120, 1215, 375},
    {"SearchAttribute", "Frame1", 0, 120, 3375, 1425},
    {"FieldAdd", "Frame1", 3480, 720, 375, 250},
    {"ANDButton", "Frame1", 4560, 120, 735, 255},
    {"ORButton", "Frame1", 5400, 120, 735, 255},
    {"NotButton", "Frame1", 6240, 120, 735, 255},
    {"OpenPar", "Frame1", 7080, 120, 495, 255},
    {"ClosePar", "Frame1", 7680, 120, 495, 255},
    {"Command1", "Frame1", 10560, 0, 375, 255},
    {"Query", "Frame1", 0, 1600, 9255, 660},
    {"ClearQuery", "Frame1", 9360, 1600, 1500, 300},
    {"NewSearch", "Frame1", 9360, 1950, 1500, 300},
    {"TextFrame", "Frame1", 4320, 480, 3855, 855},
    {"NumericFrame", "Frame1", 4440, 480, 3735, 1095},
    {"PivotFrame", "Frame1", 4080, 480, 4455, 1095},
    {"AnyPart", "TextFrame", 120, 120, 1335, 255},
    {"StartField", "TextFrame", 1560, 120, 1095, 255},
    {"WholeField", "TextFrame", 2760, 120, 1095, 255},
    {"Label2(2)", "TextFrame", 240, 525, 735, 255},
    {"SearchText", "TextFrame", 960, 480, 2175, 285},
    {"TextAdd", "TextFrame", 3240, 480, 375, 255},
    {"Equal", "NumericFrame", 600, 120, 375, 255},
    {"Greater", "NumericFrame", 1080, 120, 375, 255},
    {"Smaller", "NumericFrame", 1560, 120, 375, 255},
    {"GreaterEqual", "NumericFrame", 2040, 120, 375, 255},
    {"SmallerEqual", "NumericFrame", 2520, 120, 375, 255},
    {"Different", "NumericFrame", 3000, 120, 375, 255},
    {"Label2(3)", "NumericFrame", 240, 525, 735, 255},
    {"NumericValue", "NumericFrame", 960, 480, 2175, 285},
    {"NumericAdd", "NumericFrame", 3240, 480, 375, 255},
    {"Label1", "PivotFrame", 1320, 120, 2055, 255},
    {"GetPoint1", "PivotFrame", 3360, 110, 375, 255},
    {"UpperLeftLabel", "PivotFrame", 0, 480, 855, 255},
    {"X1Label", "PivotFrame", 1080, 480, 135, 255},
    {"X1Text", "PivotFrame", 1320, 420, 975, 285},
    {"Y1Label", "PivotFrame", 2400, 480, 135, 255},
    {"Y1Text", "PivotFrame", 2640, 420, 975, 285},
    {"BottomRightLabel", "PivotFrame", 0, 780, 975, 255},
    {"X2Label", "PivotFrame", 1080, 780, 135, 255},
    {"X2Text", "PivotFrame", 1320, 720, 975, 285},
    {"Y2Label", "PivotFrame", 2400, 780, 135, 255},
    {"Y2Text", "PivotFrame", 2640, 720, 975, 285},
    {"PivotAdd", "PivotFrame", 3650, 720, 375, 255},
};

// The geometry of every control after the panel was resized to sw x sh twips (the resize
// steps; below 3100 high or 200 wide nothing moves).
std::map<std::string, Design> LaidOut(double sw, double sh) {
  std::map<std::string, Design> g;
  for (const Design& d : kDesign)
    g[d.name] = d;
  if (sw == 0 || sh == 0 || sh < 3100 || sw < 200) return g;
  g["SelectFrame"].top = sh - g["SelectFrame"].height - 50;
  g["OkCalncelFrame"].top = sh - g["OkCalncelFrame"].height - 50;
  g["OkCalncelFrame"].left = sw - g["OkCalncelFrame"].width - 50;
  g["ListView1"].width = sw - 200;
  g["ListView1"].height = sh - 3100;
  g["Frame1"].width = sw - 100;
  g["ClearQuery"].left = g["Frame1"].width - g["ClearQuery"].width - 100;
  g["NewSearch"].left = g["Frame1"].width - g["NewSearch"].width - 100;
  g["Query"].width = std::max(0.0, g["Frame1"].width - g["NewSearch"].width - 300);
  return g;
}

// The rectangle of `name` in the panel's client pixels at `dpi`: each edge of a control
// rounded to a pixel within its container, the container's pixel origin added.
RECT Expected(const std::map<std::string, Design>& g, const std::string& name,
              const win::Dpi& dpi) {
  const Design& d = g.at(name);
  RECT r{win::TwipsToPixels(d.left, dpi.x), win::TwipsToPixels(d.top, dpi.y),
         win::TwipsToPixels(d.left + std::max(0.0, d.width), dpi.x),
         win::TwipsToPixels(d.top + std::max(0.0, d.height), dpi.y)};
  if (*d.container) {
    const RECT c = Expected(g, d.container, dpi);
    OffsetRect(&r, c.left, c.top);
  }
  return r;
}

struct Walk {
  HWND panel;
  std::map<std::string, RECT>* shown;
};

BOOL CALLBACK Collect(HWND w, LPARAM p) {
  auto* walk = reinterpret_cast<Walk*>(p);
  const std::wstring name = win::ControlNameOf(w);
  if (name.empty()) return TRUE;
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, walk->panel, reinterpret_cast<POINT*>(&r), 2);
  (*walk->shown)[Utf8FromWide(name)] = r;
  return TRUE;
}

// The rectangles of the panel's named child windows, in its client pixels.
std::map<std::string, RECT> Shown(HWND panel) {
  std::map<std::string, RECT> shown;
  Walk walk{panel, &shown};
  EnumChildWindows(panel, &Collect, reinterpret_cast<LPARAM>(&walk));
  return shown;
}

TEST(Layout, ChildWindowsSitAtTheirTwipsAfterEachContainerSize) {
  const win::Dpi dpi = win::ScreenDpi();
  // The control's panel, in place in the container's window, at the design size first.
  host::ControlSite site(L"DIVuravoduvaVidiz.VXSearch", L"Layout", POINT{0, 0},
                         SIZE{win::TwipsToPixels(11190, dpi.x), win::TwipsToPixels(8595, dpi.y)});
  HWND panel = site.ControlWindow();
  ASSERT_TRUE(panel);
  // Two container sizes: a larger one, and a narrower one that is still above the minimum.
  for (const SIZE twips : {SIZE{14400, 9600}, SIZE{6000, 4500}}) {
    const SIZE pixels{win::TwipsToPixels(twips.cx, dpi.x), win::TwipsToPixels(twips.cy, dpi.y)};
    site.SetClientSize(pixels);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&message);
    RECT client;
    GetClientRect(panel, &client);
    ASSERT_EQ(client.right, pixels.cx);
    ASSERT_EQ(client.bottom, pixels.cy);
    // The panel lays itself out for its size in twips as its pixels give it.
    const auto g =
        LaidOut(win::PixelsToTwips(pixels.cx, dpi.x), win::PixelsToTwips(pixels.cy, dpi.y));
    const auto shown = Shown(panel);
    for (const Design& d : kDesign) {
      SCOPED_TRACE(std::string(d.name) + " at " + std::to_string(twips.cx) + " x " +
                   std::to_string(twips.cy) + " twips, " + std::to_string(dpi.x) + " dpi");
      const auto it = shown.find(d.name);
      ASSERT_NE(it, shown.end());
      const RECT want = Expected(g, d.name, dpi);
      EXPECT_EQ(it->second.left, want.left);
      EXPECT_EQ(it->second.top, want.top);
      EXPECT_EQ(it->second.right, want.right);
      EXPECT_EQ(it->second.bottom, want.bottom);
    }
  }
}

TEST(Layout, TheDpiIsTheOneTheTestAsks) {
  // The test's command names the dpi it set for the prefix (VX_TEST_DPI): the layout above ran
  // at that dpi, not at a default.
  wchar_t value[16] = {};
  if (!GetEnvironmentVariableW(L"VX_TEST_DPI", value, 16)) GTEST_SKIP() << "no VX_TEST_DPI";
  EXPECT_EQ(win::ScreenDpi().x, std::wcstod(value, nullptr));
}

}  // namespace
}  // namespace vx
