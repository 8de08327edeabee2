#include "platform/win/dispatch_client.h"

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/win/com_error.h"
#include "platform/win/com_variant.h"

namespace vx::win {

DISPID DispatchClient::IdOf(std::wstring_view name) const {
  std::wstring text(name);
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) throw ErrorOfCall(hr, nullptr, IID_IDispatch, source_);
  return id;
}

Variant DispatchClient::Call(DISPID id, std::span<const Variant> args, bool orGet) const {
  return Invoke(id, orGet ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD, args, false);
}

void DispatchClient::Put(DISPID id, const Variant& value) const {
  Invoke(id, DISPATCH_PROPERTYPUT, std::span<const Variant>(&value, 1), true);
}

Variant DispatchClient::Invoke(DISPID id, WORD flags, std::span<const Variant> args,
                               bool put) const {
  // DISPPARAMS holds the arguments last first.
  std::vector<ComVariant> converted;
  converted.reserve(args.size());
  for (auto it = args.rbegin(); it != args.rend(); ++it)
    converted.push_back(ToComVariant(*it));
  std::vector<VARIANT> slots;
  slots.reserve(converted.size());
  for (ComVariant& v : converted)
    slots.push_back(*v.get());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{slots.data(), put ? &named : nullptr, static_cast<UINT>(slots.size()),
                    put ? 1u : 0u};
  ComVariant result;
  EXCEPINFO info{};
  UINT badArgument = 0;
  const HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                     put ? nullptr : result.get(), &info, &badArgument);
  if (FAILED(hr)) throw ErrorOfInvoke(hr, info, source_);
  return put ? Variant() : FromComVariant(*result.get());
}

}  // namespace vx::win
