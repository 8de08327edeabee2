#include "com/panel_window.h"

#include <exception>
#include <string>

#include "control/event_handlers.h"
#include "platform/error.h"

namespace vx::com {

namespace {

// The panel's own back colour: the button face, as a form's.
constexpr forms::OleColor kPanelBackColor = forms::kSystemColor | COLOR_BTNFACE;

}  // namespace

PanelWindow::PanelWindow(VXSearch& panel, win::Win32Ui& ui, HWND parent, const RECT& rect,
                         bool shown)
    : panel_(panel), ui_(ui), shown_(shown) {
  form_ = std::make_unique<win::FormWindow>(panel_.Controls(), static_cast<win::FormEvents&>(*this),
                                            parent, rect, kPanelBackColor);
  if (shown_) ui_.SetPanelWindow(form_->Handle(), form_->GetDpi());
}

PanelWindow::~PanelWindow() {
  if (shown_ && ui_.PanelWindow() == form_->Handle()) ui_.SetPanelWindow(nullptr, {});
}

void PanelWindow::Run(const std::function<void()>& handler) {
  RunEventHandler(ui_, [&] {
    // A handler sees every box as it stands.
    if (form_) form_->SyncTextBoxes();
    handler();
  });
}

void PanelWindow::OnClick(forms::Control& control) {
  if (const PanelEventHandler click = ClickHandlerNamed(control.Name()))
    Run([&] { click(panel_); });
}

void PanelWindow::OnDblClick(forms::Control& control) {
  if (const PanelEventHandler dblClick = DblClickHandlerNamed(control.Name()))
    Run([&] { dblClick(panel_); });
}

bool PanelWindow::OnKeyPress(forms::TextBox& box, int keyAscii) {
  const PanelKeyHandler handler = KeyPressHandlerNamed(box.Name());
  if (!handler) return false;
  Run([&] { handler(panel_, keyAscii); });
  return true;
}

void PanelWindow::OnResize(float width, float height) {
  Run([&] { panel_.Resize(width, height); });
}

}  // namespace vx::com
