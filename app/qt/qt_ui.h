// The panel's user-interface services on Qt: modal QMessageBoxes, the application-wide wait
// cursor, minimizing and restoring the panel's window, a QFileDialog as the save dialog and a
// QMenu as the context menu.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui.h"

namespace vx::qt {

class QtUi : public UiServices {
 public:
  // Where a point in panel twips lies on the screen.
  using TwipsToGlobal = std::function<QPoint(float x, float y)>;

  QtUi() = default;
  ~QtUi() override;

  // The panel's window (minimized and restored during picks) and how its twips map to the
  // screen (for the context menu).
  void SetPanelWindow(QWidget* window, TwipsToGlobal twipsToGlobal);
  // Without a user at the screen (screenshots from the shell): message boxes are written to
  // stderr, questions get `answer` (their default button, Yes, unless told), save dialogs
  // return `savePath` (empty: cancelled) and menus are cancelled.
  void SetInteractive(bool interactive, int answer = kAnswerYes, std::string savePath = {}) {
    interactive_ = interactive;
    scriptedAnswer_ = answer;
    scriptedSavePath_ = std::move(savePath);
  }

  int MessageBox(std::string_view text, int buttons, std::string_view title) override;
  void SetMousePointer(int shape) override;
  int MousePointer() const override { return pointer_; }
  void ShowPanelWindow(int command) override;
  std::string ShowSaveDialog(const forms::CommonDialog& dialog) override;
  int PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) override;

 private:
  QPointer<QWidget> panelWindow_;
  TwipsToGlobal twipsToGlobal_;
  int pointer_ = kPointerDefault;
  bool waitCursor_ = false;  // an override cursor of ours is pushed
  bool interactive_ = true;
  int scriptedAnswer_ = kAnswerYes;  // a question's answer without a user
  std::string scriptedSavePath_;     // a save dialog's answer without a user
};

// The name filter a common dialog's filter text gives: "Text|pattern|Text|pattern" pairs, or a
// bare pattern such as "*.shp".
QString NameFilters(const std::string& filter);

}  // namespace vx::qt
