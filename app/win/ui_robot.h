// Answers the modal windows the control shows, as a user at the screen would, for scripted
// runs: while it runs, a thread timer (which the message loops of menus and dialogs dispatch)
// looks for a message box, a save dialog or a popup menu of this thread, records what it shows
// and answers it from the queues a script fills: a question with the next answer (No when none
// is queued), a save dialog with the next path typed into it (cancelled when none is queued),
// a menu with the next entry chosen (cancelled when none is queued); an OK box is confirmed.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/win/win32.h"

namespace vx::host {

// A message box as it was shown.
struct SeenBox {
  std::wstring title;
  std::wstring text;
  std::vector<std::wstring> buttons;  // "OK", "Yes", "No", "Cancel", ... in the box's order
  std::wstring defaultButton;         // the button that has the default style
  bool icon = false;                  // an icon shows beside the text
};

// A save dialog as it was shown.
struct SeenDialog {
  std::wstring title;
  std::vector<std::wstring> filters;  // the entries of its file type list
  std::wstring answer;                // the path typed into it; empty: cancelled
};

// A popup menu as it was shown.
struct SeenMenu {
  POINT at{};                                          // its top-left corner on the screen
  std::vector<std::pair<std::wstring, bool>> entries;  // caption, enabled
  std::wstring chosen;                                 // the entry chosen; empty: cancelled
};

class UiRobot {
 public:
  UiRobot() = default;
  ~UiRobot() { Stop(); }
  UiRobot(const UiRobot&) = delete;
  UiRobot& operator=(const UiRobot&) = delete;

  // Starts and stops answering.
  void Start();
  void Stop();

  // What the next question, save dialog and menu get.
  std::deque<bool> answers;              // true: Yes
  std::deque<std::wstring> savePaths;    // empty: cancel
  std::deque<std::wstring> menuChoices;  // the caption to choose
  // What a question and a save dialog get when their queue is empty.
  bool defaultAnswer = false;
  std::wstring defaultSavePath;  // empty: cancel

  // What was shown, in order.
  std::vector<SeenBox> boxes;
  std::vector<SeenDialog> dialogs;
  std::vector<SeenMenu> menus;
  // Called for each message box when it is seen.
  std::function<void(const SeenBox&)> onBox;
  // Message boxes with an OK button only (a failure a handler reported).
  std::size_t FailureBoxes() const { return failureBoxes_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Look();
  void AnswerBox(HWND box);
  void AnswerSaveDialog(HWND dialog);
  void AnswerMenu(HWND menu);

  UINT_PTR timer_ = 0;
  // Windows answered and not yet gone, with the tick count of their answer: a save dialog that
  // stays after its answer (the user said No to replacing a file) is answered again.
  std::map<HWND, DWORD> answered_;
  std::size_t failureBoxes_ = 0;
};

}  // namespace vx::host
