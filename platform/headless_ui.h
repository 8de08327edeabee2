// UI services without a screen: every message box, pointer change, window command, dialog and
// popup is recorded, and questions are answered from queues that a test or script fills.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace vx {

class HeadlessUi : public UiServices {
 public:
  // One message box as it was shown.
  struct Message {
    std::string text;
    int buttons;
    std::string title;
  };
  // One context menu as it was popped up.
  struct Popup {
    std::vector<std::string> captions;
    float x, y;
  };

  int MessageBox(std::string_view text, int buttons, std::string_view title) override;
  void SetMousePointer(int shape) override;
  int MousePointer() const override { return pointer_; }
  void ShowPanelWindow(int command) override;
  std::string ShowSaveDialog(const forms::CommonDialog& dialog) override;
  int PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) override;

  // Answers for the next questions (Yes/No boxes); when empty a question gets defaultAnswer.
  // OK-only boxes always answer OK.
  std::deque<int> answers;
  // The answer of a question when `answers` is empty: its default button, Yes, unless set.
  int defaultAnswer = kAnswerYes;
  // Paths for the next save dialogs; when empty the dialog returns defaultSavePath. The
  // dialog's default extension is added to a path whose file name has none, as a desktop save
  // dialog adds it.
  std::deque<std::string> savePaths;
  // What a save dialog returns when `savePaths` is empty: "" (cancelled) unless set.
  std::string defaultSavePath;
  // Entry positions for the next popups; when empty nothing is chosen.
  std::deque<int> popupChoices;
  // Called for every message box as it is shown (the command-line program prints them).
  std::function<void(const Message&)> onMessage;

  std::vector<Message> messages;
  std::vector<int> pointerHistory;
  std::vector<int> windowCommands;
  std::vector<std::string> dialogTitles;
  std::vector<Popup> popups;

 private:
  int pointer_ = kPointerDefault;
};

}  // namespace vx
