// The user-interface services the panel uses besides its own controls: message boxes, the
// application-wide mouse pointer, showing and minimizing the panel's window, the save dialog
// and the context menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

namespace forms {
class CommonDialog;
class Control;
}  // namespace forms

// Message box buttons and answers, with the Basic values.
inline constexpr int kMsgOkOnly = 0;
inline constexpr int kMsgYesNo = 4;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Mouse pointer shapes.
inline constexpr int kPointerDefault = 0;
inline constexpr int kPointerHourglass = 11;

// Window show commands.
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;

class UiServices {
 public:
  virtual ~UiServices() = default;
  // Shows a modal message box; returns the answer (kAnswerOk, kAnswerYes, kAnswerNo).
  // An empty title means the application's own.
  virtual int MessageBox(std::string_view text, int buttons, std::string_view title) = 0;
  // Sets the application-wide mouse pointer.
  virtual void SetMousePointer(int shape) = 0;
  // The current mouse pointer.
  virtual int MousePointer() const = 0;
  // Acts on the panel's own window with a show command (kShowMinimized, kShowNormal).
  virtual void ShowPanelWindow(int command) = 0;
  // Shows a modal save dialog with the dialog's settings; returns the chosen path, empty when
  // cancelled.
  virtual std::string ShowSaveDialog(const forms::CommonDialog& dialog) = 0;
  // Pops up `entries` (the visible ones) as a context menu at (x, y) in panel twips. The
  // chosen entry's click, if any, is the caller's to run; returns its position in `entries` or -1.
  virtual int PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) = 0;
};

}  // namespace vx
