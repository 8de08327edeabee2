#include "com/vxsearch_object.h"

#include <string>
#include <vector>

#include "com/control_objects.h"
#include "com/interface_log.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/com_server.h"
#include "platform/win/com_variant.h"
#include "platform/win/type_info_dispatch.h"

namespace vx::com {

namespace {

// The design size of the panel, 11190 x 8595 twips, in HIMETRIC units.
constexpr SIZEL kDesignExtent{19739, 15161};

}  // namespace

VXSearchObject::VXSearchObject() : events_(DIID___VXSearch), extent_(kDesignExtent) {
  RegisterControlObjects(registry_, kBuiltEngines);
  panel_ = std::make_unique<VXSearch>(registry_, ui_);
}

VXSearchObject::~VXSearchObject() {
  // The windows go before the panel they show.
  window_.reset();
  drawnFrom_.reset();
}

STDMETHODIMP VXSearchObject::QueryInterface(REFIID iid, void** out) {
  const HRESULT hr = ComObject::QueryInterface(iid, out);
  LogInterfaceRequest(iid, hr);
  return hr;
}

template <typename F>
HRESULT VXSearchObject::Member(F&& body) {
  try {
    body();
    return S_OK;
  } catch (const RuntimeError& e) {
    failure_ = e;
    return win::ReportError(e, IID__VXSearch);
  } catch (const std::bad_alloc&) {
    failure_ = RuntimeError(err::kOutOfMemory);
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP VXSearchObject::put_LayerID(BSTR rhs) {
  return Member([&] { panel_->SetLayerID(win::Utf8FromBstr(rhs)); });
}

STDMETHODIMP VXSearchObject::SafeString(VARIANT* s, BSTR* result) {
  if (!s || !result) return E_POINTER;
  *result = nullptr;
  return Member([&] {
    // The argument is the caller's variable: the doubled text goes back into it.
    VARIANT* target = s->vt == (VT_BYREF | VT_VARIANT) ? s->pvarVal : s;
    Variant value = win::FromComVariant(*target);
    const std::string doubled = panel_->SafeString(value);
    win::ComVariant back = win::ToComVariant(value);
    if (target->vt & VT_BYREF) {
      // A typed reference (a String variable passed ByRef): its own slot is replaced.
      if (target->vt != (VT_BYREF | VT_BSTR)) Raise(err::kTypeMismatch);
      SysFreeString(*target->pbstrVal);
      *target->pbstrVal = win::Bstr(doubled).Detach();
    } else {
      VariantClear(target);
      *target = back.Detach();
    }
    *result = win::Bstr(doubled).Detach();
  });
}

STDMETHODIMP VXSearchObject::GetTypeInfoCount(UINT* count) {
  return win::DispatchTypeInfoCount(count);
}

STDMETHODIMP VXSearchObject::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  return win::DispatchTypeInfo(IID__VXSearch, index, out);
}

STDMETHODIMP VXSearchObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                           DISPID* ids) {
  return win::DispatchIdsOfNames(IID__VXSearch, iid, names, count, ids);
}

STDMETHODIMP VXSearchObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* info, UINT* argumentError) {
  failure_.reset();
  const HRESULT hr = win::DispatchInvoke(IID__VXSearch, static_cast<_VXSearch*>(this), iid, id,
                                         flags, params, result, info, argumentError);
  if (failure_) {
    // The member failed: its run-time error goes back as an exception, as automation clients
    // expect, whatever the type library's Invoke made of the failed HRESULT.
    if (info && hr == DISP_E_EXCEPTION) {
      SysFreeString(info->bstrSource);
      SysFreeString(info->bstrDescription);
      SysFreeString(info->bstrHelpFile);
    }
    win::FillExcepInfo(*failure_, info);
    failure_.reset();
    return DISP_E_EXCEPTION;
  }
  return hr;
}

STDMETHODIMP VXSearchObject::GetClassInfo(ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return win::Guarded(IID_IProvideClassInfo,
                      [&] { *out = win::ModuleTypeInfo(CLSID_VXSearch).Detach(); });
}

STDMETHODIMP VXSearchObject::GetGUID(DWORD kind, GUID* out) {
  if (!out) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *out = GUID_NULL;
    return E_INVALIDARG;
  }
  *out = DIID___VXSearch;
  return S_OK;
}

STDMETHODIMP VXSearchObject::EnumConnectionPoints(IEnumConnectionPoints** out) {
  return win::EnumConnectionPoints(this, {&events_}, out);
}

STDMETHODIMP VXSearchObject::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  return win::FindConnectionPoint(this, {&events_}, iid, out);
}

STDMETHODIMP VXSearchObject::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == IID__VXSearch ? S_OK : S_FALSE;
}

}  // namespace vx::com
