/*
 * Feeds a virtual list view from a model and turns mouse and keyboard input into selection changes
 * on that model. Model changes enter through Apply, which brings columns and row count up to date
 * and invalidates what changed; while painting, the window asks back through OnNotify for text and
 * selected state. Input reaches the subclass procedure before the control does: presses, drags and
 * keys go to the gestures object, and the window's focus row is then moved to match. The focus row
 * lives in the window alone, the selection in the model alone.
 */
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
    : list_(list),
      window_(window),
      dpi_(dpi),
      onClick_(std::move(onClick)),
      order_(list),
      gestures_(list, order_) {
  ListView_SetExtendedListViewStyle(window_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The model holds the selection: the window asks for it as it draws.
  ListView_SetCallbackMask(window_, LVIS_SELECTED);
  // The window holds this object's address from here until the destructor removes the subclass, so
  // the object must stay in place and be destroyed before the list it refers to.
  SetWindowSubclass(window_, &ListViewWindow::Subclass, kSubclassId,
                    reinterpret_cast<DWORD_PTR>(this));
  Refresh();
}

ListViewWindow::~ListViewWindow() {
  RemoveWindowSubclass(window_, &ListViewWindow::Subclass, kSubclassId);
}

void ListViewWindow::Refresh() {
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  // Column 0 is deleted until the call fails, since the remaining columns move down each time.
  while (ListView_DeleteColumn(window_, 0)) {
  }
  SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
  // With the record empty, SyncColumns finds nothing to keep and inserts every column anew.
  columns_.clear();
  SyncColumns();
  SyncCount();
  InvalidateRect(window_, nullptr, TRUE);
}

void ListViewWindow::SyncColumns() {
  std::vector<std::pair<std::string, int>> wanted;
  for (int c = 1; c <= list_.ColumnCount(); ++c)
    wanted.emplace_back(list_.ColumnText(c), TwipsToPixels(list_.ColumnWidth(c), dpi_.x));
  // The columns the window shows as wanted at the start stay; those after them are replaced, so
  // that columns added at the end cost one insertion each and every column's sub-item stays its
  // position.
  const auto kept = static_cast<std::size_t>(
      std::mismatch(columns_.begin(), columns_.end(), wanted.begin(), wanted.end()).first -
      columns_.begin());
  // Both sizes must match. With A, B shown and only A wanted, kept equals the wanted size, yet B
  // still has to go.
  if (kept == columns_.size() && kept == wanted.size()) return;
  SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
  // Deleting from the back leaves the indices of the columns still to be deleted unchanged.
  for (std::size_t i = columns_.size(); i > kept; --i)
    ListView_DeleteColumn(window_, static_cast<int>(i - 1));
  for (std::size_t i = kept; i < wanted.size(); ++i) {
    // The column structure only points at this string, so it has to live until the insertion
    // message returns.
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
  // The control counts rows in an int, so a larger 64-bit model count is capped. Setting the count
  // only when it differs, and without scrolling, keeps the user's place in the list.
  const auto rows = static_cast<int>(std::min<std::int64_t>(list_.RowCount(), INT32_MAX));
  if (ListView_GetItemCount(window_) != rows)
    ListView_SetItemCountEx(window_, rows, LVSICF_NOSCROLL);
}

void ListViewWindow::Apply(const Change& change) {
  switch (change.kind) {
    case Change::Kind::Property:
      return;
    case Change::Kind::RowsChanged:
    case Change::Kind::SelectionChanged:
      // One changed row is redrawn alone; any other count repaints the whole client area, without
      // erasing it first.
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
    // The header is the first member of the larger structure, and the notification code tells
    // which one it is. The answer is written back into it, hence the cast from const.
    auto& item = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)).item;
    // The window counts rows and columns from 0, CellAt and Selected from 1: item 0, sub-item 2 is
    // row 1, column 3.
    const std::int64_t row = static_cast<std::int64_t>(item.iItem) + 1;
    const int column = item.iSubItem + 1;
    // The window's row count can lag behind the model until Apply runs, so a request may name a
    // row that is gone. It gets empty text and no selection.
    const bool exists = row >= 1 && row <= list_.RowCount();
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
      std::string_view cell;
      if (exists && column >= 1 && column <= list_.ColumnCount()) cell = list_.CellAt(row, column);
      text_ = WideFromUtf8(cell.substr(0, kShownBytes));
      // The buffer size includes the terminator: of 260 units at most 259 are text.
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

// Moves the focus and scrolls the row into view without touching the selection. A row of -1, from
// a press on empty space, leaves the focus where it was.
void ListViewWindow::SetFocusedRow(int row) {
  if (row < 0 || row >= ListView_GetItemCount(window_)) return;
  ListView_SetItemState(window_, row, LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(window_, row, FALSE);
}

// Returning true keeps the key from the control, whose own handling would move its selection as
// well. That holds for a plain space and for a move without a target too.
bool ListViewWindow::Key(WPARAM key) {
  const int current = FocusedRow();
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  using Key = forms::RowGestures::Key;
  Key move;
  switch (key) {
    case VK_UP:
      move = Key::Up;
      break;
    case VK_DOWN:
      move = Key::Down;
      break;
    case VK_PRIOR:
      move = Key::PageUp;
      break;
    case VK_NEXT:
      move = Key::PageDown;
      break;
    case VK_HOME:
      move = Key::Home;
      break;
    case VK_END:
      move = Key::End;
      break;
    case VK_SPACE:
      if (ctrl) gestures_.Toggle(current);
      return true;
    default:
      return false;
  }
  // A page is one row less than fits, so that a row stays in view: 20 visible rows move by 19. A
  // very low window still moves by 1.
  const int page = std::max(1, ListView_GetCountPerPage(window_) - 1);
  const int target = gestures_.Target(move, current, page);
  if (target < 0) return true;
  gestures_.MoveTo(current, target, GetKeyState(VK_SHIFT) < 0, ctrl);
  SetFocusedRow(target);
  return true;
}

LRESULT ListViewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign: during capture the pointer may be left of or above the
  // window, and 0xFFFB must read as -5.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click is a second click for the selection.
      SetFocus(window_);
      {
        const int row = RowAt(x, y);
        gestures_.Press(row, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
        SetFocusedRow(row);
      }
      pressed_ = true;
      // Capture brings the button's release here even when it happens outside the window; without
      // it the press would stay open.
      SetCapture(window_);
      return 0;
    case WM_MOUSEMOVE:
      if (pressed_ && (wParam & MK_LBUTTON) && gestures_.CanDrag()) {
        int row = RowAt(x, y);
        if (row < 0) {
          RECT client;
          GetClientRect(window_, &client);
          // Off every row, a drag above the client area goes to the first visible row, and one
          // anywhere else to the last row of the list.
          row = y < client.top + 1 ? std::max(0, ListView_GetTopIndex(window_))
                                   : ListView_GetItemCount(window_) - 1;
        }
        gestures_.Drag(row);
        SetFocusedRow(row);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (pressed_) {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back into this procedure
        // and the click callback may run code that does so too.
        pressed_ = false;
        if (GetCapture() == window_) ReleaseCapture();
        if (onClick_) onClick_();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the drag without counting as a click.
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
