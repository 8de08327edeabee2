#include "platform/win/form_style.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/win/text.h"

namespace vx::win {

COLORREF ColorOf(forms::OleColor color) {
  COLORREF rgb = 0;
  if (FAILED(OleTranslateColor(color, nullptr, &rgb))) rgb = GetSysColor(COLOR_BTNFACE);
  return rgb;
}

int FontHeight(float points, double dpiY) {
  return -std::max(1, static_cast<int>(std::lround(points * dpiY / 72.0)));
}

GdiObject<HFONT> CreateFormFont(const forms::Font& font, double dpiY) {
  LOGFONTW lf{};
  lf.lfHeight = FontHeight(font.size, dpiY);
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = font.underline ? TRUE : FALSE;
  lf.lfCharSet = static_cast<BYTE>(font.charset);
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  const std::wstring face = WideFromUtf8(font.name);
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return GdiObject<HFONT>(CreateFontIndirectW(&lf));
}

}  // namespace vx::win
