/*
 * Reads the panel by enumerating its child windows and sending them list messages. Nothing is
 * cached: Find and the writers go through Named, which walks the window tree afresh at each call.
 * List view messages carry pointers to local buffers, which Windows does not marshal between
 * processes, so the panel must live in this one. A list that is not found yields no output, a
 * count of 0 or a zero rectangle.
 */
#include "app/win/panel_reader.h"

#include <commctrl.h>

#include "platform/line_escape.h"
#include "platform/win/form_window.h"
#include "platform/win/text.h"

namespace vx::host {

namespace {

// `list` is the address of Named's vector. TRUE is returned for unnamed windows too, since FALSE
// would end the enumeration.
BOOL CALLBACK CollectNamed(HWND window, LPARAM list) {
  const std::wstring name = win::ControlNameOf(window);
  if (!name.empty())
    reinterpret_cast<std::vector<std::pair<std::string, HWND>>*>(list)->emplace_back(
        Utf8FromWide(name), window);
  return TRUE;
}

}  // namespace

std::vector<std::pair<std::string, HWND>> PanelReader::Named() const {
  std::vector<std::pair<std::string, HWND>> named;
  EnumChildWindows(panel_, &CollectNamed, reinterpret_cast<LPARAM>(&named));
  return named;
}

HWND PanelReader::Find(std::string_view name) const {
  for (const auto& [n, window] : Named()) {
    if (n == name) return window;
    // "SelectAll" finds "SelectAll(0)", where n[9] is '(', but not "SelectAllRows". The first
    // window that matches either way wins.
    if (n.size() > name.size() && n.compare(0, name.size(), name) == 0 && n[name.size()] == '(')
      return window;
  }
  return nullptr;
}

std::string PanelReader::Text(HWND window) {
  const int n = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  // The returned count leaves out the terminator, so the resize cuts off the spare character and
  // any excess in the reported length.
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), n + 1)));
  return Utf8FromWide(text);
}

void PanelReader::WriteTable(std::ostream& out) const {
  HWND list = Find("ListView1");
  if (!list) return;
  HWND header = ListView_GetHeader(list);
  const int columns = header ? Header_GetItemCount(header) : 0;
  std::string line = "Selected";
  std::wstring buffer(65536, L'\0');
  for (int c = 0; c < columns; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = buffer.data();
    column.cchTextMax = static_cast<int>(buffer.size());
    buffer[0] = L'\0';
    SendMessageW(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    line += '\t' + LineEscaped(Utf8FromWide(buffer.c_str()));
  }
  out << line << '\n';
  const int rows = ListView_GetItemCount(list);
  for (int r = 0; r < rows; ++r) {
    line.assign(1, ListView_GetItemState(list, r, LVIS_SELECTED) & LVIS_SELECTED ? '1' : '0');
    for (int c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = buffer.data();
      item.cchTextMax = static_cast<int>(buffer.size());
      // Emptied before each call, so that a failing one gives an empty cell and not the previous
      // cell's text.
      buffer[0] = L'\0';
      SendMessageW(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
      line += '\t' + LineEscaped(Utf8FromWide(buffer.c_str()));
    }
    out << line << '\n';
  }
}

void PanelReader::WriteFields(std::ostream& out) const {
  HWND list = Find("SearchAttribute");
  if (!list) return;
  const auto n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const auto length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    // LB_GETTEXTLEN gives -1 on failure; clamping that to 0 still leaves room for a terminator.
    std::wstring text(static_cast<std::size_t>(std::max<LRESULT>(0, length)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    const auto data = static_cast<long>(SendMessageW(list, LB_GETITEMDATA, i, 0));
    out << i << '\t' << LineEscaped(Utf8FromWide(text.c_str())) << '\t' << data << '\n';
  }
}

void PanelReader::WriteRectangles(std::ostream& out) const {
  POINT origin{0, 0};
  // Window rectangles come in screen coordinates: with the client corner at (300, 200), a left of
  // 310 is written as 10.
  ClientToScreen(panel_, &origin);
  for (const auto& [name, window] : Named()) {
    RECT r;
    GetWindowRect(window, &r);
    out << name << '\t' << r.left - origin.x << '\t' << r.top - origin.y << '\t' << r.right - r.left
        << '\t' << r.bottom - r.top << '\n';
  }
}

int PanelReader::RowCount() const {
  HWND list = Find("ListView1");
  return list ? ListView_GetItemCount(list) : 0;
}

int PanelReader::SelectedRowCount() const {
  HWND list = Find("ListView1");
  return list ? static_cast<int>(ListView_GetSelectedCount(list)) : 0;
}

RECT PanelReader::RowRectangle(int row) const {
  RECT r{};
  HWND list = Find("ListView1");
  if (!list) return r;
  // Scrolling moves the row, so it comes before the measurement; FALSE also scrolls a row that is
  // only partly visible.
  ListView_EnsureVisible(list, row, FALSE);
  ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
  return r;
}

}  // namespace vx::host
