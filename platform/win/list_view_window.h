// A list view model shown by a comctl32 list view in report view and virtual mode
// (LVS_OWNERDATA): the window holds no row of its own, it asks the model for each cell it draws
// and for each row's selected state (LVIS_SELECTED is a callback state), so a million rows cost
// no window memory. Mouse and keyboard selection work on the model as the Qt front end's table
// does: a click selects its row only, Ctrl toggles one, Shift extends from the anchor, a drag
// spans rows; the release of the button is the table's click.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/list_view.h"
#include "platform/forms/row_gestures.h"
#include "platform/win/twips.h"
#include "platform/win/win32.h"

namespace vx::win {

class ListViewWindow {
 public:
  // Binds `window` (a report-view list view with LVS_OWNERDATA) to `list`; `onClick` runs
  // when the user has clicked rows.
  ListViewWindow(forms::ListView& list, HWND window, Dpi dpi, std::function<void()> onClick);
  ~ListViewWindow();
  ListViewWindow(const ListViewWindow&) = delete;
  ListViewWindow& operator=(const ListViewWindow&) = delete;

  HWND Handle() const { return window_; }
  // Follows a change the model announced (rows, cells, selection, columns).
  void Apply(const forms::Change& change);
  // Answers the window's WM_NOTIFY to its parent; true when it was handled (`result` is set).
  bool OnNotify(const NMHDR& header, LRESULT& result);
  // Sets the columns, the row count and redraws (after creation or a change of dpi).
  void Refresh();

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  // The columns as the window should show them, and setting them when they differ: those
  // after the first that differs are replaced.
  void SyncColumns();
  void SyncCount();
  // The 0-based row under client point (x, y); -1 for none.
  int RowAt(int x, int y) const;
  int FocusedRow() const;
  void SetFocusedRow(int row);
  // A navigation key: true when it was one.
  bool Key(WPARAM key);

  forms::ListView& list_;
  HWND window_;
  Dpi dpi_;
  std::function<void()> onClick_;
  std::vector<std::pair<std::string, int>> columns_;  // shown: header text, width in pixels
  std::wstring text_;                                 // the cell text a display request gets
  forms::ListOrder order_;                            // rows are shown in the list's order
  forms::RowGestures gestures_;
  bool pressed_ = false;  // the left button went down on the view
};

}  // namespace vx::win
