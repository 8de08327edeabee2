/*
 * Answers the four IDispatch calls by checking the arguments here and leaving the name lookup and
 * the call itself to the ITypeInfo of `dual`. The type information is asked for again in each call
 * and held only until it returns, so the functions share no state.
 */
#include "platform/win/type_info_dispatch.h"

#include "platform/win/com_error.h"
#include "platform/win/com_ptr.h"
#include "platform/win/com_server.h"

namespace vx::win {

namespace {

// `dual`'s type information into `type`, or the failure as an HRESULT and error object.
HRESULT TypeInfoOf(REFGUID dual, ComPtr<ITypeInfo>& type) noexcept {
  return Guarded(IID_IDispatch, [&] { type = ModuleTypeInfo(dual); });
}

}  // namespace

HRESULT DispatchTypeInfoCount(UINT* count) noexcept {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT DispatchTypeInfo(REFGUID dual, UINT index, ITypeInfo** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  // One type is reported by DispatchTypeInfoCount, so 0 is the only index; `*out` is already null
  // on this path.
  if (index != 0) return DISP_E_BADINDEX;
  ComPtr<ITypeInfo> type;
  const HRESULT hr = TypeInfoOf(dual, type);
  // Detach passes the reference on to the caller, who must release it.
  if (SUCCEEDED(hr)) *out = type.Detach();
  return hr;
}

HRESULT DispatchIdsOfNames(REFGUID dual, REFIID asked, LPOLESTR* names, UINT count,
                           DISPID* ids) noexcept {
  if (asked != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> type;
  const HRESULT hr = TypeInfoOf(dual, type);
  // `type` may be used only after success.
  return FAILED(hr) ? hr : type->GetIDsOfNames(names, count, ids);
}

HRESULT DispatchInvoke(REFGUID dual, void* self, REFIID asked, DISPID id, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                       UINT* argumentError) noexcept {
  if (asked != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> type;
  const HRESULT hr = TypeInfoOf(dual, type);
  return FAILED(hr) ? hr : type->Invoke(self, id, flags, params, result, info, argumentError);
}

}  // namespace vx::win
