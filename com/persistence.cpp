// Persistence (IPersistStreamInit, IPersistPropertyBag): the control keeps no properties of its
// own, so it writes nothing and reads nothing, and a container that saves and loads it gets the
// state of a new control. Quick activation (IQuickActivate): the site, the sinks and the size in
// one call.
#include "com/vxsearch_object.h"

namespace vx::com {

STDMETHODIMP VXSearchObject::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_VXSearch;
  return S_OK;
}

STDMETHODIMP VXSearchObject::IsDirty() {
  return S_FALSE;
}

STDMETHODIMP VXSearchObject::Load(LPSTREAM stream) {
  return stream ? S_OK : E_POINTER;
}

STDMETHODIMP VXSearchObject::Save(LPSTREAM stream, BOOL) {
  return stream ? S_OK : E_POINTER;
}

STDMETHODIMP VXSearchObject::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 0;
  return S_OK;
}

STDMETHODIMP VXSearchObject::InitNew() {
  return S_OK;
}

STDMETHODIMP VXSearchObject::Load(IPropertyBag* bag, IErrorLog*) {
  return bag ? S_OK : E_POINTER;
}

STDMETHODIMP VXSearchObject::Save(IPropertyBag* bag, BOOL, BOOL) {
  return bag ? S_OK : E_POINTER;
}

STDMETHODIMP VXSearchObject::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (!container || !control) return E_POINTER;
  if (container->cbSize < offsetof(QACONTAINER, pAdviseSink) + sizeof(IAdviseSink*) ||
      control->cbSize < offsetof(QACONTROL, dwEventCookie) + sizeof(DWORD))
    return E_INVALIDARG;
  SetClientSite(container->pClientSite);
  if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
  const DWORD size = control->cbSize;
  *control = {};
  control->cbSize = size;
  control->dwMiscStatus = kMiscStatus;
  control->dwViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;
  if (container->pUnkEventSink) {
    DWORD cookie = 0;
    if (SUCCEEDED(events_.Advise(container->pUnkEventSink, &cookie)))
      control->dwEventCookie = cookie;
  }
  return S_OK;
}

STDMETHODIMP VXSearchObject::SetContentExtent(LPSIZEL size) {
  return SetExtent(DVASPECT_CONTENT, size);
}

STDMETHODIMP VXSearchObject::GetContentExtent(LPSIZEL size) {
  return GetExtent(DVASPECT_CONTENT, size);
}

}  // namespace vx::com
