// Late-bound calls on a COM object's IDispatch, as an automation client makes them: members
// found by name once, arguments converted from Variants, failures raised as the RuntimeError a
// Basic client sees.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/variant.h"
#include "platform/win/com_ptr.h"
#include "platform/win/win32.h"

namespace vx::win {

class DispatchClient {
 public:
  // Calls on `object`; `source` names the object in errors that carry no source of their own.
  DispatchClient(ComPtr<IDispatch> object, std::string source)
      : object_(std::move(object)), source_(std::move(source)) {}

  // The DISPID of member `name`; raises 438 when the object has none.
  DISPID IdOf(std::wstring_view name) const;
  // Calls member `id` as a method (flags DISPATCH_METHOD, also a property get when
  // `orGet`), with `args` in order; returns the result.
  Variant Call(DISPID id, std::span<const Variant> args, bool orGet = false) const;
  // Writes property `id`.
  void Put(DISPID id, const Variant& value) const;
  // The object called.
  IDispatch* get() const { return object_.get(); }

 private:
  // One IDispatch::Invoke; raises its failure.
  Variant Invoke(DISPID id, WORD flags, std::span<const Variant> args, bool put) const;

  ComPtr<IDispatch> object_;
  std::string source_;
};

}  // namespace vx::win
