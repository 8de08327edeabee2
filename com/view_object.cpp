// Drawing the control into any device context (IViewObject2): the panel as its windows show it,
// scaled into the bounds the container gives; while the control is not active, from hidden
// windows of its own.
#include <cmath>

#include "com/vxsearch_object.h"
#include "platform/win/com_error.h"
#include "platform/win/gdi_object.h"
#include "platform/win/twips.h"

namespace vx::com {

PanelWindow& VXSearchObject::WindowToDraw() {
  if (window_) return *window_;
  const win::Dpi dpi = win::ScreenDpi();
  const RECT size{0, 0, static_cast<LONG>(std::lround(extent_.cx * dpi.x / win::kHimetricPerInch)),
                  static_cast<LONG>(std::lround(extent_.cy * dpi.y / win::kHimetricPerInch))};
  RECT shown{};
  if (drawnFrom_) GetClientRect(drawnFrom_->Handle(), &shown);
  if (!drawnFrom_) {
    drawnFrom_ = std::make_unique<PanelWindow>(*panel_, ui_, nullptr, size, false);
  } else if (shown.right != size.right || shown.bottom != size.bottom) {
    drawnFrom_->Form().Move(size);
  }
  return *drawnFrom_;
}

STDMETHODIMP VXSearchObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                                  LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                  ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!dc || !bounds) return E_INVALIDARG;
  return win::Guarded(IID_IViewObject, [&] {
    PanelWindow& window = WindowToDraw();
    RECT client;
    GetClientRect(window.Handle(), &client);
    win::DibSection picture = win::CreateDib(client.right, client.bottom);
    if (!picture.bitmap) return;
    {
      win::MemoryDc memory;
      win::SelectedObject select(memory.get(), picture.bitmap.get());
      window.Form().Render(memory.get());
      const int mode = SetStretchBltMode(dc, HALFTONE);
      StretchBlt(dc, bounds->left, bounds->top, bounds->right - bounds->left,
                 bounds->bottom - bounds->top, memory.get(), 0, 0, client.right, client.bottom,
                 SRCCOPY);
      SetStretchBltMode(dc, mode);
    }
  });
}

STDMETHODIMP VXSearchObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                         LOGPALETTE** colors) {
  if (colors) *colors = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::Freeze(DWORD, LONG, void*, DWORD* freeze) {
  if (freeze) *freeze = 0;
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::Unfreeze(DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  viewAspects_ = aspects;
  viewFlags_ = flags;
  viewSink_ = win::ComPtr<IAdviseSink>(sink);
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects) *aspects = viewAspects_;
  if (flags) *flags = viewFlags_;
  if (sink) *sink = win::ComPtr<IAdviseSink>(viewSink_).Detach();
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}

}  // namespace vx::com
