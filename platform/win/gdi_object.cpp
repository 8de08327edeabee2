/*
 * Makes a bitmap whose pixels the program writes straight through a pointer. A width or height of
 * zero or less, or a failed creation, returns the default DibSection with null bitmap, null bits
 * and zero size.
 */
#include "platform/win/gdi_object.h"

namespace vx::win {

DibSection CreateDib(int width, int height) {
  DibSection dib;
  if (width <= 0 || height <= 0) return dib;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  dib.bitmap =
      GdiObject<HBITMAP>(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dib.bitmap) return dib;
  dib.bits = static_cast<std::uint32_t*>(bits);
  dib.width = width;
  dib.height = height;
  return dib;
}

}  // namespace vx::win
