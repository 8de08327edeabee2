// An owning VARIANT (cleared on destruction, move-only) and the one conversion each way between
// VARIANT and the project's Variant.
#pragma once

#include <utility>

#include "platform/objects.h"
#include "platform/variant.h"
#include "platform/win/com_ptr.h"
#include "platform/win/win32.h"

namespace vx::win {

class ComVariant {
 public:
  ComVariant() { VariantInit(&v_); }
  ComVariant(ComVariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  ComVariant& operator=(ComVariant&& other) noexcept {
    std::swap(v_, other.v_);
    return *this;
  }
  ComVariant(const ComVariant&) = delete;
  ComVariant& operator=(const ComVariant&) = delete;
  ~ComVariant() { VariantClear(&v_); }

  VARIANT* get() noexcept { return &v_; }
  const VARIANT* get() const noexcept { return &v_; }
  // Clears what is held and gives the VARIANT for an out parameter.
  VARIANT* put() noexcept {
    VariantClear(&v_);
    return &v_;
  }
  // Gives the value up to the caller (this one is left empty).
  VARIANT Detach() noexcept {
    VARIANT out = v_;
    VariantInit(&v_);
    return out;
  }

 private:
  VARIANT v_;
};

// A COM object held in a Variant (what VT_DISPATCH and VT_UNKNOWN values become).
class ComObjectRef : public Object {
 public:
  explicit ComObjectRef(ComPtr<IUnknown> object) : object_(std::move(object)) {}
  const ComPtr<IUnknown>& Get() const { return object_; }

 private:
  ComPtr<IUnknown> object_;
};

// `v` as a VARIANT: Empty, Null, VT_BOOL, VT_I2, VT_I4, VT_R4, VT_R8, VT_BSTR, arrays as one-
// dimensional SAFEARRAYs of VARIANT, COM objects as VT_DISPATCH (VT_UNKNOWN when they have no
// IDispatch), Nothing as a null VT_DISPATCH. An object that is no COM object raises 13.
ComVariant ToComVariant(const Variant& v);
// `v` as a Variant, through references: the subtypes above as they are, VT_UI1 as Integer,
// VT_I1, VT_UI2 and VT_UI4 as Long or Double, dates, currency and decimals as Double, VT_ERROR
// (a missing argument) as Empty, arrays of one dimension element by element. Other types raise
// 13 (Type mismatch).
Variant FromComVariant(const VARIANT& v);

}  // namespace vx::win
