// Pictures of windows: each window's client area drawn through PrintWindow, the windows side by
// side in one picture, written as a PNG (through the platform's imaging component) or a BMP
// file, chosen by the file's extension.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win32.h"

namespace vx::host {

// Writes the client areas of `windows`, left to right, to `path` (.png or .bmp). Raises a
// run-time error when the picture cannot be made or written.
void WriteScreenshot(const std::vector<HWND>& windows, const std::wstring& path);

}  // namespace vx::host
