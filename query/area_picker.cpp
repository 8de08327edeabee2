// The area picker: rectangle mode, starting a pick, the host's mouse and frame events that pick
// the two corners and drag the rubber band, and appending the rectangle clause to the query.
#include <filesystem>
#include <optional>

#include "control/vxsearch.h"
#include "host/kx_item.h"
#include "platform/error.h"
#include "platform/module_folder.h"
#include "query/area_clause.h"

namespace vx {

namespace {

// The picking cursor, expected beside the panel's program or library file.
constexpr std::string_view kCursorFileName = "cursor_m.cur";
// The name of the rubber-band polygon in the host's tree.
constexpr std::string_view kRubberBandName = "BBox";
// The middle coordinate of every rubber-band vertex.
constexpr double kVertexHeight = 1.0;

// Whether a pick's hit kind is the one that means "nothing under the pixel".
bool IsNoHit(const Variant& hit) {
  return hit.IsNumber() && ToDouble(hit) == kHitNothing;
}

// The map point under a pixel, as PixelToWorld reports it.
struct Pick {
  Variant hit{std::int32_t{0}};
  Variant x;
  Variant height;
  Variant y;
  Variant extra{std::int32_t{0}};
};

Pick PickAt(KXWindow& window, std::int32_t px, std::int32_t py) {
  Pick p;
  window.PixelToWorld(px, py, p.hit, p.x, p.height, p.y, p.extra);
  return p;
}

// How often the mouse mode is asked back to 0 before the host is left as it is.
constexpr int kEndModeAttempts = 2;

// Sets the host's mouse mode back to 0 from the 1 the pick set. A refusal is tried once more,
// so that one failing call does not leave the host picking. Returns the first refusal; nullopt
// when the first call succeeded.
std::optional<RuntimeError> EndMouseMode(KXWindow& window) {
  std::optional<RuntimeError> first;
  for (int attempt = 0; attempt < kEndModeAttempts; ++attempt) {
    try {
      window.SetMouseMode(0);
      break;
    } catch (const RuntimeError& e) {
      if (!first) first = e;
    }
  }
  return first;
}

}  // namespace

std::string VXSearch::CursorFilePath() {
  // The panel's own code tells which loaded file it came from.
  const std::filesystem::path folder =
      ModuleFolder(reinterpret_cast<const void*>(&VXSearch::CursorFilePath));
  return (folder / kCursorFileName).string();
}

void VXSearch::SetRectangleMode() {
  AreaMode = 1;
  UpperLeftLabel.SetCaption("Upper Left");
  BottomRightLabel.SetCaption("Bottom Right");
  X2Label.SetCaption("X:");
  Y2Label.SetCaption("Y:");
  Y2Text.SetVisible(true);
}

void VXSearch::GetPoint1_Click() {
  KXWindowRef->SetMouseMode(1);
  try {
    KXWindowRef->SetCursorFile(CursorFilePath());
    ui_.ShowPanelWindow(kShowMinimized);
  } catch (...) {
    // The pick does not start: the mouse mode it set goes back, unless a pick already under
    // way still needs it. The first error is the one to report.
    if (PickState == 0) (void)EndMouseMode(*KXWindowRef);
    throw;
  }
  PickState = 1;
}

void VXSearch::PivotAdd_Click() {
  try {
    const std::string clause =
        AreaClause(X1Text.Text(), Y1Text.Text(), X2Text.Text(), Y2Text.Text());
    AppendToQuery(clause);
  } catch (const RuntimeError& e) {
    ShowError(e);
  }
}

void VXSearch::KX_OnLButtonDown(std::int32_t, std::int32_t x, std::int32_t y, std::int32_t&) {
  // The host is asked for every press, also while no pick is under way.
  const Pick p = PickAt(*KXWindowRef, x, y);
  if (IsNoHit(p.hit)) return;
  if (PickState == 1) {
    // The variants' standard conversion to text; the query gets the texts as they stand.
    X1Text.SetText(ToText(p.x));
    Y1Text.SetText(ToText(p.y));
    if (AreaMode == 1) {
      std::shared_ptr<KXPolygon> polygon;
      KXCreatorRef->CreatePolygon(Variant(std::int16_t{0}), 0, 0.5, 0, 2, -1, kRubberBandName,
                                  polygon);
      RubberBand = std::move(polygon);
      if (!RubberBand) Raise(err::kObjectNotSet);
      const double mapX = ToDouble(p.x);
      const double mapY = ToDouble(p.y);
      // All four vertices start on the first corner; frames move 1 to 3.
      for (int i = 0; i < 4; ++i)
        RubberBand->AddPoint(mapX, kVertexHeight, mapY, 0);
      QueryInterface<KXItem>(RubberBand)->SetOption(0);
    }
    PickState = 2;
  } else if (PickState == 2) {
    if (AreaMode == 1) {
      X2Text.SetText(ToText(p.x));
      Y2Text.SetText(ToText(p.y));
    }
    // A clause that cannot be built is shown by PivotAdd; the pick still ends.
    PivotAdd_Click();
    PickState = 0;
    // The pick is over whether or not the host takes the mouse mode back: the panel's window
    // comes back and the band is let go before a refusal is reported.
    const std::optional<RuntimeError> refused = EndMouseMode(*KXWindowRef);
    ui_.ShowPanelWindow(kShowNormal);
    RubberBand.reset();
    if (refused) throw *refused;
  }
}

void VXSearch::KX_OnFrame() {
  if (PickState <= 0) return;
  Variant buttons, cx, cy;
  KXWindowRef->GetMouseInfo(buttons, cx, cy);
  Variant left, top, width, height;
  KXWindowRef->GetViewRect(left, top, width, height);
  const double px = ToDouble(cx);
  const double py = ToDouble(cy);
  if (!(px >= 0 && px < ToDouble(width) && py >= 0 && py < ToDouble(height))) return;
  const Pick p = PickAt(*KXWindowRef, ToLong(cx), ToLong(cy));
  if (IsNoHit(p.hit)) return;
  if (AreaMode != 1 || !RubberBand) return;
  // The first corner as its texts hold it; texts edited into something that is no number
  // leave the band where it is.
  const std::optional<double> x1 = CornerNumber(X1Text.Text());
  const std::optional<double> y1 = CornerNumber(Y1Text.Text());
  if (!x1 || !y1) return;
  const double mapX = ToDouble(p.x);
  const double mapY = ToDouble(p.y);
  RubberBand->SetPoint(1, *x1, kVertexHeight, mapY, 0);
  RubberBand->SetPoint(2, mapX, kVertexHeight, mapY, 0);
  RubberBand->SetPoint(3, mapX, kVertexHeight, *y1, 0);
}

void VXSearch::KX_OnRButtonDown(std::int32_t, std::int32_t, std::int32_t, std::int32_t&) {
  if (PickState <= 0) return;
  KXWindowRef->SetMouseMode(0);
  PickState = 0;
  ui_.ShowPanelWindow(kShowNormal);
  // Only the reference goes; the polygon stays in the host's tree.
  RubberBand.reset();
}

}  // namespace vx
