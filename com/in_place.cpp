// In-place activation: the panel's windows inside the container's window (IOleInPlaceObject),
// the control as the active object of the container's frame (IOleInPlaceActiveObject).
#include <cmath>

#include "com/vxsearch_object.h"
#include "platform/win/com_error.h"
#include "platform/win/twips.h"

namespace vx::com {

HRESULT VXSearchObject::ActivateInPlace(IOleClientSite* site, bool uiActive) {
  if (!site_ && site) SetClientSite(site);
  if (!inPlaceSite_) return E_NOINTERFACE;
  if (!inPlaceActive_) {
    if (inPlaceSite_->CanInPlaceActivate() != S_OK) return E_FAIL;
    inPlaceSite_->OnInPlaceActivate();
    inPlaceActive_ = true;
  }
  HWND parent = nullptr;
  if (FAILED(inPlaceSite_->GetWindow(&parent)) || !parent) return E_FAIL;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO frameInfo{};
  frameInfo.cb = sizeof(frameInfo);
  frame_ = nullptr;
  uiWindow_ = nullptr;
  if (FAILED(inPlaceSite_->GetWindowContext(frame_.put(), uiWindow_.put(), &position, &clip,
                                            &frameInfo)))
    return E_FAIL;
  if (!window_) {
    drawnFrom_.reset();
    try {
      window_ = std::make_unique<PanelWindow>(*panel_, ui_, parent, position, true);
    } catch (const RuntimeError& e) {
      inPlaceActive_ = false;
      inPlaceSite_->OnInPlaceDeactivate();
      return win::ReportError(e, IID_IOleObject);
    }
  } else {
    SetObjectRects(&position, &clip);
  }
  ShowWindow(window_->Handle(), SW_SHOW);
  if (uiActive && !uiActive_) {
    uiActive_ = true;
    inPlaceSite_->OnUIActivate();
    if (frame_) {
      frame_->SetActiveObject(this, L"VXSearch");
      frame_->SetBorderSpace(nullptr);
    }
    if (uiWindow_) {
      uiWindow_->SetActiveObject(this, L"VXSearch");
      uiWindow_->SetBorderSpace(nullptr);
    }
    SetFocus(window_->Handle());
  }
  if (site_) site_->ShowObject();
  return S_OK;
}

STDMETHODIMP VXSearchObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_ ? window_->Handle() : nullptr;
  return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP VXSearchObject::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::InPlaceDeactivate() {
  if (!inPlaceActive_) return S_OK;
  UIDeactivate();
  inPlaceActive_ = false;
  window_.reset();
  frame_ = nullptr;
  uiWindow_ = nullptr;
  if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
  return S_OK;
}

STDMETHODIMP VXSearchObject::UIDeactivate() {
  if (!uiActive_) return S_OK;
  uiActive_ = false;
  if (uiWindow_) uiWindow_->SetActiveObject(nullptr, nullptr);
  if (frame_) frame_->SetActiveObject(nullptr, nullptr);
  if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
  return S_OK;
}

STDMETHODIMP VXSearchObject::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  if (!window_) return E_UNEXPECTED;
  // The extent follows the container's size.
  const win::Dpi dpi = window_->Form().GetDpi();
  const double toHimetric = win::kHimetricPerInch;
  extent_.cx = std::lround((position->right - position->left) * toHimetric / dpi.x);
  extent_.cy = std::lround((position->bottom - position->top) * toHimetric / dpi.y);
  window_->Form().Move(*position);
  return S_OK;
}

STDMETHODIMP VXSearchObject::ReactivateAndUndo() {
  return E_NOTIMPL;
}

STDMETHODIMP VXSearchObject::TranslateAccelerator(LPMSG message) {
  if (!message || !window_) return S_FALSE;
  // Tab and Shift+Tab move between the panel's controls, as in a dialog; every other key goes
  // to the focused control as it is.
  if (message->message != WM_KEYDOWN || message->wParam != VK_TAB) return S_FALSE;
  HWND root = window_->Handle();
  HWND focus = GetFocus();
  if (!focus || (focus != root && !IsChild(root, focus))) return S_FALSE;
  const bool back = GetKeyState(VK_SHIFT) < 0;
  if (HWND next = GetNextDlgTabItem(root, focus, back)) SetFocus(next);
  return S_OK;
}

STDMETHODIMP VXSearchObject::OnFrameWindowActivate(BOOL) {
  return S_OK;
}

STDMETHODIMP VXSearchObject::OnDocWindowActivate(BOOL) {
  return S_OK;
}

STDMETHODIMP VXSearchObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return S_OK;
}

STDMETHODIMP VXSearchObject::EnableModeless(BOOL) {
  return S_OK;
}

}  // namespace vx::com
