#include "app/qt/panel_extent.h"

#include <algorithm>
#include <string_view>

namespace vx::qt {

namespace {

// What the panel's resize leaves between its edges and what it moves: the bottom frames' gap
// to the right and bottom edges, the query composer's gap to the right edge, and the height
// above the result table's bottom that is not table.
constexpr float kEdgeGap = 50;
constexpr float kComposerGap = 100;
constexpr float kAboveTable = 3100;

// The controls of the query composer that the resize moves or sizes, and the ".." button.
constexpr std::string_view kMovedInComposer[] = {"Query", "ClearQuery", "NewSearch", "Command1"};

// Whether `control` lies inside `frame`, directly or through other frames.
bool Inside(const forms::Control& control, const forms::Control& frame) {
  for (const forms::Control* c = control.Container(); c; c = c->Container())
    if (c == &frame) return true;
  return false;
}

// The left edge of `control` in `frame`'s coordinates (it lies inside `frame`).
float LeftIn(const forms::Control& control, const forms::Control& frame) {
  float left = control.Left();
  for (const forms::Control* c = control.Container(); c && c != &frame; c = c->Container())
    left += c->Left();
  return left;
}

}  // namespace

TwipSize FormMinimum(const VXSearch& panel) {
  const float bottomRow =
      panel.SelectFrame.Left() + panel.SelectFrame.Width() + panel.OkCalncelFrame.Width();
  return {bottomRow + kEdgeGap, kAboveTable + kTableRoom};
}

float FormWholeWidth(const VXSearch& panel) {
  const forms::Control& composer = panel.Frame1;
  float right = 0;
  for (const forms::Control* c : panel.Controls()) {
    // Frames have no border: what they hold is what shows.
    if (c->Kind() == forms::ControlKind::Frame || c->Kind() == forms::ControlKind::Menu ||
        c->Kind() == forms::ControlKind::CommonDialog || !Inside(*c, composer))
      continue;
    if (std::find(std::begin(kMovedInComposer), std::end(kMovedInComposer), c->Name()) !=
        std::end(kMovedInComposer))
      continue;
    right = std::max(right, LeftIn(*c, composer) + c->Width());
  }
  return composer.Left() + right + kComposerGap;
}

}  // namespace vx::qt
