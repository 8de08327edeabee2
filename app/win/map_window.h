// The host's map window, which stands in for its 3D view: a top-level window showing the
// viewer's map from above (IKXApplication::DrawView), whose left and right presses, mouse moves
// and frames go to the viewer as the user's (LeftButtonDown, RightButtonDown, SetMousePosition,
// RenderFrame), so that the viewer raises them as its events; over the map it shows the cursor
// of the viewer's cursor file while the viewer's mouse mode asks for it.
#pragma once

#include <functional>
#include <string>

#include "host/win/kestrane_com.h"
#include "platform/error.h"
#include "platform/win/com_ptr.h"

namespace vx::host {

class MapWindow {
 public:
  // What a failing call of the viewer reports.
  using OnError = std::function<void(const RuntimeError& error)>;

  // The map of `app` in a window titled `title` whose client area is `client` pixels at screen
  // position `at`; the viewer's view is sized to it.
  MapWindow(win::ComPtr<IKXApplication> app, std::wstring_view title, POINT at, SIZE client,
            OnError onError);
  ~MapWindow();
  MapWindow(const MapWindow&) = delete;
  MapWindow& operator=(const MapWindow&) = delete;

  HWND Window() const { return window_; }
  // Sizes the client area to `client` pixels; the viewer's view follows and is fitted to the
  // data again, as a window opened at that size would be.
  void SetViewSize(SIZE client);
  // Renders a frame (the viewer raises OnFrame unless its rendering is locked) and shows it.
  void Frame();
  // Renders a frame every `milliseconds` (0: none), as a viewer does while it runs.
  void RunFrames(UINT milliseconds);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Calls the viewer; its failure goes to onError_.
  void Call(HRESULT hr);
  void Paint(HDC dc);
  bool SetCursorOverMap();

  win::ComPtr<IKXApplication> app_;
  OnError onError_;
  HWND window_ = nullptr;
  std::wstring cursorPath_;   // the cursor file last loaded
  HCURSOR cursor_ = nullptr;  // its cursor
  bool sizing_ = false;       // the view is being sized from SetViewSize
};

}  // namespace vx::host
