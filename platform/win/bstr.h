// An owning BSTR (freed on destruction, move-only) and the conversions of BSTR text to and from
// the project's UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/win/win32.h"

namespace vx::win {

class Bstr {
 public:
  Bstr() = default;
  // A BSTR holding `utf8`; throws std::bad_alloc when there is no memory.
  explicit Bstr(std::string_view utf8);
  explicit Bstr(std::wstring_view text);
  Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(b_, other.b_);
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(b_); }

  // Takes over a BSTR the caller owns.
  static Bstr Adopt(BSTR b) {
    Bstr r;
    r.b_ = b;
    return r;
  }

  BSTR get() const noexcept { return b_; }
  // Frees what is held and gives the slot for an out parameter.
  BSTR* put() noexcept {
    SysFreeString(std::exchange(b_, nullptr));
    return &b_;
  }
  // Gives the BSTR up to the caller.
  BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
  // The text as UTF-8.
  std::string Utf8() const;

 private:
  BSTR b_ = nullptr;
};

// The text of `b` (a null BSTR is empty) as UTF-8.
std::string Utf8FromBstr(BSTR b);

}  // namespace vx::win
