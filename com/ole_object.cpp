// The control as an OLE object in its container (IOleObject) and as a control (IOleControl):
// its client site, verbs, extent, advise sinks and misc status.
#include "com/vxsearch_object.h"

#include <cmath>

#include "platform/win/twips.h"

namespace vx::com {

STDMETHODIMP VXSearchObject::SetClientSite(IOleClientSite* site) {
  site_ = win::ComPtr<IOleClientSite>(site);
  if (!site) {
    // The container lets go of the control: nothing of its site is kept.
    InPlaceDeactivate();
    inPlaceSite_ = nullptr;
  } else {
    inPlaceSite_ = site_.As<IOleInPlaceSite>();
  }
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = win::ComPtr<IOleClientSite>(site_).Detach();
  return S_OK;
}

STDMETHODIMP VXSearchObject::SetHostNames(LPCOLESTR, LPCOLESTR) {
  return S_OK;
}

STDMETHODIMP VXSearchObject::Close(DWORD) {
  InPlaceDeactivate();
  if (adviseHolder_) adviseHolder_->SendOnClose();
  return S_OK;
}

STDMETHODIMP VXSearchObject::SetMoniker(DWORD, IMoniker*) {
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::InitFromData(IDataObject*, BOOL, DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) {
  switch (verb) {
    case OLEIVERB_INPLACEACTIVATE:
      return ActivateInPlace(site, false);
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
    case OLEIVERB_UIACTIVATE:
      // The control has no window outside its container: opening it activates it in place.
      return ActivateInPlace(site, true);
    case OLEIVERB_HIDE:
      UIDeactivate();
      if (window_) ShowWindow(window_->Handle(), SW_HIDE);
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default: {
      // A verb the control does not know: the primary one, as OLE asks.
      const HRESULT hr = ActivateInPlace(site, true);
      return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
    }
  }
}

STDMETHODIMP VXSearchObject::EnumVerbs(IEnumOLEVERB** verbs) {
  if (!verbs) return E_POINTER;
  return OleRegEnumVerbs(CLSID_VXSearch, verbs);
}

STDMETHODIMP VXSearchObject::Update() {
  return S_OK;
}

STDMETHODIMP VXSearchObject::IsUpToDate() {
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_VXSearch;
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetUserType(DWORD form, LPOLESTR* type) {
  if (!type) return E_POINTER;
  return OleRegGetUserType(CLSID_VXSearch, form, type);
}

STDMETHODIMP VXSearchObject::SetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (size->cx < 0 || size->cy < 0) return E_INVALIDARG;
  SetSize(*size);
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = extent_;
  return S_OK;
}

void VXSearchObject::SetSize(const SIZEL& himetric) {
  const bool changed = himetric.cx != extent_.cx || himetric.cy != extent_.cy;
  extent_ = himetric;
  // With its windows shown, the panel follows their size; without, the extent is its size.
  if (changed && !window_) {
    const double toTwips = win::kTwipsPerInch / win::kHimetricPerInch;
    const auto width = static_cast<float>(std::lround(himetric.cx * toTwips));
    const auto height = static_cast<float>(std::lround(himetric.cy * toTwips));
    try {
      panel_->Resize(width, height);
    } catch (const RuntimeError&) {
      // The resize traps nothing, and the size is the container's to set all the same.
    }
  }
  if (changed && viewSink_) viewSink_->OnViewChange(DVASPECT_CONTENT, -1);
}

STDMETHODIMP VXSearchObject::Advise(IAdviseSink* sink, DWORD* connection) {
  if (!sink || !connection) return E_POINTER;
  if (!adviseHolder_) {
    const HRESULT hr = CreateOleAdviseHolder(adviseHolder_.put());
    if (FAILED(hr)) return hr;
  }
  return adviseHolder_->Advise(sink, connection);
}

STDMETHODIMP VXSearchObject::Unadvise(DWORD connection) {
  if (!adviseHolder_) return OLE_E_NOCONNECTION;
  return adviseHolder_->Unadvise(connection);
}

STDMETHODIMP VXSearchObject::EnumAdvise(IEnumSTATDATA** advise) {
  if (!advise) return E_POINTER;
  *advise = nullptr;
  if (!adviseHolder_) return S_OK;
  return adviseHolder_->EnumAdvise(advise);
}

STDMETHODIMP VXSearchObject::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

STDMETHODIMP VXSearchObject::SetColorScheme(LOGPALETTE*) {
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  // No mnemonics: no keys for the container to route to the control.
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP VXSearchObject::OnMnemonic(MSG*) {
  return S_OK;
}

STDMETHODIMP VXSearchObject::OnAmbientPropertyChange(DISPID) {
  return S_OK;
}

STDMETHODIMP VXSearchObject::FreezeEvents(BOOL) {
  return S_OK;
}

}  // namespace vx::com
