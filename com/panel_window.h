// The panel on screen: its child controls as Win32 windows (platform/win's FormWindow) bound to
// the panel's handlers as the Qt front end binds its widgets: a click, double click or key
// press runs the handler of that control, a size change runs UserControl_Resize, and a run-time
// error a handler lets out is shown in a message box, as the form platform shows an untrapped
// error of a control's event.
#pragma once

#include <functional>
#include <memory>

#include "control/vxsearch.h"
#include "platform/win/form_window.h"
#include "platform/win/win32_ui.h"

namespace vx::com {

class PanelWindow final : private win::FormEvents {
 public:
  // The panel's windows as a child of `parent` at `rect` (the parent's client pixels); with no
  // parent, a hidden window to draw from. `ui` learns of the panel's window when `shown`.
  PanelWindow(VXSearch& panel, win::Win32Ui& ui, HWND parent, const RECT& rect, bool shown);
  ~PanelWindow() override;
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  HWND Handle() const { return form_->Handle(); }
  win::FormWindow& Form() { return *form_; }
  // Runs a handler; a run-time error it lets out is shown as a message box.
  void Run(const std::function<void()>& handler);

 private:
  void OnClick(forms::Control& control) override;
  void OnDblClick(forms::Control& control) override;
  bool OnKeyPress(forms::TextBox& box, int keyAscii) override;
  void OnResize(float width, float height) override;

  VXSearch& panel_;
  win::Win32Ui& ui_;
  bool shown_;
  std::unique_ptr<win::FormWindow> form_;
};

}  // namespace vx::com
