/*
 * Drives a hosted search panel and the viewer's map from options and script commands, mainly by
 * sending or posting window messages and then pumping the queue. The constructor loads the scene
 * before it opens the map, and places the panel by the map's frame. Run assigns the layer, starts
 * the robot that answers menus, boxes and dialogs, then carries out query, select, perform, script
 * and screenshot in that order, so each step works on what the earlier ones left. Viewer failures
 * met while handling map messages are printed and remembered in viewerFailed_; other errors travel
 * as exceptions that end as exit statuses.
 */
#include "app/win/host_program.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>

#include <commctrl.h>

#include "app/script/back_end.h"
#include "app/script/runner.h"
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

HostProgram::HostProgram(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {
  // The variable goes into this process's environment before the viewer or the control is created,
  // so it is already set when their code first runs.
  if (options_.interfaceLog)
    SetEnvironmentVariableW(L"VX_INTERFACE_LOG", WideFromUtf8(*options_.interfaceLog).c_str());
  app_ = win::CreateComObject(kHostProgId).As<IKXApplication>(IID_IKXApplication);
  if (!app_) Raise(err::kCantCreateObject);
  const HRESULT loaded = app_->LoadScene(win::Bstr(std::string_view(options_.operand)).get());
  if (FAILED(loaded))
    throw LayerError{
        win::ErrorOfCall(loaded, app_.get(), IID_IKXApplication, "Kestrane").description()};
  // The callback may run while MapWindow is still being constructed, before map_ is assigned, so
  // it touches only err_ and viewerFailed_. It records the error instead of throwing, because it
  // can be called from inside a window procedure.
  map_ = std::make_unique<MapWindow>(app_, L"Kestrane", POINT{0, 0}, kMapSize,
                                     [this](const RuntimeError& e) {
                                       WriteError(err_, e);
                                       viewerFailed_ = true;
                                     });
  RECT mapFrame;
  GetWindowRect(map_->Window(), &mapFrame);
  const win::Dpi dpi = win::ScreenDpi();
  // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and the panel gets 11190 /
  // 15 = 746 by 8595 / 15 = 573 pixels.
  const SIZE panel{win::TwipsToPixels(kPanelWidth, dpi.x), win::TwipsToPixels(kPanelHeight, dpi.y)};
  site_ = std::make_unique<ControlSite>(kControlProgId, L"Attribute Search",
                                        POINT{mapFrame.right + 8, 0}, panel);
  dispatch_ = std::make_unique<win::DispatchClient>(site_->Control().As<IDispatch>(),
                                                    std::string(kPanelErrorSource));
  HWND panelWindow = site_->ControlWindow();
  // Reading and clicking both go through window handles, so a control without a window of its own
  // cannot be driven.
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

// Run returns early on a usage error with the robot still running, so it is stopped here first.
// The reader and the dispatch client go before the site that holds the control they work on. The
// members are declared so that a constructor that throws halfway releases them in the same order.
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

// Empties the queue without waiting for new messages. The limit of a million keeps a window that
// goes on producing messages from holding the program here forever.
void HostProgram::Pump() {
  MSG message;
  for (int n = 0; n < 1000000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (message.message == WM_QUIT) {
      // PeekMessageW has taken the quit message out of the queue; it is posted again so that an
      // outer loop still sees it and ends.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    // The panel gets the first look at a message, for its keyboard shortcuts; one it has used must
    // not be dispatched a second time.
    if (site_ && site_->TranslateAccelerator(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void HostProgram::Loop() {
  map_->RunFrames(kFramePeriod);
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop. Closing the map
  // window only posts the quit message, so the window still exists when its timer is stopped
  // below.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (site_->TranslateAccelerator(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  map_->RunFrames(0);
}

// Resolves the name through the viewer first, then hands the control the item number as decimal
// text: item 17 is put as "17". The pump lets the panel react before the caller goes on.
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

// Chooses the action by the window's class, not by its name. A list box without a selection
// answers LB_GETCURSEL with -1, which ClickEntry accepts. BM_CLICK is sent, so this call waits
// while the panel handles it; a menu or box opened meanwhile has to be answered by the robot,
// which Run starts beforehand.
void HostProgram::Click(std::string_view name) {
  HWND window = reader_->Find(name);
  wchar_t kind[32] = {};
  if (window) GetClassNameW(window, kind, 32);
  if (window && _wcsicmp(kind, L"ListBox") == 0) {
    ClickEntry(static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0)), false);
  } else if (window && _wcsicmp(kind, WC_LISTVIEWW) == 0) {
    ClickBesideTheRows(true);
  } else if (window && _wcsicmp(kind, L"Button") == 0) {
    SendMessageW(window, BM_CLICK, 0, 0);
    Pump();
  } else {
    throw UsageError{commands::NothingToClickNamed(name)};
  }
}

// Changing a list box by message, as LB_SETCURSEL does, tells its parent nothing, so the
// WM_COMMAND a real click would cause is built here: the control's id in the low word, the code in
// the high word, the window handle in lParam.
void HostProgram::Notify(HWND control, UINT code) {
  SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
               reinterpret_cast<LPARAM>(control));
  Pump();
}

// Both messages are posted before either is handled. A control that runs its own loop from button
// down until button up then finds the release already waiting; with a sent press it could wait for
// it endlessly.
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
  // With three entries -1, 0, 1 and 2 pass and 3 raises; an empty list accepts only -1.
  if (index < -1 || index >= count) Raise(err::kInvalidPropertyValue);
  if (index < 0) {
    // No entry to press: the list is left without a selection, and says so.
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return Notify(list, twice ? LBN_DBLCLK : LBN_SELCHANGE);
  }
  // Scrolls the entry into view first, since the rectangle of a hidden entry lies outside the
  // client area, where a click would miss it.
  SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0, twice);
}

void HostProgram::ClickRows(std::span<const std::int64_t> rows) {
  const int count = reader_->RowCount();
  for (const std::int64_t row : rows)
    if (row < 1 || row > count) throw commands::NoSuchRow(row, count);
  HWND list = Window("ListView1");
  std::set<std::int64_t> done;
  for (const std::int64_t row : rows) {
    // A second Ctrl click on a row would deselect it again, so repeats are skipped. For rows 3, 5,
    // 3 the clicks are a plain one on 3 and a Ctrl click on 5, which leaves 3 and 5 selected.
    if (!done.insert(row).second) continue;
    const RECT r = reader_->RowRectangle(static_cast<int>(row - 1));
    // The first click selects its row alone, each further one adds its row (Ctrl).
    PostClick(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
              done.size() == 1 ? 0 : MK_CONTROL);
  }
  // Without rows, a click beside every row: none stays selected.
  if (rows.empty()) ClickBesideTheRows(false);
}

void HostProgram::ClickBesideTheRows(bool keep) {
  HWND list = Window("ListView1");
  RECT client;
  GetClientRect(list, &client);
  // The bottom right corner, below the last row or right of the last column when the table
  // leaves room there; else the band of the column headers, which holds no row either.
  LVHITTESTINFO hit{};
  // In a client area of 400 by 300 the point tried is (398, 298); if a row lies there, the click
  // moves to (398, 1). It is posted to the list itself, not to the header's own window.
  hit.pt = {client.right - 2, client.bottom - 2};
  if (ListView_HitTest(list, &hit) >= 0 && (hit.flags & LVHT_ONITEM)) hit.pt.y = client.top + 1;
  PostClick(list, hit.pt.x, hit.pt.y, keep ? MK_CONTROL : 0);
}

namespace {

// The window of text box `name` among the panel's windows that `reader` sees.
HWND EditBox(const PanelReader& reader, std::string_view name) {
  // The callers send messages meant for edit controls, so a window of another class is refused
  // like a missing one.
  HWND window = reader.Find(name);
  wchar_t kind[32] = {};
  if (window) GetClassNameW(window, kind, 32);
  if (!window || _wcsicmp(kind, L"Edit") != 0) throw UsageError{commands::NoTextBoxNamed(name)};
  return window;
}

}  // namespace

void HostProgram::Type(std::string_view name, std::string_view text) {
  HWND box = EditBox(*reader_, name);
  DWORD start = 0, end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Collapses the selection to its end, so that typing inserts and never overwrites: in "abcdef"
  // with "bc" selected, typing "X" gives "abcXdef". The text goes in as one edit, without a
  // WM_CHAR for each character; Key sends those.
  SendMessageW(box, EM_SETSEL, end, end);
  SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideFromUtf8(text).c_str()));
  Pump();
}

void HostProgram::SetText(std::string_view name, std::string_view text) {
  HWND box = EditBox(*reader_, name);
  SetWindowTextW(box, WideFromUtf8(text).c_str());
  Pump();
}

void HostProgram::Key(std::string_view name, int code) {
  HWND box = EditBox(*reader_, name);
  // Only the character message is sent, with a repeat count of 1 and no key-down or key-up around
  // it. It bypasses the queue and so the accelerator check in Pump.
  SendMessageW(box, WM_CHAR, static_cast<WPARAM>(code), 1);
  Pump();
}

// Queues the caption as the robot's menu choice and judges success by what the robot recorded.
// Comparing the number of menus keeps an earlier menu with the same choice from counting when the
// button opens none. Clearing the queue afterwards stops an unused choice from answering a later
// menu.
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
  map_->SetViewSize({width, height});
  Pump();
}

namespace {

// Whether pixel (x, y) fits the 16-bit coordinates of a mouse message.
bool FitsAMessage(int x, int y) {
  // The range is -32768 to 32767. MAKELPARAM keeps 16 bits of each coordinate, so x = 40000 would
  // reach the map window as -25536.
  constexpr int low = std::numeric_limits<short>::min(), high = std::numeric_limits<short>::max();
  return x >= low && x <= high && y >= low && y <= high;
}

}  // namespace

void HostProgram::CallViewer(HRESULT hr) {
  if (FAILED(hr)) {
    WriteError(err_, win::ErrorOfCall(hr, app_.get(), IID_IKXApplication, "Kestrane"));
    viewerFailed_ = true;
  }
}

void HostProgram::Mouse(int x, int y) {
  if (!FitsAMessage(x, y)) return CallViewer(app_->SetMousePosition(x, y));
  PostMessageW(map_->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  Pump();
}

// The cursor is moved before the button goes down, so the viewer knows the position when the press
// arrives. Beyond the message range the same steps are made as direct calls, including the repaint
// that the window procedure would otherwise ask for.
void HostProgram::Press(bool left, int x, int y) {
  HWND map = map_->Window();
  if (!FitsAMessage(x, y)) {
    CallViewer(app_->SetMousePosition(x, y));
    CallViewer(left ? app_->LeftButtonDown(x, y) : app_->RightButtonDown(x, y));
    InvalidateRect(map, nullptr, FALSE);
    return Pump();
  }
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
  // Handles waiting paint and size messages first, so that the picture shows the current state.
  Pump();
  WriteScreenshot({map_->Window(), reader_->Panel()}, WideFromUtf8(path));
}

int HostProgram::Run() {
  int status = kExitOk;
  try {
    // The inner handler covers the layer alone: an unknown layer ends the run with no table
    // printed, while a RuntimeError from the control goes to the outer handler and the table still
    // follows.
    try {
      AssignLayer(options_.layer);
    } catch (const LayerError& e) {
      err_ << "vxhost: " << e.message << '\n';
      return kExitSource;
    }
    // Returns before the robot starts, so a user at the screen answers the boxes personally.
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
      if (!Perform(caption)) throw UsageError{UnavailablePerformEntry(options_.perform->caption)};
      if (robot_.FailureBoxes() > before) status = kExitPanelError;
    }
    if (options_.script) {
      std::ifstream file;
      // The file is declared outside the branch because the pointer to it is used after the branch
      // ends.
      std::istream* script = &std::cin;
      if (*options_.script != "-") {
        file.open(*options_.script);
        if (!file) {
          err_ << "vxhost: cannot read script " << *options_.script << '\n';
          return kExitSource;
        }
        script = &file;
      }
      // A failed line only sets the status; the screenshot and the table still follow. Later steps
      // never set the status back to success.
      if (!RunScript(*script)) status = kExitPanelError;
    }
    if (options_.screenshot) Screenshot(*options_.screenshot);
  } catch (const commands::ScriptUsageError& e) {
    err_ << "vxhost: " << e.what() << '\n';
    return kExitUsage;
  } catch (const UsageError& e) {
    err_ << "vxhost: " << e.what() << '\n';
    return kExitUsage;
  } catch (const RuntimeError& e) {
    // Unlike the usage errors above, this does not return: what the panel holds after the error is
    // still printed.
    WriteError(err_, e);
    status = kExitPanelError;
  }
  robot_.Stop();
  reader_->WriteTable(out_);
  out_.flush();
  // The count goes to the error stream, so the output stream ends with the table.
  err_ << "count: " << PanelReader::Text(Window("FoundObjects")) << '\n';
  return status;
}

void HostProgram::PrintState() {
  win::Bstr host;
  if (SUCCEEDED(app_->StateText(host.put()))) out_ << host.Utf8();
  HWND top = site_->Window();
  // A minimized window still counts as visible, so hidden is tested first. IsWindowVisible also
  // looks at the parents: with the panel window hidden, the frames below print as hidden too.
  const char* shown = !IsWindowVisible(top) ? "hidden" : IsIconic(top) ? "minimized" : "normal";
  out_ << "PanelWindow\t" << shown << '\n';
  out_ << "SelectedRows\t" << reader_->SelectedRowCount() << '\n';
  for (const char* frame : {"TextFrame", "NumericFrame", "PivotFrame"})
    out_ << frame << '\t' << (IsWindowVisible(Window(frame)) ? "shown" : "hidden") << '\n';
}

void HostProgram::PrintMenus() {
  // Menu positions are printed relative to the panel's client corner: with that corner at (816,
  // 30), a menu at (900, 130) prints 84 and 100.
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
    // Button captions are joined by commas, as in "Yes,No"; title and text are escaped so that
    // each box stays on one line.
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

void HostProgram::Print(const commands::Print& print) {
  using commands::Printed;
  // The text is taken by reference because the call passed as the first argument fills it; it is
  // read only after the result has been checked.
  const auto host = [this](HRESULT hr, win::Bstr& text) {
    win::Check(hr, app_.get(), IID_IKXApplication, "Kestrane");
    return text.Utf8();
  };
  switch (print.what) {
    case Printed::kTable:
      return reader_->WriteTable(out_);
    case Printed::kFields:
      return reader_->WriteFields(out_);
    case Printed::kRects:
      return reader_->WriteRectangles(out_);
    case Printed::kState:
      return PrintState();
    case Printed::kMenus:
      return PrintMenus();
    case Printed::kBoxes:
      return PrintBoxes();
    case Printed::kDialogs:
      return PrintDialogs();
    case Printed::kCount:
      out_ << PanelReader::Text(Window("FoundObjects")) << '\n';
      return;
    case Printed::kQuery:
      out_ << LineEscaped(PanelReader::Text(Window("Query"))) << '\n';
      return;
    case Printed::kTree: {
      win::Bstr text;
      out_ << host(app_->TreeText(text.put()), text);
      return;
    }
    case Printed::kEdit: {
      win::Bstr text;
      const std::string ids = host(app_->EditSetText(text.put()), text);
      // Prints one id a line: "12,7" gives 12, then 7, where the missing last comma is replaced by
      // the string's length. An empty set prints nothing, and a trailing comma adds no blank line.
      std::size_t start = 0;
      while (start < ids.size()) {
        const std::size_t comma = std::min(ids.find(',', start), ids.size());
        out_ << ids.substr(start, comma - start) << '\n';
        start = comma + 1;
      }
      return;
    }
    // The one case that leaves the switch; the lookup by name below belongs to it.
    case Printed::kControl:
      break;
  }
  // Any text box's text or label's caption.
  HWND window = reader_->Find(print.name);
  wchar_t kind[32] = {};
  if (window) GetClassNameW(window, kind, 32);
  if (!window || (_wcsicmp(kind, L"Edit") != 0 && _wcsicmp(kind, L"Static") != 0))
    throw UsageError{commands::NothingToPrintNamed(print.name)};
  out_ << LineEscaped(PanelReader::Text(window)) << '\n';
}

}  // namespace vx::host
