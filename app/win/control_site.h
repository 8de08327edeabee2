// A top-level window hosting an ActiveX control in place through the platform's ATL container
// (atl.dll: AtlAxWinInit, AtlAxCreateControl, AtlAxGetControl): the control is created by its
// ProgID, initialised as new, given its client site and activated in place in a child window
// that fills the top-level window's client area; sizing the window sizes the control.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/com_ptr.h"
#include "platform/win/win32.h"

namespace vx::host {

class ControlSite {
 public:
  // The control `progId` in a top-level window titled `title` whose client area is `client`
  // pixels at screen position `at`. Raises error 429 when the container or the control cannot
  // be created.
  ControlSite(std::wstring_view progId, std::wstring_view title, POINT at, SIZE client);
  ~ControlSite();
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;

  // The top-level window.
  HWND Window() const { return window_; }
  // The control's own window (IOleWindow); nullptr while it has none.
  HWND ControlWindow() const;
  // The control.
  const win::ComPtr<IUnknown>& Control() const { return control_; }
  // Sizes the client area of the top-level window to `client` pixels.
  void SetClientSize(SIZE client);
  // Lets the control's active object see a key before the message loop translates it; true
  // when the control took it.
  bool TranslateAccelerator(MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;  // the top-level window
  HWND host_ = nullptr;    // the ATL container's window, a child filling it
  win::ComPtr<IUnknown> control_;
  win::ComPtr<IOleInPlaceActiveObject> active_;  // asked for once, not for every message
};

}  // namespace vx::host
