#include "platform/headless_ui.h"

#include "platform/forms/common_dialog.h"

namespace vx {

int HeadlessUi::MessageBox(std::string_view text, int buttons, std::string_view title) {
  messages.push_back({std::string(text), buttons, std::string(title)});
  if (onMessage) onMessage(messages.back());
  if ((buttons & 0xF) != kMsgYesNo) return kAnswerOk;
  if (answers.empty()) return defaultAnswer;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

void HeadlessUi::SetMousePointer(int shape) {
  pointer_ = shape;
  pointerHistory.push_back(shape);
}

void HeadlessUi::ShowPanelWindow(int command) {
  windowCommands.push_back(command);
}

std::string HeadlessUi::ShowSaveDialog(const forms::CommonDialog& dialog) {
  dialogTitles.push_back(dialog.DialogTitle());
  if (savePaths.empty()) return dialog.WithDefaultExt(defaultSavePath);
  std::string path = std::move(savePaths.front());
  savePaths.pop_front();
  return dialog.WithDefaultExt(std::move(path));
}

int HeadlessUi::PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) {
  Popup popup{{}, x, y};
  for (const auto* e : entries)
    popup.captions.push_back(e->Caption());
  popups.push_back(std::move(popup));
  if (popupChoices.empty()) return -1;
  const int choice = popupChoices.front();
  popupChoices.pop_front();
  return choice;
}

}  // namespace vx
