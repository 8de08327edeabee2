/*
 * Puts an ActiveX control into a window of its own and keeps the two the same size. The
 * constructor works outside in: it loads the ATL container, creates the top-level window and then
 * the child that fills it, and finally has ATL create the control in that child. From then on the
 * window procedure passes size changes down to the child, and the caller's message loop offers
 * keys to the control through TranslateAccelerator.
 */
#include "app/win/control_site.h"

#include "platform/error.h"
#include "platform/win/com_error.h"

namespace vx::host {

namespace {

constexpr wchar_t kFrameClass[] = L"VXHostPanelFrame";
constexpr wchar_t kHostClass[] = L"VXHostControlHost";

using AtlAxWinInitFn = BOOL(WINAPI*)();
using AtlAxCreateControlFn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**);
using AtlAxGetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);

struct Atl {
  AtlAxCreateControlFn createControl = nullptr;
  AtlAxGetControlFn getControl = nullptr;
};

[[noreturn]] void Fail(std::string description) {
  throw RuntimeError(err::kCantCreateObject, std::move(description), "vxhost");
}

// The platform's ATL container, loaded and initialised once.
const Atl& LoadAtl() {
  // A static initialiser that throws counts as not run, so after a failure the next call tries
  // again. The module is not freed, which keeps the stored function pointers valid.
  static const Atl atl = [] {
    HMODULE module = LoadLibraryW(L"atl.dll");
    if (!module) Fail("atl.dll, the platform's control container, cannot be loaded");
    const auto init = reinterpret_cast<AtlAxWinInitFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "AtlAxWinInit")));
    Atl a;
    a.createControl = reinterpret_cast<AtlAxCreateControlFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "AtlAxCreateControl")));
    a.getControl = reinterpret_cast<AtlAxGetControlFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "AtlAxGetControl")));
    // The order matters: init() is called last, once all three functions are known to be there.
    if (!init || !a.createControl || !a.getControl || !init())
      Fail("atl.dll does not offer AtlAxWinInit, AtlAxCreateControl and AtlAxGetControl");
    return a;
  }();
  return atl;
}

void RegisterClasses() {
  // The static makes the registration happen once per process, however many sites are created.
  // Both classes start with the default procedure; the constructor gives the top-level window its
  // own.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kHostClass;
    RegisterClassExW(&wc);
    wc.lpszClassName = kFrameClass;
    RegisterClassExW(&wc);
    return true;
  }();
  (void)registered;
}

}  // namespace

ControlSite::ControlSite(std::wstring_view progId, std::wstring_view title, POINT at, SIZE client) {
  const Atl& atl = LoadAtl();
  RegisterClasses();
  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // The rectangle grows outwards from the client area, so its left and top turn negative: 300
  // pixels with borders of 8 become -8 to 308, and the width to ask for is 316.
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  window_ = CreateWindowExW(0, kFrameClass, std::wstring(title).c_str(), style, at.x, at.y,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) Fail("the panel's window cannot be created");
  // The pointer is stored before the procedure is switched, so WindowProc finds its site from its
  // first message on. `host_` is still null at this point, which is why WindowProc tests it.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlSite::WindowProc));
  RECT inner;
  GetClientRect(window_, &inner);
  host_ = CreateWindowExW(0, kHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                          inner.right, inner.bottom, window_, nullptr, GetModuleHandleW(nullptr),
                          nullptr);
  if (!host_) Fail("the control's container window cannot be created");
  ShowWindow(window_, SW_SHOWNORMAL);
  win::ComPtr<IUnknown> container;
  const HRESULT hr =
      atl.createControl(std::wstring(progId).c_str(), host_, nullptr, container.put());
  if (FAILED(hr)) throw win::ErrorOfCall(hr, nullptr, IID_IUnknown, "vxhost");
  if (FAILED(atl.getControl(host_, control_.put())) || !control_)
    Fail("the container holds no control");
  // Stays null for a control without this interface; TranslateAccelerator then reports every key
  // as not taken.
  active_ = control_.As<IOleInPlaceActiveObject>();
  UpdateWindow(window_);
}

ControlSite::~ControlSite() {
  // The active object is released while the control's window still exists. Clearing the user data
  // then keeps the messages sent during DestroyWindow from reaching a site that is being torn
  // down.
  active_ = nullptr;
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

HWND ControlSite::ControlWindow() const {
  const auto window = control_.As<IOleWindow>();
  HWND handle = nullptr;
  if (window && SUCCEEDED(window->GetWindow(&handle))) return handle;
  return nullptr;
}

void ControlSite::SetClientSize(SIZE client) {
  RECT frame{0, 0, client.cx, client.cy};
  // Uses the window's current styles, so the frame is measured as it is now and not as it was
  // created.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ControlSite::TranslateAccelerator(MSG& message) {
  // Compared with S_OK because S_FALSE, a success code as well, means the key was not taken.
  return active_ && active_->TranslateAccelerator(&message) == S_OK;
}

LRESULT CALLBACK ControlSite::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* site = reinterpret_cast<ControlSite*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // A minimised window reports a size of zero, which would shrink the control to nothing.
  // Otherwise `lParam` holds the new client width and height in its low and high words.
  if (site && message == WM_SIZE && wParam != SIZE_MINIMIZED && site->host_)
    MoveWindow(site->host_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  if (message == WM_CLOSE) {
    // Closing only asks the message loop to end; the window stays until the destructor destroys
    // it, so the control outlives the click.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace vx::host
