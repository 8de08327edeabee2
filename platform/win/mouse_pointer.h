// The application-wide mouse pointer: one shape for every window of the process, as a form
// platform's Screen.MousePointer is. Windows that show it answer WM_SETCURSOR through
// ShowApplicationPointer.
#pragma once

#include "platform/win/win32.h"

namespace vx::win {

// Sets the pointer (kPointerDefault, kPointerHourglass) and shows it at once.
void SetApplicationPointer(int shape);
// The pointer set last.
int ApplicationPointer();
// For a window's WM_SETCURSOR: shows the hourglass and returns true while it is set; false
// (the window shows its own cursor) otherwise.
bool ShowApplicationPointer();

}  // namespace vx::win
