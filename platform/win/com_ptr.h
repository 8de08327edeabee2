// An owning reference to a COM interface: AddRef on copy, Release on destruction, so that no
// path leaks or releases twice.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/win/win32.h"

namespace vx::win {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Shares `p` (adds a reference).
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  // The same object through a base interface.
  template <typename U>
  requires std::is_convertible_v<U*, T*> ComPtr(const ComPtr<U>& other)
      : ComPtr(static_cast<T*>(other.get())) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() {
    if (p_) p_->Release();
  }

  // Takes over a reference the caller owns (an out parameter's, a new object's).
  static ComPtr Adopt(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Releases what is held and gives the slot for an out parameter.
  T** put() noexcept {
    *this = nullptr;
    return &p_;
  }
  // Gives up the reference to the caller.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }

  // The interface U (`iid`) of the same object; empty when it does not offer it.
  template <typename U>
  ComPtr<U> As(REFIID iid = __uuidof(U)) const {
    ComPtr<U> u;
    if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(u.put()));
    return u;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace vx::win
