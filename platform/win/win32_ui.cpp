#include "platform/win/win32_ui.h"

#include <commdlg.h>

#include "platform/error.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/control.h"
#include "platform/win/mouse_pointer.h"
#include "platform/win/text.h"

namespace vx::win {

namespace {

// The longest path the save dialog returns.
constexpr DWORD kPathCharacters = 32768;

bool InSight(HWND window) {
  return window && IsWindowVisible(window) && !IsIconic(window);
}

}  // namespace

HWND Win32Ui::Owner() const {
  HWND top = panel_ ? GetAncestor(panel_, GA_ROOT) : nullptr;
  if (InSight(top)) return top;
  HWND active = GetActiveWindow();
  return InSight(active) ? active : nullptr;
}

int Win32Ui::MessageBox(std::string_view text, int buttons, std::string_view title) {
  const std::wstring caption = WideFromUtf8(title.empty() ? kPanelErrorSource : title);
  // Questions have Yes and No, Yes the default, and no icon; other boxes an OK button only.
  const UINT style =
      (buttons == kMsgYesNo ? MB_YESNO | MB_DEFBUTTON1 : MB_OK) | MB_APPLMODAL | MB_SETFOREGROUND;
  const int answer = MessageBoxW(Owner(), WideFromUtf8(text).c_str(), caption.c_str(), style);
  // The system's answers are Basic's (IDOK 1, IDYES 6, IDNO 7); a box that could not be shown
  // answers as its default button would.
  if (answer == 0) return buttons == kMsgYesNo ? kAnswerYes : kAnswerOk;
  return answer;
}

void Win32Ui::SetMousePointer(int shape) {
  SetApplicationPointer(shape);
}

int Win32Ui::MousePointer() const {
  return ApplicationPointer();
}

void Win32Ui::ShowPanelWindow(int command) {
  if (!panel_) return;
  HWND top = GetAncestor(panel_, GA_ROOT);
  if (!top) return;
  if (command == kShowMinimized) {
    ShowWindow(top, SW_SHOWMINIMIZED);
  } else if (command == kShowNormal) {
    ShowWindow(top, SW_SHOWNORMAL);
    SetForegroundWindow(top);
  }
}

std::wstring SaveDialogFilter(std::string_view filter) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find('|', start);
    parts.push_back(WideFromUtf8(filter.substr(start, bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (parts.size() == 1) parts.push_back(parts.front());
  if (parts.size() % 2) parts.pop_back();
  std::wstring out;
  for (const std::wstring& p : parts) {
    out += p;
    out.push_back(L'\0');
  }
  out.push_back(L'\0');
  return out;
}

std::string Win32Ui::ShowSaveDialog(const forms::CommonDialog& dialog) {
  const std::wstring title = WideFromUtf8(dialog.DialogTitle());
  const std::wstring filter = SaveDialogFilter(dialog.Filter());
  const std::wstring extension = WideFromUtf8(dialog.DefaultExt());
  std::wstring path(kPathCharacters, L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = Owner();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path.data();
  ofn.nMaxFile = kPathCharacters;
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // Replacing an existing file is asked first.
  ofn.Flags =
      OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  // A cancel, and any failure of the dialog, is an empty file name.
  if (!GetSaveFileNameW(&ofn)) return {};
  path.resize(wcsnlen(path.c_str(), path.size()));
  return Utf8FromWide(path);
}

int Win32Ui::PopupMenu(const std::vector<const forms::Control*>& entries, float x, float y) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const forms::Control* e = entries[i];
    if (!e->Visible()) continue;
    AppendMenuW(menu, MF_STRING | (e->Enabled() ? MF_ENABLED : MF_GRAYED),
                static_cast<UINT_PTR>(i + 1), WideFromUtf8(e->Caption()).c_str());
  }
  POINT at{TwipsToPixels(x, dpi_.x), TwipsToPixels(y, dpi_.y)};
  if (panel_)
    ClientToScreen(panel_, &at);
  else
    GetCursorPos(&at);
  // The default alignment (left and top at the point); the chosen entry is returned, not sent.
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y,
                     0, panel_ ? panel_ : Owner(), nullptr));
  DestroyMenu(menu);
  return chosen > 0 ? chosen - 1 : -1;
}

}  // namespace vx::win
