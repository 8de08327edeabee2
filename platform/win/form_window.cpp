#include "platform/win/form_window.h"

#include <algorithm>
#include <cmath>

#include <commctrl.h>

#include "platform/error.h"
#include "platform/forms/list_box.h"
#include "platform/forms/list_view.h"
#include "platform/win/button_pictures.h"
#include "platform/win/com_server.h"
#include "platform/win/form_style.h"
#include "platform/win/mouse_pointer.h"
#include "platform/win/text.h"
#include "platform/win/text_positions.h"

namespace vx::win {

using forms::Change;
using forms::ControlKind;

namespace {

constexpr wchar_t kFormClass[] = L"VXFormWindow";
constexpr UINT_PTR kEditSubclassId = 0x5659;
// The back colour of command buttons that the system draws.
constexpr forms::OleColor kButtonFace = forms::kSystemColor | COLOR_BTNFACE;

// Form windows alive in this module: the class is registered while there is one.
int& LiveForms() {
  static int live = 0;
  return live;
}

void RegisterFormClass() {
  if (LiveForms()++ > 0) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window once it is made
  wc.hInstance = ThisModule();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kFormClass;
  RegisterClassExW(&wc);
}

void UnregisterFormClass() {
  if (--LiveForms() == 0) UnregisterClassW(kFormClass, ThisModule());
}

// Draws the scroll bar `bar` (OBJID_VSCROLL, OBJID_HSCROLL) of `window` into `dc`, screen
// coordinates moved by `shift`, as the system draws it: the track, the two arrow buttons and
// the thumb.
void DrawScrollBar(HWND window, LONG bar, HDC dc, POINT shift) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  if (!GetScrollBarInfo(window, bar, &info)) return;
  if (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) return;
  RECT track = info.rcScrollBar;
  OffsetRect(&track, shift.x, shift.y);
  if (IsRectEmpty(&track)) return;
  FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
  const bool vertical = bar == OBJID_VSCROLL;
  const int button = info.dxyLineButton;
  const UINT inactive = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) ? DFCS_INACTIVE : 0;
  RECT first = track, last = track;
  if (vertical) {
    first.bottom = first.top + button;
    last.top = last.bottom - button;
  } else {
    first.right = first.left + button;
    last.left = last.right - button;
  }
  DrawFrameControl(dc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(dc, &last, DFC_SCROLL,
                   (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  if (!inactive && info.xyThumbBottom > info.xyThumbTop) {
    RECT thumb = track;
    if (vertical) {
      thumb.top = track.top + info.xyThumbTop;
      thumb.bottom = track.top + info.xyThumbBottom;
    } else {
      thumb.left = track.left + info.xyThumbTop;
      thumb.right = track.left + info.xyThumbBottom;
    }
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
}

bool Is(std::string_view property, std::string_view name) {
  return property.empty() || property == name;
}

std::wstring WindowText(HWND window) {
  const int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(0, n)) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(std::max(0, got)));
  return text;
}

}  // namespace

std::wstring ControlNameOf(HWND window) {
  const auto atom =
      static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(window, kControlNameProperty)));
  if (!atom) return {};
  wchar_t name[256] = {};
  const UINT n = GlobalGetAtomNameW(atom, name, 256);
  return std::wstring(name, n);
}

FormWindow::FormWindow(const std::vector<forms::Control*>& controls, FormEvents& events,
                       HWND parent, const RECT& rect, forms::OleColor backColor)
    : controls_(controls), events_(events), dpi_(ScreenDpi()), backColor_(backColor) {
  RegisterFormClass();
  const DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS
                             : WS_POPUP | WS_CLIPCHILDREN;
  root_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, L"", style, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                          ThisModule(), nullptr);
  if (!root_) {
    UnregisterFormClass();
    throw RuntimeError(err::kCantCreateObject, "The panel's window cannot be created",
                       std::string(kPanelErrorSource));
  }
  SetWindowLongPtrW(root_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(root_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::WindowProc));
  for (forms::Control* c : controls_)
    Create(*c);
  for (forms::Control* c : controls_) {
    const auto it = windows_.find(c);
    if (it == windows_.end()) continue;
    Apply(*c, it->second, {});
    c->SetObserver(this);
  }
  RECT client;
  GetClientRect(root_, &client);
  events_.OnResize(static_cast<float>(PixelsToTwips(client.right, dpi_.x)),
                   static_cast<float>(PixelsToTwips(client.bottom, dpi_.y)));
}

FormWindow::~FormWindow() {
  for (forms::Control* c : controls_)
    if (c->Observer() == this) c->SetObserver(nullptr);
  listViews_.clear();
  if (IsWindow(root_)) {
    SetWindowLongPtrW(root_, GWLP_USERDATA, 0);
    for (const auto& [window, control] : controlOf_)
      if (control->Kind() == ControlKind::Frame) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(root_);
  }
  for (const ATOM atom : names_)
    GlobalDeleteAtom(atom);
  UnregisterFormClass();
}

HWND FormWindow::WindowOf(const forms::Control& control) const {
  const auto it = windows_.find(&control);
  return it == windows_.end() ? nullptr : it->second;
}

POINT FormWindow::TwipsToScreen(float x, float y) const {
  POINT p{TwipsToPixels(x, dpi_.x), TwipsToPixels(y, dpi_.y)};
  ClientToScreen(root_, &p);
  return p;
}

void FormWindow::Move(const RECT& rect) {
  SetWindowPos(root_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SyncTextBoxes() {
  for (const auto& [window, control] : controlOf_)
    if (control->Kind() == ControlKind::TextBox)
      SyncFromEditor(static_cast<forms::TextBox&>(*control), window, true);
}

bool FormWindow::OwnerDrawn(const forms::Control& control) {
  return control.Graphical() || control.BackColor() != kButtonFace;
}

HWND FormWindow::Create(forms::Control& control) {
  if (const auto it = windows_.find(&control); it != windows_.end()) return it->second;
  HWND parent = root_;
  if (const forms::Control* container = control.Container()) {
    parent = Create(const_cast<forms::Control&>(*container));
    if (!parent) return nullptr;
  }
  const wchar_t* windowClass = nullptr;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  switch (control.Kind()) {
    case ControlKind::Frame:
      windowClass = kFormClass;
      style |= WS_CLIPCHILDREN;
      exStyle |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::Label:
      windowClass = L"STATIC";
      style |= SS_NOPREFIX | (control.Centered() ? SS_CENTER : SS_LEFT);
      break;
    case ControlKind::CommandButton:
      windowClass = L"BUTTON";
      style |= WS_TABSTOP | (OwnerDrawn(control) ? BS_OWNERDRAW : BS_PUSHBUTTON);
      break;
    case ControlKind::TextBox:
      windowClass = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      if (control.MultiLine()) style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::ListBox:
      windowClass = L"LISTBOX";
      style |= WS_TABSTOP | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::ListView:
      windowClass = WC_LISTVIEWW;
      style |= WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Menu:
    case ControlKind::CommonDialog:
      return nullptr;
  }
  const auto id = static_cast<int>(windows_.size() + 1);
  HWND window =
      CreateWindowExW(exStyle, windowClass, L"", style, 0, 0, 0, 0, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (!window) return nullptr;
  windows_[&control] = window;
  controlOf_[window] = &control;
  if (const ATOM atom = GlobalAddAtomW(WideFromUtf8(control.Name()).c_str())) {
    names_.push_back(atom);
    SetPropW(window, kControlNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
  }
  switch (control.Kind()) {
    case ControlKind::Frame:
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormWindow::WindowProc));
      break;
    case ControlKind::TextBox:
      SetWindowSubclass(window, &FormWindow::EditProc, kEditSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
      break;
    case ControlKind::ListView: {
      auto& list = static_cast<forms::ListView&>(control);
      listViews_[window] = std::make_unique<ListViewWindow>(
          list, window, dpi_, [this, &list] { events_.OnClick(list); });
      break;
    }
    default:
      break;
  }
  return window;
}

void FormWindow::OnChanged(const forms::Control& control, const Change& change) {
  const auto it = windows_.find(&control);
  if (it == windows_.end() || !IsWindow(it->second)) return;
  HWND window = it->second;
  if (change.kind != Change::Kind::Property) {
    if (const auto view = listViews_.find(window); view != listViews_.end())
      view->second->Apply(change);
    else if (control.Kind() == ControlKind::ListBox)
      ApplyList(control, window, change);
    return;
  }
  // Text written from the edit control itself is already shown.
  if (change.property == "Text" && syncing_) return;
  Apply(control, window, change.property);
}

void FormWindow::Apply(const forms::Control& control, HWND window, std::string_view property) {
  if (Is(property, "Left") || Is(property, "Top") || Is(property, "Width") ||
      Is(property, "Height")) {
    const RECT r = PixelRect(control.GetGeometry(), dpi_);
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (Is(property, "Visible")) ShowWindow(window, control.Visible() ? SW_SHOWNA : SW_HIDE);
  if (Is(property, "Enabled")) EnableWindow(window, control.Enabled());
  if (Is(property, "Font"))
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control.GetFont())), TRUE);
  if (Is(property, "Caption")) {
    const bool shown = control.Kind() == ControlKind::Label ||
                       control.Kind() == ControlKind::Frame ||
                       (control.Kind() == ControlKind::CommandButton && !control.Graphical());
    if (shown) SetWindowTextW(window, WideFromUtf8(control.Caption()).c_str());
  }
  if (Is(property, "BackColor") || Is(property, "ForeColor") || Is(property, "Picture"))
    InvalidateRect(window, nullptr, TRUE);
  if (Is(property, "Text"))
    if (const auto* box = dynamic_cast<const forms::TextBox*>(&control)) ApplyText(*box, window);
  if (property == "Focus") SetFocus(window);
  if (property.empty()) {
    if (const auto view = listViews_.find(window); view != listViews_.end())
      view->second->Refresh();
    else if (control.Kind() == ControlKind::ListBox)
      ApplyList(control, window, {Change::Kind::Reset, 0, 0, {}});
  }
}

void FormWindow::ApplyText(const forms::TextBox& box, HWND window) {
  const std::wstring text = WideFromUtf8(box.Text());
  ++syncing_;
  if (WindowText(window) != text) SetWindowTextW(window, text.c_str());
  const auto caret = static_cast<WPARAM>(Utf16Position(box.Text(), box.SelStart()));
  SendMessageW(window, EM_SETSEL, caret, static_cast<LPARAM>(caret));
  --syncing_;
}

void FormWindow::ApplyList(const forms::Control& control, HWND window, const Change& change) {
  const auto& box = static_cast<const forms::ListBox&>(control);
  const auto entry = [&box, window](int index) {
    const std::wstring text = WideFromUtf8(box.List(index));
    SendMessageW(window, LB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(window, LB_SETITEMDATA, static_cast<WPARAM>(index),
                 static_cast<LPARAM>(box.ItemData(index)));
  };
  const auto rebuild = [&] {
    SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    SendMessageW(window, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < box.ListCount(); ++i)
      entry(i);
    SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window, nullptr, TRUE);
  };
  ++syncing_;
  const auto first = static_cast<int>(change.first);
  const auto count = static_cast<int>(change.count);
  switch (change.kind) {
    case Change::Kind::RowsInserted:
      for (int i = 0; i < count && first + i < box.ListCount(); ++i)
        entry(first + i);
      break;
    case Change::Kind::RowsRemoved:
      for (int i = 0; i < count; ++i)
        SendMessageW(window, LB_DELETESTRING, static_cast<WPARAM>(first), 0);
      break;
    case Change::Kind::RowsChanged:
      // An entry's data word changed (its text never does).
      for (int i = first; i < first + count && i < box.ListCount(); ++i)
        SendMessageW(window, LB_SETITEMDATA, static_cast<WPARAM>(i),
                     static_cast<LPARAM>(box.ItemData(i)));
      break;
    case Change::Kind::SelectionChanged:
      break;
    default:
      rebuild();
      break;
  }
  // Out of step (a change the model made without announcing it): rebuilt.
  if (SendMessageW(window, LB_GETCOUNT, 0, 0) != box.ListCount()) rebuild();
  if (SendMessageW(window, LB_GETCURSEL, 0, 0) != box.ListIndex())
    SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(box.ListIndex()), 0);
  --syncing_;
}

void FormWindow::SyncFromEditor(forms::TextBox& box, HWND window, bool text) {
  if (syncing_) return;
  const std::wstring shown = WindowText(window);
  DWORD start = 0, end = 0;
  SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ++syncing_;
  if (text) {
    std::string utf8 = Utf8FromWide(shown);
    if (utf8 != box.Text()) box.SetText(utf8);
  }
  box.SetSelStart(Utf8Position(shown, end));
  --syncing_;
}

void FormWindow::OnCommand(HWND window, UINT code) {
  const auto it = controlOf_.find(window);
  if (it == controlOf_.end()) return;
  forms::Control& control = *it->second;
  switch (control.Kind()) {
    case ControlKind::CommandButton:
      if (code == BN_CLICKED) events_.OnClick(control);
      return;
    case ControlKind::ListBox: {
      auto& box = static_cast<forms::ListBox&>(control);
      if (code == LBN_SELCHANGE) {
        const auto index = static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0));
        ++syncing_;
        box.SetListIndex(index >= 0 && index < box.ListCount() ? index : -1);
        --syncing_;
        events_.OnClick(box);
      } else if (code == LBN_DBLCLK) {
        events_.OnDblClick(box);
      }
      return;
    }
    case ControlKind::TextBox:
      if (code == EN_CHANGE) SyncFromEditor(static_cast<forms::TextBox&>(control), window, true);
      return;
    default:
      return;
  }
}

bool FormWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const auto it = controlOf_.find(item.hwndItem);
  if (it == controlOf_.end() || item.CtlType != ODT_BUTTON) return false;
  const forms::Control& control = *it->second;
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool pushed = item.itemState & ODS_SELECTED;
  const bool disabled = item.itemState & ODS_DISABLED;
  DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  RECT face = r;
  InflateRect(&face, -2, -2);
  FillRect(dc, &face, BrushOf(ColorOf(control.BackColor())));
  const int shift = pushed ? 1 : 0;
  if (control.Graphical()) {
    const int w = static_cast<int>(std::lround(control.PictureWidth() * dpi_.x / 96.0));
    const int h = static_cast<int>(std::lround(control.PictureHeight() * dpi_.y / 96.0));
    const int left = (r.left + r.right - w) / 2 + shift;
    const int top = (r.top + r.bottom - h) / 2 + shift;
    const RECT box{left, top, left + w, top + h};
    if (control.Name() == "GetPoint1")
      DrawPickPicture(dc, box);
    else
      DrawAddPicture(dc, box);
  } else {
    SelectedObject font(dc, FontOf(control.GetFont()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : ColorOf(control.ForeColor()));
    RECT text = face;
    OffsetRect(&text, shift, shift);
    const std::wstring caption = WideFromUtf8(control.Caption());
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (item.itemState & ODS_FOCUS) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
  return true;
}

HBRUSH FormWindow::OnColor(HWND window, HDC dc) {
  const auto it = controlOf_.find(window);
  if (it == controlOf_.end()) return nullptr;
  const COLORREF back = ColorOf(it->second->BackColor());
  SetTextColor(dc, ColorOf(it->second->ForeColor()));
  SetBkColor(dc, back);
  return BrushOf(back);
}

HFONT FormWindow::FontOf(const forms::Font& font) {
  const auto key = std::make_tuple(font.name, font.size, font.bold, font.underline, font.charset);
  auto it = fonts_.find(key);
  if (it == fonts_.end()) it = fonts_.emplace(key, CreateFormFont(font, dpi_.y)).first;
  return it->second.get();
}

HBRUSH FormWindow::BrushOf(COLORREF color) {
  auto it = brushes_.find(color);
  if (it == brushes_.end())
    it = brushes_.emplace(color, GdiObject<HBRUSH>(CreateSolidBrush(color))).first;
  return it->second.get();
}

LRESULT CALLBACK FormWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wParam, lParam);
  return form->Handle(window, message, wParam, lParam);
}

LRESULT CALLBACK FormWindow::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
  auto* form = reinterpret_cast<FormWindow*>(self);
  if (message == WM_CHAR && wParam != VK_TAB && wParam != '\n') {
    const auto it = form->controlOf_.find(window);
    if (it != form->controlOf_.end()) {
      auto& box = static_cast<forms::TextBox&>(*it->second);
      const int keyAscii = static_cast<int>(wParam);
      // The handler sees the box as it stands; then the key reaches the box: Enter through
      // the model (which breaks the line of a multi-line box), any other key as typed.
      form->SyncFromEditor(box, window, true);
      if (form->events_.OnKeyPress(box, keyAscii) && keyAscii == VK_RETURN) {
        box.ReceiveKey(keyAscii);
        return 0;
      }
      if (keyAscii == VK_RETURN && !box.MultiLine()) return 0;
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT FormWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (lParam) {
        OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (const auto view = listViews_.find(header.hwndFrom); view != listViews_.end()) {
        LRESULT result = 0;
        if (view->second->OnNotify(header, result)) return result;
      }
      break;
    }
    case WM_DRAWITEM:
      if (OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (HBRUSH brush = OnColor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
        return reinterpret_cast<LRESULT>(brush);
      break;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      const auto it = controlOf_.find(window);
      const forms::OleColor back = it == controlOf_.end() ? backColor_ : it->second->BackColor();
      FillRect(reinterpret_cast<HDC>(wParam), &client, BrushOf(ColorOf(back)));
      return 1;
    }
    case WM_SIZE:
      if (window == root_ && wParam != SIZE_MINIMIZED)
        events_.OnResize(static_cast<float>(PixelsToTwips(LOWORD(lParam), dpi_.x)),
                         static_cast<float>(PixelsToTwips(HIWORD(lParam), dpi_.y)));
      break;
    case WM_SETCURSOR:
      if (ShowApplicationPointer()) return TRUE;
      break;
    case WM_PRINT:
      if (window == root_) {
        Render(reinterpret_cast<HDC>(wParam));
        return 0;
      }
      break;
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(window, &client);
      const auto it = controlOf_.find(window);
      const forms::OleColor back = it == controlOf_.end() ? backColor_ : it->second->BackColor();
      FillRect(reinterpret_cast<HDC>(wParam), &client, BrushOf(ColorOf(back)));
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void FormWindow::Render(HDC dc) const {
  RenderWindow(root_, dc, {0, 0});
}

void FormWindow::RenderWindow(HWND window, HDC dc, POINT origin) const {
  RECT bounds;
  GetWindowRect(window, &bounds);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  RECT inner;
  GetClientRect(window, &inner);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
    RECT edge{origin.x, origin.y, origin.x + width, origin.y + height};
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  }
  // The client area is drawn on a picture of its own, its origin at the picture's: controls
  // clip to their client rectangle in device coordinates.
  if (inner.right > 0 && inner.bottom > 0) {
    DibSection picture = CreateDib(inner.right, inner.bottom);
    if (picture.bitmap) {
      MemoryDc memory;
      SelectedObject select(memory.get(), picture.bitmap.get());
      SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()),
                   PRF_CLIENT | PRF_ERASEBKGND);
      BitBlt(dc, origin.x + client.x - bounds.left, origin.y + client.y - bounds.top, inner.right,
             inner.bottom, memory.get(), 0, 0, SRCCOPY);
    }
  }
  // The children, the bottom of the z-order first.
  std::vector<HWND> children;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    children.push_back(c);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, origin.x + client.x - bounds.left, origin.y + client.y - bounds.top,
                    origin.x + client.x - bounds.left + inner.right,
                    origin.y + client.y - bounds.top + inner.bottom);
  for (auto c = children.rbegin(); c != children.rend(); ++c) {
    if (!(GetWindowLongPtrW(*c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(*c, &r);
    RenderWindow(*c, dc, {origin.x + r.left - bounds.left, origin.y + r.top - bounds.top});
  }
  RestoreDC(dc, saved);
  for (const LONG bar : {OBJID_VSCROLL, OBJID_HSCROLL})
    DrawScrollBar(window, bar, dc, {origin.x - bounds.left, origin.y - bounds.top});
}

}  // namespace vx::win
