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

  // How the panel's window is shown or put out of the way during picks.
  using ShowCommand = std::function<void(int command)>;

  // The panel's window, how its twips map to the screen (for the context menu) and what shows
  // it or puts it out of the way during picks (by default: restoring and minimising its
  // window).
  void SetPanelWindow(QWidget* window, TwipsToGlobal twipsToGlobal, ShowCommand show = {});
  // The folder the save dialog starts in (empty: Qt's choice).
  using SaveFolder = std::function<QString()>;
  void SetSaveFolder(SaveFolder folder) { saveFolder_ = std::move(folder); }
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

  // How many message boxes with an OK button only were shown: a handler that reports a
  // failure (an action that did not complete) shows one.
  std::size_t FailureBoxes() const { return failureBoxes_; }

 private:
  QPointer<QWidget> panelWindow_;
  TwipsToGlobal twipsToGlobal_;
  ShowCommand show_;
  SaveFolder saveFolder_;
  int pointer_ = kPointerDefault;
  bool waitCursor_ = false;  // an override cursor of ours is pushed
  bool interactive_ = true;
  int scriptedAnswer_ = kAnswerYes;  // a question's answer without a user
  std::string scriptedSavePath_;     // a save dialog's answer without a user
  std::size_t failureBoxes_ = 0;     // message boxes shown with an OK button only
};

// The name filter a common dialog's filter text gives: "Text|pattern|Text|pattern" pairs, or a
// bare pattern such as "*.shp".
QString NameFilters(const std::string& filter);

// Characters beyond which a message box shows its text's first line and the whole text in its
// details area; and an unbroken run of characters too long to wrap does the same.
inline constexpr qsizetype kLongMessage = 300;
inline constexpr qsizetype kLongestWord = 60;
// Characters of the first line a long message shows before "…".
inline constexpr qsizetype kSummaryCharacters = 120;
// Characters the details area holds at most (a scroll through more would take Qt's layout
// minutes); the message itself is never changed.
inline constexpr qsizetype kDetailCharacters = 20000;

// What a message box shows of a text: the text itself, or for a long one its first line with
// the whole text (up to kDetailCharacters) as the details.
struct MessageLayout {
  QString text;     // the box's text
  QString details;  // the details area; empty when the box has none
};
MessageLayout LayOutMessage(std::string_view text);

}  // namespace vx::qt
