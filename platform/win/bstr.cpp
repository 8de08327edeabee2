/*
 * Converts UTF-8 to BSTRs and back through wide text, passing lengths explicitly instead of
 * relying on a terminator.
 */
#include "platform/win/bstr.h"

#include <new>

#include "platform/win/text.h"

namespace vx::win {

Bstr::Bstr(std::string_view utf8) : Bstr(std::wstring_view(WideFromUtf8(utf8))) {}

Bstr::Bstr(std::wstring_view text)
    : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  // Null means the allocation failed; empty text still yields a BSTR.
  if (!b_) throw std::bad_alloc();
}

std::string Bstr::Utf8() const {
  return Utf8FromBstr(b_);
}

std::string Utf8FromBstr(BSTR b) {
  return b ? Utf8FromWide(std::wstring_view(b, SysStringLen(b))) : std::string();
}

}  // namespace vx::win
