#include "platform/win/list_view_window.h"

#include <algorithm>

#include <commctrl.h>

#include "platform/win/text.h"

namespace vx::win {

using forms::Change;

namespace {

constexpr UINT_PTR kSubclassId = 0x5658;  // "VX"
// The longest cell text a display request converts; the window shows no more of it.
constexpr std::size_t kShownBytes = 8192;

}  // namespace

ListViewWindow::ListViewWindow(forms::ListView& list, HWND window, Dpi dpi,
                               std::function<void()> onClick)
    : list_(list), window_(window), dpi_(dpi), onClick_(std::move(onClick)) {
  ListView_SetExtendedListViewStyle(window_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The model holds the selection: the window asks for it as it draws.
  ListView_SetCallbackMask(window_, LVIS_SELECTED);
  SetWindowSubclass(window_, &ListViewWindow::Subclass, kSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
  Refresh();
}

ListViewWindow::~ListViewWindow() {
  RemoveWindowSubclass(window_, &ListViewWindow::Subclass, kSubclassId);
}

void ListViewWindow::Refresh() {
  columns_.clear();
  SyncColumns();
  SyncCount();
  InvalidateRect(window_, nullptr, TRUE);
}

void ListViewWindow::SyncColumns() {
  std::vector<std::pair<std::string, int>> wanted;
  for (int c = 1; c <= list_.ColumnCount(); ++c)
    wanted.emplace_back(list_.ColumnText(c), TwipsToPixels(list_.ColumnWidth(c), dpi_.x));
  if (wanted == columns_) return;
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  while (ListView_DeleteColumn(window_, 0)) {
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    std::wstring text = WideFromUtf8(wanted[i].first);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = wanted[i].second;
    column.pszText = text.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(window_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  columns_ = std::move(wanted);
}

void ListViewWindow::SyncCount() {
  const auto rows = static_cast<int>(std::min<std::int64_t>(list_.RowCount(), INT32_MAX));
  if (ListView_GetItemCount(window_) != rows)
    ListView_SetItemCountEx(window_, rows, LVSICF_NOSCROLL);
  if (anchor_ >= rows) anchor_ = -1;
}

void ListViewWindow::Apply(const Change& change) {
  switch (change.kind) {
    case Change::Kind::Property:
      return;
    case Change::Kind::RowsChanged:
    case Change::Kind::SelectionChanged:
      if (change.count == 1) {
        ListView_RedrawItems(window_, static_cast<int>(change.first),
                             static_cast<int>(change.first));
      } else {
        InvalidateRect(window_, nullptr, FALSE);
      }
      return;
    case Change::Kind::ColumnsChanged:
      SyncColumns();
      InvalidateRect(window_, nullptr, TRUE);
      return;
    case Change::Kind::RowsInserted:
    case Change::Kind::RowsRemoved:
    case Change::Kind::Reset:
      SyncColumns();
      SyncCount();
      InvalidateRect(window_, nullptr, TRUE);
      return;
  }
}

bool ListViewWindow::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != window_) return false;
  if (header.code == LVN_GETDISPINFOW) {
    auto& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
    const std::int64_t row = static_cast<std::int64_t>(item.iItem) + 1;
    const int column = item.iSubItem + 1;
    const bool exists = row >= 1 && row <= list_.RowCount();
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
      std::string_view cell;
      if (exists && column >= 1 && column <= list_.ColumnCount()) cell = list_.CellAt(row, column);
      text_ = WideFromUtf8(cell.substr(0, kShownBytes));
      const std::size_t n = std::min<std::size_t>(text_.size(), item.cchTextMax - 1);
      std::copy_n(text_.data(), n, item.pszText);
      item.pszText[n] = L'\0';
    }
    if (item.mask & LVIF_STATE) {
      item.state &= ~LVIS_SELECTED;
      if (exists && (item.stateMask & LVIS_SELECTED) && list_.Selected(row))
        item.state |= LVIS_SELECTED;
    }
    result = 0;
    return true;
  }
  return false;
}

LRESULT CALLBACK ListViewWindow::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR self) {
  auto* view = reinterpret_cast<ListViewWindow*>(self);
  if (view->window_ != window) return DefSubclassProc(window, message, wParam, lParam);
  return view->Handle(message, wParam, lParam);
}

int ListViewWindow::RowAt(int x, int y) const {
  LVHITTESTINFO hit{};
  hit.pt = {x, y};
  const int row = ListView_HitTest(window_, &hit);
  if (row < 0 || !(hit.flags & LVHT_ONITEM)) return -1;
  return row;
}

int ListViewWindow::FocusedRow() const {
  return ListView_GetNextItem(window_, -1, LVNI_FOCUSED);
}

void ListViewWindow::SetFocusedRow(int row) {
  if (row < 0 || row >= ListView_GetItemCount(window_)) return;
  ListView_SetItemState(window_, row, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(window_, row, FALSE);
}

void ListViewWindow::SelectOnly(int from, int to) {
  if (from > to) std::swap(from, to);
  forms::ListView::UpdateBatch batch(list_);
  for (std::int64_t r = 1; r <= list_.RowCount(); ++r) {
    const bool inside = from >= 0 && r - 1 >= from && r - 1 <= to;
    if (list_.Selected(r) != inside) list_.SetSelected(r, inside);
  }
}

void ListViewWindow::SelectRange(int from, int to) {
  if (from < 0 || to < 0) return;
  if (from > to) std::swap(from, to);
  forms::ListView::UpdateBatch batch(list_);
  for (std::int64_t r = from + 1; r <= to + 1 && r <= list_.RowCount(); ++r)
    list_.SetSelected(r, true);
}

void ListViewWindow::Toggle(int row) {
  if (row < 0 || row >= list_.RowCount()) return;
  list_.SetSelected(row + 1, !list_.Selected(row + 1));
}

void ListViewWindow::Press(int row, WPARAM keys) {
  ctrlDrag_ = false;
  if (row < 0) {
    if (!(keys & MK_CONTROL)) SelectOnly(-1, -1);
  } else if ((keys & MK_SHIFT) && anchor_ >= 0) {
    if (keys & MK_CONTROL)
      SelectRange(anchor_, row);
    else
      SelectOnly(anchor_, row);
  } else if (keys & MK_CONTROL) {
    Toggle(row);
    anchor_ = row;
    ctrlDrag_ = true;
  } else {
    SelectOnly(row, row);
    anchor_ = row;
  }
  SetFocusedRow(row);
}

bool ListViewWindow::Key(WPARAM key) {
  const int rows = ListView_GetItemCount(window_);
  const int current = FocusedRow();
  const int page = std::max(1, ListView_GetCountPerPage(window_) - 1);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int target = -1;
  switch (key) {
    case VK_UP:
      target = std::max(0, current - 1);
      break;
    case VK_DOWN:
      target = std::min(rows - 1, current + 1);
      break;
    case VK_PRIOR:
      target = std::max(0, current - page);
      break;
    case VK_NEXT:
      target = std::min(rows - 1, current + page);
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = rows - 1;
      break;
    case VK_SPACE:
      if (ctrl) Toggle(current);
      return true;
    default:
      return false;
  }
  if (rows == 0) return true;
  if (shift) {
    if (anchor_ < 0) anchor_ = std::max(0, current);
    SelectOnly(anchor_, target);
  } else if (!ctrl) {
    SelectOnly(target, target);
    anchor_ = target;
  }
  SetFocusedRow(target);
  return true;
}

LRESULT ListViewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click is a second click for the selection.
      SetFocus(window_);
      Press(RowAt(x, y), wParam);
      pressed_ = true;
      SetCapture(window_);
      return 0;
    case WM_MOUSEMOVE:
      if (pressed_ && (wParam & MK_LBUTTON) && anchor_ >= 0) {
        int row = RowAt(x, y);
        if (row < 0) {
          RECT client;
          GetClientRect(window_, &client);
          row = y < client.top + 1 ? std::max(0, ListView_GetTopIndex(window_))
                                   : ListView_GetItemCount(window_) - 1;
        }
        if (ctrlDrag_)
          SelectRange(anchor_, row);
        else
          SelectOnly(anchor_, row);
        SetFocusedRow(row);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        if (GetCapture() == window_) ReleaseCapture();
        if (onClick_) onClick_();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      pressed_ = false;
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      // The window's own right-click selection stays out: only the model selects.
      SetFocus(window_);
      return 0;
    case WM_KEYDOWN:
      if (Key(wParam)) return 0;
      break;
    case WM_CHAR:
      // No incremental search, which would select a row of its own.
      return 0;
    default:
      break;
  }
  return DefSubclassProc(window_, message, wParam, lParam);
}

}  // namespace vx::win
