// The panel's user-interface services on Windows: modal MessageBoxW boxes, the application-wide
// mouse pointer through SetCursor, ShowWindow on the top-level window that holds the panel, the
// GetSaveFileNameW save dialog and a TrackPopupMenu context menu at a point of the panel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"
#include "platform/win/twips.h"
#include "platform/win/win32.h"

namespace vx::win {

class Win32Ui final : public UiServices {
 public:
  // The panel's window (nullptr while it has none) and the dpi its twips are shown at.
  void SetPanelWindow(HWND window, Dpi dpi) {
    panel_ = window;
    dpi_ = dpi;
  }
  HWND PanelWindow() const { return panel_; }

  int MessageBox(std::string_view text, int buttons, std::string_view title) override;
  void SetMousePointer(int shape) override;
  int MousePointer() const override;
  void ShowPanelWindow(int command) override;
  std::string ShowSaveDialog(const forms::CommonDialog& dialog) override;
  int PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) override;

 private:
  // The window a modal box or dialog belongs to: the panel's top-level window while it is in
  // sight, else the thread's active window.
  HWND Owner() const;

  HWND panel_ = nullptr;
  Dpi dpi_;
};

// The filter text GetSaveFileNameW takes for a common dialog's filter: "Text|pattern|..."
// pairs, or a bare pattern such as "*.shp" (shown as its own description), each part followed
// by a NUL and the whole by a second one.
std::wstring SaveDialogFilter(std::string_view filter);

}  // namespace vx::win
