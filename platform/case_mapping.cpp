#include "platform/case_mapping.h"

#include <locale.h>
#include <wctype.h>

namespace vx {

namespace {

// The built-in C.UTF-8 locale of glibc, whose LC_CTYPE carries the Unicode case mappings.
locale_t CaseLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

}  // namespace

char16_t MapCaseUnit(char16_t unit, bool lower) {
  const locale_t locale = CaseLocale();
  if (!locale) return unit;
  const wint_t wide = static_cast<wint_t>(unit);
  const wint_t mapped = lower ? towlower_l(wide, locale) : towupper_l(wide, locale);
  if (mapped > 0xFFFF) return unit;
  return static_cast<char16_t>(mapped);
}

}  // namespace vx
