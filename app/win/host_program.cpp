#include "app/win/host_program.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>

#include <commctrl.h>

#include "app/win/screenshot.h"
#include "control/perform_entries.h"
#include "host/kx.h"
#include "platform/line_escape.h"
#include "platform/variant.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/platform_objects.h"
#include "platform/win/text.h"
#include "platform/win/twips.h"

namespace vx::host {

namespace {

constexpr wchar_t kControlProgId[] = L"DIVuravoduvaVidiz.VXSearch";
// The title a message box of the panel's shows when the panel gives none: the library's name.
constexpr std::wstring_view kDefaultBoxTitle = L"DIVuravoduvaVidiz";
// The map view's size at start, as the viewer's.
constexpr SIZE kMapSize{800, 600};
// The panel's design size in twips.
constexpr double kPanelWidth = 11190, kPanelHeight = 8595;
// Frames a second while a user drives the program.
constexpr UINT kFramePeriod = 40;

std::string Narrow(std::wstring_view text) {
  return Utf8FromWide(text);
}

}  // namespace

std::wstring PerformCaption(std::string_view name) {
  const PerformEntry* entry = FindPerformEntry(name);
  return entry ? WideFromUtf8(entry->caption) : std::wstring();
}

void WriteError(std::ostream& err, const RuntimeError& error) {
  err << "error " << error.number() << ": " << LineEscaped(error.description()) << " ("
      << LineEscaped(error.source()) << ")\n";
}

HostProgram::HostProgram(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {
  if (options_.interfaceLog)
    SetEnvironmentVariableW(L"VX_INTERFACE_LOG", WideFromUtf8(*options_.interfaceLog).c_str());
  app_ = win::CreateComObject(kHostProgId).As<IKXApplication>(IID_IKXApplication);
  if (!app_) Raise(err::kCantCreateObject);
  const HRESULT loaded = app_->LoadScene(win::Bstr(std::string_view(options_.operand)).get());
  if (FAILED(loaded))
    throw LayerError{
        win::ErrorOfCall(loaded, app_.get(), IID_IKXApplication, "Kestrane").description()};
  map_ = std::make_unique<MapWindow>(app_, L"Kestrane", POINT{0, 0}, kMapSize,
                                     [this](const RuntimeError& e) {
                                       WriteError(err_, e);
                                       viewerFailed_ = true;
                                     });
  RECT mapFrame;
  GetWindowRect(map_->Window(), &mapFrame);
  const win::Dpi dpi = win::ScreenDpi();
  const SIZE panel{win::TwipsToPixels(kPanelWidth, dpi.x), win::TwipsToPixels(kPanelHeight, dpi.y)};
  site_ = std::make_unique<ControlSite>(kControlProgId, L"Attribute Search",
                                        POINT{mapFrame.right + 8, 0}, panel);
  dispatch_ = std::make_unique<win::DispatchClient>(site_->Control().As<IDispatch>(),
                                                    std::string(kPanelErrorSource));
  HWND panelWindow = site_->ControlWindow();
  if (!panelWindow)
    throw RuntimeError(err::kCantCreateObject, "the control shows no window of its own", "vxhost");
  reader_ = std::make_unique<PanelReader>(panelWindow);
  robot_.onBox = [this](const SeenBox& box) {
    err_ << "message: " << LineEscaped(Narrow(box.text));
    if (!box.title.empty() && box.title != kDefaultBoxTitle)
      err_ << " [" << LineEscaped(Narrow(box.title)) << ']';
    err_ << '\n';
  };
  Pump();
}

HostProgram::~HostProgram() {
  robot_.Stop();
  reader_.reset();
  dispatch_.reset();
  site_.reset();
  map_.reset();
}

bool HostProgram::TakeViewerFailure() {
  return std::exchange(viewerFailed_, false);
}

void HostProgram::Pump() {
  MSG message;
  for (int n = 0; n < 1000000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (site_ && site_->TranslateAccelerator(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void HostProgram::Loop() {
  map_->RunFrames(kFramePeriod);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (site_->TranslateAccelerator(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  map_->RunFrames(0);
}

void HostProgram::AssignLayer(const std::string& name) {
  long item = 0;
  const HRESULT found = app_->FindLayer(win::Bstr(std::string_view(name)).get(), &item);
  if (FAILED(found))
    throw LayerError{
        win::ErrorOfCall(found, app_.get(), IID_IKXApplication, "Kestrane").description()};
  dispatch_->Put(dispatch_->IdOf(L"LayerID"), Variant(std::to_string(item)));
  Pump();
}

HWND HostProgram::Window(std::string_view name) const {
  HWND window = reader_->Find(name);
  if (!window) throw UsageError{"no window of the panel named \"" + std::string(name) + "\""};
  return window;
}

void HostProgram::Click(std::string_view name) {
  HWND window = Window(name);
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  if (name == "SearchAttribute") {
    const auto index = static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0));
    if (index < 0) throw UsageError{"the field list has no entry selected to click"};
    ClickEntry(index, false);
    return;
  }
  if (_wcsicmp(kind, L"Button") != 0)
    throw UsageError{"nothing to click named \"" + std::string(name) + "\""};
  SendMessageW(window, BM_CLICK, 0, 0);
  Pump();
}

void HostProgram::PostClick(HWND window, int x, int y, WPARAM keys, bool twice) {
  const LPARAM at = MAKELPARAM(x, y);
  if (twice) {
    PostMessageW(window, WM_LBUTTONDBLCLK, keys | MK_LBUTTON, at);
  } else {
    PostMessageW(window, WM_LBUTTONDOWN, keys | MK_LBUTTON, at);
  }
  PostMessageW(window, WM_LBUTTONUP, keys, at);
  Pump();
}

void HostProgram::ClickEntry(int index, bool twice) {
  HWND list = Window("SearchAttribute");
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  if (index < 0 || index >= count) Raise(err::kInvalidPropertyValue);
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, twice);
}

void HostProgram::ClickRows(const std::vector<int>& rows) {
  const int count = reader_->RowCount();
  for (const int row : rows)
    if (row < 1 || row > count)
      throw RuntimeError(
          err::kIndexOutOfBounds,
          "No row " + std::to_string(row) + " in a table of " + std::to_string(count) + " rows",
          std::string(kPanelErrorSource));
  HWND list = Window("ListView1");
  std::set<int> done;
  for (const int row : rows) {
    if (!done.insert(row).second) continue;
    const RECT r = reader_->RowRectangle(row - 1);
    // The first click selects its row alone, each further one adds its row (Ctrl).
    PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
              done.size() == 1 ? 0 : MK_CONTROL);
  }
  if (rows.empty()) {
    // A click beside every row: none stays selected.
    RECT client;
    GetClientRect(list, &client);
    PostClick(list, client.right - 2, client.bottom - 2, 0);
  }
}

namespace {

HWND EditBox(HWND window, std::string_view name) {
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  if (_wcsicmp(kind, L"Edit") != 0)
    throw UsageError{"no text box named \"" + std::string(name) + "\""};
  return window;
}

}  // namespace

void HostProgram::Type(std::string_view name, std::string_view text) {
  HWND box = EditBox(Window(name), name);
  DWORD start = 0, end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  SendMessageW(box, EM_SETSEL, end, end);
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
  Pump();
}

void HostProgram::SetText(std::string_view name, std::string_view text) {
  HWND box = EditBox(Window(name), name);
  SetWindowTextW(box, WideFromUtf8(text).c_str());
  Pump();
}

void HostProgram::Key(std::string_view name, int code) {
  HWND box = EditBox(Window(name), name);
  SendMessageW(box, WM_CHAR, static_cast<WPARAM>(code), 1);
  Pump();
}

bool HostProgram::Perform(const std::wstring& caption) {
  robot_.menuChoices.push_back(caption);
  const std::size_t before = robot_.menus.size();
  Click("PerformButton");
  robot_.menuChoices.clear();
  return robot_.menus.size() > before && robot_.menus.back().chosen == caption;
}

void HostProgram::ResizePanel(int width, int height) {
  const win::Dpi dpi = win::ScreenDpi();
  site_->SetClientSize({win::TwipsToPixels(width, dpi.x), win::TwipsToPixels(height, dpi.y)});
  Pump();
}

void HostProgram::View(int width, int height) {
  if (width < 1 || height < 1)
    throw UsageError{"the map view needs a width and a height of at least 1"};
  map_->SetViewSize({width, height});
  Pump();
}

void HostProgram::Mouse(int x, int y) {
  PostMessageW(map_->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  Pump();
}

void HostProgram::Press(bool left, int x, int y) {
  HWND map = map_->Window();
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(map, WM_MOUSEMOVE, 0, at);
  PostMessageW(map, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON, at);
  PostMessageW(map, left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, at);
  Pump();
}

void HostProgram::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    map_->Frame();
    Pump();
  }
}

void HostProgram::Screenshot(const std::string& path) {
  Pump();
  WriteScreenshot({map_->Window(), reader_->Panel()}, WideFromUtf8(path));
}

int HostProgram::Run() {
  int status = kExitOk;
  try {
    try {
      AssignLayer(options_.layer);
    } catch (const LayerError& e) {
      err_ << "vxhost: " << e.message << '\n';
      return kExitSource;
    }
    if (options_.Interactive()) {
      Loop();
      return kExitOk;
    }
    robot_.Start();
    // Questions are answered No unless --answer yes; the save dialog gets --output, or is
    // cancelled without it (when a script queues nothing else).
    robot_.defaultAnswer = options_.answerYes.value_or(false);
    if (options_.output) robot_.defaultSavePath = WideFromUtf8(*options_.output);
    if (options_.query) {
      SetText("Query", *options_.query);
      Click("NewSearch");
    }
    if (options_.select) Click(options_.select->button);
    if (options_.perform) {
      const std::wstring caption = WideFromUtf8(options_.perform->caption);
      // An action reports its failures in a message box (OK only); the run then fails too.
      const std::size_t before = robot_.FailureBoxes();
      if (!Perform(caption))
        throw UsageError{"the Perform menu's \"" + Narrow(caption) + "\" cannot be chosen now"};
      if (robot_.FailureBoxes() > before) status = kExitPanelError;
    }
    if (options_.script) {
      std::ifstream file;
      std::istream* script = &std::cin;
      if (*options_.script != "-") {
        file.open(*options_.script);
        if (!file) {
          err_ << "vxhost: cannot read script " << *options_.script << '\n';
          return kExitSource;
        }
        script = &file;
      }
      if (!RunScript(*script)) status = kExitPanelError;
    }
    if (options_.screenshot) Screenshot(*options_.screenshot);
  } catch (const UsageError& e) {
    err_ << "vxhost: " << e.message << '\n';
    return kExitUsage;
  } catch (const RuntimeError& e) {
    WriteError(err_, e);
    status = kExitPanelError;
  }
  robot_.Stop();
  reader_->WriteTable(out_);
  out_.flush();
  err_ << "count: " << PanelReader::Text(Window("FoundObjects")) << '\n';
  return status;
}

void HostProgram::PrintState() {
  win::Bstr host;
  if (SUCCEEDED(app_->StateText(host.put()))) out_ << host.Utf8();
  HWND top = site_->Window();
  const char* shown = !IsWindowVisible(top) ? "hidden" : IsIconic(top) ? "minimized" : "normal";
  out_ << "PanelWindow\t" << shown << '\n';
  out_ << "SelectedRows\t" << reader_->SelectedRowCount() << '\n';
  for (const char* frame : {"TextFrame", "NumericFrame", "PivotFrame"})
    out_ << frame << '\t' << (IsWindowVisible(Window(frame)) ? "shown" : "hidden") << '\n';
}

void HostProgram::PrintMenus() {
  POINT origin{0, 0};
  ClientToScreen(reader_->Panel(), &origin);
  for (const SeenMenu& menu : robot_.menus) {
    out_ << "menu\t" << menu.at.x - origin.x << '\t' << menu.at.y - origin.y << '\t'
         << (menu.chosen.empty() ? "(cancelled)" : Narrow(menu.chosen)) << '\n';
    for (const auto& [caption, enabled] : menu.entries)
      out_ << '\t' << Narrow(caption) << '\t' << (enabled ? "enabled" : "grayed") << '\n';
  }
}

void HostProgram::PrintBoxes() {
  for (const SeenBox& box : robot_.boxes) {
    std::string buttons;
    for (const std::wstring& b : box.buttons)
      buttons += (buttons.empty() ? "" : ",") + Narrow(b);
    out_ << "box\t" << LineEscaped(Narrow(box.title)) << '\t' << LineEscaped(Narrow(box.text))
         << '\t' << buttons << "\tdefault " << Narrow(box.defaultButton) << '\t'
         << (box.icon ? "icon" : "no icon") << '\n';
  }
}

void HostProgram::PrintDialogs() {
  for (const SeenDialog& dialog : robot_.dialogs) {
    std::string filters;
    for (const std::wstring& f : dialog.filters)
      filters += (filters.empty() ? "" : ",") + Narrow(f);
    out_ << "dialog\t" << LineEscaped(Narrow(dialog.title)) << '\t' << filters << '\t'
         << (dialog.answer.empty() ? "(cancelled)" : LineEscaped(Narrow(dialog.answer))) << '\n';
  }
}

void HostProgram::Print(std::string_view what) {
  const auto host = [this](HRESULT hr, win::Bstr& text) {
    win::Check(hr, app_.get(), IID_IKXApplication, "Kestrane");
    return text.Utf8();
  };
  if (what == "table") return reader_->WriteTable(out_);
  if (what == "fields") return reader_->WriteFields(out_);
  if (what == "rects") return reader_->WriteRectangles(out_);
  if (what == "state") return PrintState();
  if (what == "menus") return PrintMenus();
  if (what == "boxes") return PrintBoxes();
  if (what == "dialogs") return PrintDialogs();
  if (what == "count") {
    out_ << PanelReader::Text(Window("FoundObjects")) << '\n';
    return;
  }
  if (what == "query") {
    out_ << LineEscaped(PanelReader::Text(Window("Query"))) << '\n';
    return;
  }
  if (what == "tree") {
    win::Bstr text;
    out_ << host(app_->TreeText(text.put()), text);
    return;
  }
  if (what == "edit") {
    win::Bstr text;
    const std::string ids = host(app_->EditSetText(text.put()), text);
    std::size_t start = 0;
    while (start < ids.size()) {
      const std::size_t comma = std::min(ids.find(',', start), ids.size());
      out_ << ids.substr(start, comma - start) << '\n';
      start = comma + 1;
    }
    return;
  }
  HWND window = reader_->Find(what);
  wchar_t kind[32] = {};
  if (window) GetClassNameW(window, kind, 32);
  if (!window || (_wcsicmp(kind, L"Edit") != 0 && _wcsicmp(kind, L"Static") != 0))
    throw UsageError{"nothing to print named \"" + std::string(what) + "\""};
  out_ << LineEscaped(PanelReader::Text(window)) << '\n';
}

}  // namespace vx::host
