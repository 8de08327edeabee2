// IDispatch answered from this module's type library for an object whose late-bound interface
// is the dual interface `dual`: the four IDispatch methods of every such object, the object
// handing over its own `dual` pointer for the call.
#pragma once

#include "platform/win/win32.h"

namespace vx::win {

// GetTypeInfoCount: one.
HRESULT DispatchTypeInfoCount(UINT* count) noexcept;
// GetTypeInfo: `dual`'s, at index 0.
HRESULT DispatchTypeInfo(REFGUID dual, UINT index, ITypeInfo** out) noexcept;
// GetIDsOfNames of `dual`'s members; `asked` is the caller's IID, which must be IID_NULL.
HRESULT DispatchIdsOfNames(REFGUID dual, REFIID asked, LPOLESTR* names, UINT count,
                           DISPID* ids) noexcept;
// Invoke of `dual`'s member `id` on `self` (the object's `dual` pointer); `asked` must be
// IID_NULL.
HRESULT DispatchInvoke(REFGUID dual, void* self, REFIID asked, DISPID id, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                       UINT* argumentError) noexcept;

}  // namespace vx::win
