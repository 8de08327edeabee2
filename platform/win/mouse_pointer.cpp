/*
 * Keeps one shape number for the process and maps it to a system cursor: kPointerHourglass gives
 * the wait cursor, every other value the arrow.
 */
#include "platform/win/mouse_pointer.h"

#include "platform/ui.h"

namespace vx::win {

namespace {

int& Pointer() {
  static int shape = kPointerDefault;
  return shape;
}

}  // namespace

void SetApplicationPointer(int shape) {
  Pointer() = shape;
  SetCursor(LoadCursorW(nullptr, shape == kPointerHourglass ? IDC_WAIT : IDC_ARROW));
}

int ApplicationPointer() {
  return Pointer();
}

bool ShowApplicationPointer() {
  if (Pointer() != kPointerHourglass) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  return true;
}

}  // namespace vx::win
