// The Windows form of platform/case_mapping.cpp: the system's own case tables, locale-neutral.
#include "platform/case_mapping.h"

#include "platform/win/win32.h"

namespace vx {

char16_t MapCaseUnit(char16_t unit, bool lower) {
  wchar_t in = static_cast<wchar_t>(unit);
  wchar_t out[2] = {};
  const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, lower ? LCMAP_LOWERCASE : LCMAP_UPPERCASE, &in,
                              1, out, 2, nullptr, nullptr, 0);
  return n == 1 ? static_cast<char16_t>(out[0]) : unit;
}

}  // namespace vx
