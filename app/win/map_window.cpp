/*
 * Shows the viewer's picture in a window and passes mouse, size and timer events on to the viewer.
 * Messages reach Handle through WindowProc, which finds the object in the window's user data;
 * painting asks the viewer to draw into an off-screen bitmap and copies that to the screen. Most
 * viewer results go through Call, which reports a failure to the owner's callback instead of
 * throwing.
 */
#include "app/win/map_window.h"

#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/gdi_object.h"

namespace vx::host {

namespace {

constexpr wchar_t kMapClass[] = L"VXHostMap";
constexpr UINT_PTR kFrameTimer = 1;

}  // namespace

MapWindow::MapWindow(win::ComPtr<IKXApplication> app, std::wstring_view title, POINT at,
                     SIZE client, OnError onError)
    : app_(std::move(app)), onError_(std::move(onError)) {
  // The class is registered once per process, however many maps are made. A failed registration
  // needs no check of its own, as CreateWindowExW then fails too.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMapClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
  constexpr DWORD style = WS_OVERLAPPEDWINDOW;
  // Turns the client size into the outer size: with 8 pixel borders and a 31 pixel top, 800 by 600
  // becomes (-8, -31, 808, 608), a window of 816 by 639.
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  window_ = CreateWindowExW(0, kMapClass, std::wstring(title).c_str(), style, at.x, at.y,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_)
    throw RuntimeError(err::kCantCreateObject, "the map window cannot be created", "vxhost");
  // The window starts with the default procedure, so messages sent during creation never reach
  // this object. The pointer is stored before the procedure is switched.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MapWindow::WindowProc));
  SetViewSize(client);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

MapWindow::~MapWindow() {
  if (IsWindow(window_)) {
    KillTimer(window_, kFrameTimer);
    // DestroyWindow still sends messages; with the pointer cleared, WindowProc gives them to the
    // default procedure instead of an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (cursor_) DestroyCursor(cursor_);
}

// Runs inside window procedures, where an exception must not unwind through the system's
// dispatching code.
void MapWindow::Call(HRESULT hr) {
  if (SUCCEEDED(hr)) return;
  const RuntimeError error = win::ErrorOfCall(hr, app_.get(), IID_IKXApplication, "Kestrane");
  if (onError_) onError_(error);
}

void MapWindow::SetViewSize(SIZE client) {
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  // SetWindowPos sends WM_SIZE before it returns; the flag makes Handle ignore it. The viewer is
  // told once, and gets the size asked for even if Windows limits the window.
  sizing_ = true;
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  sizing_ = false;
  Call(app_->SetViewSize(client.cx, client.cy));
  InvalidateRect(window_, nullptr, FALSE);
}

void MapWindow::Frame() {
  VARIANT_BOOL drawn = VARIANT_FALSE;
  Call(app_->RenderFrame(&drawn));
  if (drawn) {
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
  }
}

void MapWindow::RunFrames(UINT milliseconds) {
  if (milliseconds == 0)
    KillTimer(window_, kFrameTimer);
  else
    SetTimer(window_, kFrameTimer, milliseconds, nullptr);
}

void MapWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  win::DibSection picture = win::CreateDib(client.right, client.bottom);
  if (!picture.bitmap) return;
  win::MemoryDc memory;
  // Declared last and so destroyed first, before the device context and the bitmap it ties
  // together.
  win::SelectedObject select(memory.get(), picture.bitmap.get());
  Call(app_->DrawView(static_cast<long>(reinterpret_cast<INT_PTR>(memory.get()))));
  BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

bool MapWindow::SetCursorOverMap() {
  win::Bstr path;
  if (FAILED(app_->ShownCursorFile(path.put()))) return false;
  const std::wstring file(path.get() ? path.get() : L"");
  if (file.empty()) return false;
  // WM_SETCURSOR comes with nearly every mouse move, so the file is loaded only when the path
  // changes. A path that failed to load is remembered too and not tried again.
  if (file != cursorPath_) {
    if (cursor_) DestroyCursor(cursor_);
    cursor_ = LoadCursorFromFileW(file.c_str());
    cursorPath_ = file;
  }
  if (!cursor_) return false;
  SetCursor(cursor_);
  return true;
}

LRESULT CALLBACK MapWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* map = reinterpret_cast<MapWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!map) return DefWindowProcW(window, message, wParam, lParam);
  return map->Handle(message, wParam, lParam);
}

LRESULT MapWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts keep the sign: a low word of 0xFFFB means -5, not 65531.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      Paint(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
    case WM_PRINT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      // Claims the background is erased, which avoids flicker, since Paint covers the whole client
      // area.
      return 1;
    case WM_MOUSEMOVE:
      Call(app_->SetMousePosition(x, y));
      return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS a quick second press arrives as a double-click message, so it must count as
    // a press as well.
    case WM_LBUTTONDBLCLK:
      Call(app_->LeftButtonDown(x, y));
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      Call(app_->RightButtonDown(x, y));
      InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_TIMER:
      if (wParam == kFrameTimer) Frame();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && SetCursorOverMap()) return TRUE;
      break;
    case WM_SIZE:
      if (!sizing_ && wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) {
        Call(app_->SetViewSize(LOWORD(lParam), HIWORD(lParam)));
        InvalidateRect(window_, nullptr, FALSE);
      }
      break;
    case WM_CLOSE:
      // The window is not destroyed here; the quit message ends the owner's loop, and the
      // destructor removes the window.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace vx::host
