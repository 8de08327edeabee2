// vxhost: the host side of the control on Windows. A map window (the viewer's view from above,
// which stands in for its 3D window) and, in a window of its own beside it, the search panel
// hosted in place by the platform's ActiveX container; the viewer is the host's COM server
// ("Kestrane.Application") with a scene file as its data, the panel the control
// "DIVuravoduvaVidiz.VXSearch", given its layer through its dispatch interface. Everything the
// program does to the panel it does through the panel's windows, as a user would: it clicks
// buttons, types into boxes, clicks entries and rows, and answers the boxes and dialogs the
// panel shows (UiRobot). Driven from the command line and a script with the commands of the
// Linux vxsearch where they apply, it prints what vxsearch prints.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "app/options/common_options.h"
#include "app/script/command.h"
#include "app/script/parser.h"
#include "app/script/runner.h"
#include "app/win/control_site.h"
#include "app/win/map_window.h"
#include "app/win/panel_reader.h"
#include "app/win/ui_robot.h"
#include "host/win/kestrane_com.h"
#include "platform/error.h"
#include "platform/win/com_ptr.h"
#include "platform/win/dispatch_client.h"

namespace vx::host {

// Exit statuses, as vxsearch's.
inline constexpr int kExitOk = 0;
inline constexpr int kExitPanelError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSource = 3;
inline constexpr int kExitOutput = 4;  // the interface log cannot be written

// A request that cannot be carried out as it is written (exit status 2): a name in a script
// line that names nothing of the panel's, a Perform entry the menu does not offer now.
using UsageError = commands::MalformedLine;
// A layer the scene does not hold.
struct LayerError {
  std::string message;
};

// What the command line asks for: besides the common options (the operand is the scene file,
// --screenshot the picture of both windows), this.
struct Options : options::CommonOptions {
  std::optional<std::string> interfaceLog = {};  // where the control logs its interfaces
  // Without any of query, select, perform, script and screenshot the program stays up for a
  // user until a window is closed.
  bool Interactive() const { return !query && !select && !perform && !script && !screenshot; }
};

class HostProgram {
 public:
  // Loads the scene into the viewer and opens the map and the panel. Raises RuntimeError when
  // the viewer or the control cannot be created; a scene that cannot be read is a LayerError.
  HostProgram(const Options& options, std::ostream& out, std::ostream& err);
  ~HostProgram();

  // Runs what the options ask for and prints the table and the count display; returns the exit
  // status.
  int Run();

  // ---- what the script commands do (script.cpp)
  // Assigns the layer `name` names (as FindLayer takes it) through the control's dispatch
  // interface.
  void AssignLayer(const std::string& name);
  // The window of the control named `name`; a UsageError when there is none.
  HWND Window(std::string_view name) const;
  // Clicks button `name` (BM_CLICK), the field list's selected entry ("SearchAttribute") or
  // the result table beside its rows with Ctrl held, which keeps the selection ("ListView1");
  // what it opens is answered.
  void Click(std::string_view name);
  // Clicks entry `index` of the field list (-1: none is selected, and the list tells the panel
  // so), or double-clicks the selected entry.
  void ClickEntry(int index, bool twice);
  // A user's clicks that leave exactly `rows` (1-based) selected in the result table; a row
  // outside the table raises error 35600 before any row changes.
  void ClickRows(std::span<const std::int64_t> rows);
  // Types `text` at the caret of box `name`, replaces its text, or presses key `code` in it.
  void Type(std::string_view name, std::string_view text);
  void SetText(std::string_view name, std::string_view text);
  void Key(std::string_view name, int code);
  // Chooses the Perform menu's entry `caption` through the Perform button's menu; false when
  // the menu does not offer it enabled.
  bool Perform(const std::wstring& caption);
  // Sizes the panel's window to `width` x `height` twips.
  void ResizePanel(int width, int height);
  // The map window: its size, the cursor moved, a left or right press, frames. A pixel that a
  // mouse message cannot carry (beyond 16 bits) goes to the viewer as the window passes it on.
  void View(int width, int height);
  void Mouse(int x, int y);
  void Press(bool left, int x, int y);
  void Frames(int n);
  // Writes a picture of both windows.
  void Screenshot(const std::string& path);
  // Prints what `print` asks for: the panel's table, fields, query, count or a control's text,
  // the viewer's tree, edit set and state with the panel window's, and what the windows showed
  // (rectangles, menus, boxes, dialogs).
  void Print(const commands::Print& what);
  // Runs the script at `path`; false when a line failed.
  bool RunScript(std::istream& script);

  UiRobot& Robot() { return robot_; }
  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }
  // Whether a call of the viewer from the map window failed since the last check.
  bool TakeViewerFailure();

 private:
  // Handles the messages waiting, as the message loop does.
  void Pump();
  // Posts a mouse button press and release at client point (x, y) of `window` and handles them.
  void PostClick(HWND window, int x, int y, WPARAM keys, bool twice = false);
  // Posts a click on the result table where no row lies (Ctrl held when `keep`: the selection
  // stays), which the table passes to the panel as its click.
  void ClickBesideTheRows(bool keep);
  // Sends the panel the notification `code` of its child window `control`, as the window sends
  // it after a user's action.
  void Notify(HWND control, UINT code);
  // Calls the viewer as the map window does: a failure is printed and fails the script line.
  void CallViewer(HRESULT hr);
  void PrintState();
  void PrintMenus();
  void PrintBoxes();
  void PrintDialogs();
  void Loop();

  Options options_;
  std::ostream& out_;
  std::ostream& err_;
  win::ComPtr<IKXApplication> app_;
  std::unique_ptr<MapWindow> map_;
  std::unique_ptr<ControlSite> site_;
  std::unique_ptr<win::DispatchClient> dispatch_;
  std::unique_ptr<PanelReader> reader_;
  UiRobot robot_;
  bool viewerFailed_ = false;
};

// Writes a run-time error as vxsearch does: "error NUMBER: DESCRIPTION (SOURCE)".
using commands::WriteError;

}  // namespace vx::host
