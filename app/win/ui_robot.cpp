/*
 * Polls for modal windows from a timer and answers them with posted messages. Tick passes each
 * timer call to the running robot, whose Look searches the top-level windows and hands each new
 * one to the matching Answer method. That method records what is shown, marks the window in
 * answered_, takes the next queued answer and posts it. The thread that calls Start must be the
 * one that shows the windows and dispatches messages, since timer and search are both tied to it.
 */
#include "app/win/ui_robot.h"

#include <commctrl.h>
#include <dlgs.h>

namespace vx::host {

namespace {

// The static control that holds a message box's text, and its icon's.
constexpr int kBoxText = 0xFFFF;
constexpr int kBoxIcon = 0x0440;
// How often the robot looks, in milliseconds.
constexpr UINT kPeriod = 20;
// MN_GETHMENU: the menu a popup menu window shows.
constexpr UINT kGetMenu = 0x01E1;
// How long a save dialog may stay after its answer before it is answered again, in ms.
constexpr DWORD kStillThere = 500;

// A timer callback gets no pointer of the caller's, so Tick finds its robot here; the robot
// started last holds the place.
UiRobot* running = nullptr;

std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  GetWindowTextW(window, text, 4096);
  return text;
}

// FindWindowExW searches the whole desktop, so windows of other threads and programs have to be
// filtered out.
bool OfThisThread(HWND window) {
  return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

// Posted, not sent: the timer callback returns first, and the dialog handles the click in its own
// message loop.
void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

void UiRobot::Start() {
  if (timer_) return;
  running = this;
  // Without a window the system chooses the timer's id, and Stop needs the returned value to end
  // it.
  timer_ = SetTimer(nullptr, 0, kPeriod, &UiRobot::Tick);
}

void UiRobot::Stop() {
  if (!timer_) return;
  KillTimer(nullptr, timer_);
  timer_ = 0;
  if (running == this) running = nullptr;
}

void CALLBACK UiRobot::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (running) running->Look();
}

void UiRobot::Look() {
  // Windows answered before and gone since are forgotten.
  for (auto it = answered_.begin(); it != answered_.end();)
    it = IsWindow(it->first) && IsWindowVisible(it->first) ? std::next(it) : answered_.erase(it);
  // Passing the last window found continues the search behind it. "#32768" is the system's class
  // for popup menus, "#32770" the one for dialogs.
  for (HWND menu = nullptr; (menu = FindWindowExW(nullptr, menu, L"#32768", nullptr));)
    if (IsWindowVisible(menu) && OfThisThread(menu) && !answered_.count(menu)) AnswerMenu(menu);
  for (HWND dialog = nullptr; (dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr));) {
    if (!IsWindowVisible(dialog) || !OfThisThread(dialog)) continue;
    const bool fileDialog = GetDlgItem(dialog, cmb13) || GetDlgItem(dialog, edt1);
    // A message box is answered once. A save dialog answered at tick 1000 is left alone at 1200
    // and answered again from 1500, provided it is enabled; a box it owns disables it.
    if (const auto it = answered_.find(dialog); it != answered_.end()) {
      // Answered, and still there: a box over it is pending, or it wants another answer.
      if (!fileDialog || GetTickCount() - it->second < kStillThere || !IsWindowEnabled(dialog))
        continue;
    }
    if (fileDialog)
      AnswerSaveDialog(dialog);
    else if (GetDlgItem(dialog, kBoxText))
      AnswerBox(dialog);
  }
}

void UiRobot::AnswerBox(HWND dialog) {
  SeenBox box;
  box.title = TextOf(dialog);
  box.text = TextOf(GetDlgItem(dialog, kBoxText));
  static const std::pair<int, const wchar_t*> kButtons[] = {
      {IDOK, L"OK"},       {IDYES, L"Yes"},     {IDNO, L"No"},         {IDCANCEL, L"Cancel"},
      {IDABORT, L"Abort"}, {IDRETRY, L"Retry"}, {IDIGNORE, L"Ignore"},
  };
  for (const auto& [id, name] : kButtons) {
    HWND button = GetDlgItem(dialog, id);
    if (!button || !IsWindowVisible(button)) continue;
    box.buttons.emplace_back(name);
    // The button type is a number in the low style bits, not a flag, so it is masked out and
    // compared whole.
    if ((GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      box.defaultButton = name;
  }
  HWND icon = GetDlgItem(dialog, kBoxIcon);
  box.icon = icon && IsWindowVisible(icon) && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
  // Marked before onBox and the posted click, as the box stays visible until the click is handled
  // and a later look would answer it twice.
  answered_[dialog] = GetTickCount();
  int id = IDOK;
  // A Yes button makes the box a question. Other boxes use up no queued answer and count as
  // failures. With answers {true} and a default of false, two questions get Yes, then No.
  if (GetDlgItem(dialog, IDYES)) {
    const bool yes = answers.empty() ? defaultAnswer : answers.front();
    if (!answers.empty()) answers.pop_front();
    id = yes ? IDYES : IDNO;
  } else {
    ++failureBoxes_;
  }
  boxes.push_back(box);
  if (onBox) onBox(boxes.back());
  Press(dialog, id);
}

void UiRobot::AnswerSaveDialog(HWND dialog) {
  SeenDialog seen;
  seen.title = TextOf(dialog);
  if (HWND types = GetDlgItem(dialog, cmb1)) {
    const auto n = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t entry[512] = {};
      // 511 characters and the terminator fill the buffer; a longer entry is recorded as empty.
      if (SendMessageW(types, CB_GETLBTEXTLEN, i, 0) < 512)
        SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
      seen.filters.emplace_back(entry);
    }
  }
  answered_[dialog] = GetTickCount();
  seen.answer = defaultSavePath;
  // A queued path wins over the default even when it is empty, so a script can cancel one dialog
  // while a default path is set.
  if (!savePaths.empty()) {
    seen.answer = savePaths.front();
    savePaths.pop_front();
  }
  dialogs.push_back(seen);
  if (seen.answer.empty()) {
    Press(dialog, IDCANCEL);
    return;
  }
  HWND name = GetDlgItem(dialog, cmb13);
  if (!name) name = GetDlgItem(dialog, edt1);
  SetWindowTextW(name, seen.answer.c_str());
  Press(dialog, IDOK);
}

void UiRobot::AnswerMenu(HWND window) {
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenu, 0, 0));
  // Returns before the window is marked, so the next look tries it again.
  if (!menu) return;
  SeenMenu seen;
  RECT r;
  GetWindowRect(window, &r);
  seen.at = {r.left, r.top};
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t caption[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), caption, 256, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    seen.entries.emplace_back(caption, !(state & (MF_GRAYED | MF_DISABLED)));
  }
  answered_[window] = GetTickCount();
  int target = -1;
  // The choice is used up even if no enabled entry has its caption, and the menu is then
  // cancelled. Of several matches the last one is taken.
  if (!menuChoices.empty()) {
    for (int i = 0; i < n; ++i)
      if (seen.entries[static_cast<std::size_t>(i)].first == menuChoices.front() &&
          seen.entries[static_cast<std::size_t>(i)].second)
        target = i;
    menuChoices.pop_front();
  }
  if (target >= 0) seen.chosen = seen.entries[static_cast<std::size_t>(target)].first;
  menus.push_back(seen);
  // Chosen with the keyboard, as a user without a mouse chooses: down to the entry, then Enter.
  if (target < 0) {
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  // With nothing highlighted at first, the first Down reaches entry 0, so target 2 takes three
  // presses in a menu without separators.
  for (int i = 0; i <= target; ++i)
    PostMessageW(window, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace vx::host
