// A COM object whose late-bound interface is its dual interface `Dual` (the first it
// implements): IDispatch answered from the module's type library, and error objects for every
// interface.
#pragma once

#include "platform/win/com_object.h"
#include "platform/win/type_info_dispatch.h"

namespace vx::viewer::win {

template <typename Dual, typename... Others>
class DualObject : public vx::win::ComObject<Dual, Others..., ISupportErrorInfo> {
 public:
  // `dualIid` is Dual's IID.
  explicit DualObject(REFIID dualIid) : dualIid_(dualIid) {}

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    return vx::win::DispatchTypeInfoCount(count);
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    return vx::win::DispatchTypeInfo(dualIid_, index, out);
  }
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return vx::win::DispatchIdsOfNames(dualIid_, iid, names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* info, UINT* argumentError) override {
    return vx::win::DispatchInvoke(dualIid_, static_cast<Dual*>(this), iid, id, flags, params,
                                   result, info, argumentError);
  }
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

 private:
  IID dualIid_;
};

}  // namespace vx::viewer::win
