// What a program sees of the hosted panel through its windows alone: each child window by the
// control name it carries, its text, the field list's entries with their data words, the result
// table (headers, cells and each row's selected state, read from the list view), and every
// window's rectangle.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/win32.h"

namespace vx::host {

class PanelReader {
 public:
  // Reads the windows below `panel`, the control's own window.
  explicit PanelReader(HWND panel) : panel_(panel) {}

  HWND Panel() const { return panel_; }
  // The window of the control named `name`: its name as the form declares it ("SelectAll(0)")
  // or that name without the index of a control array ("SelectAll"); nullptr when none.
  HWND Find(std::string_view name) const;
  // Every named window, in the order of the window tree.
  std::vector<std::pair<std::string, HWND>> Named() const;
  // A window's text as UTF-8.
  static std::string Text(HWND window);

  // The result table as TSV: "Selected" TAB the headers, then per row 1 or 0 TAB its cells
  // (escaped as vxsearch writes them).
  void WriteTable(std::ostream& out) const;
  // The field list: INDEX TAB TEXT TAB DATA WORD per entry.
  void WriteFields(std::ostream& out) const;
  // Each named window's rectangle relative to the panel's client area, in pixels: NAME TAB
  // left TAB top TAB width TAB height (hidden ones too).
  void WriteRectangles(std::ostream& out) const;
  // The number of rows of the result table, and of selected ones.
  int RowCount() const;
  int SelectedRowCount() const;
  // The rectangle of row `row` (0-based) in the result table's client coordinates, after
  // scrolling it into view.
  RECT RowRectangle(int row) const;

 private:
  HWND panel_;
};

}  // namespace vx::host
