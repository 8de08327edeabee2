// The commands of the panel's scripts as values: one struct per command, read from a script
// line by the parser (parser.h) and carried out by a host's back end (back_end.h). The language
// is one for every program that runs scripts (vxsearch, vxhost, the COM test client); a host
// may leave out what needs windows of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "control/perform_entries.h"

namespace vx::commands {

// layer NAME|ID: assigns another layer (a number is an item ID, anything else a layer name).
struct Layer {
  std::string layer;
};
// type BOX TEXT: types TEXT at the caret of a text box.
struct Type {
  std::string box, text;
};
// set BOX TEXT: replaces the text of a text box.
struct Set {
  std::string box, text;
};
// select SearchAttribute INDEX: selects a field list entry (-1: none) and clicks it.
struct Select {
  int index;
};
// click NAME: clicks a button, the field list or the table.
struct Click {
  std::string name;
};
// dblclick SearchAttribute: double-clicks the selected field.
struct DblClick {};
// key BOX CODE: presses the key with character code CODE in a text box.
struct Key {
  std::string box;
  int code;
};
// resize W H: resizes the panel to W x H twips.
struct Resize {
  std::int32_t width, height;
};
// answer yes|no: the answer of the next question.
struct Answer {
  bool yes;
};
// rows N,N,...: a user's clicks that leave exactly these rows (from 1) selected.
struct Rows {
  std::vector<std::int64_t> rows;
};
// perform NAME: clicks a Perform menu entry.
struct Perform {
  const PerformEntry* entry;
};
// output PATH|cancel: what the next save dialog returns (nullopt: a cancel).
struct Output {
  std::optional<std::string> path;
};
// view W H: sizes the map window to W x H pixels (at least 1 x 1) and fits the data to it.
struct View {
  std::int32_t width, height;
};
// mouse X Y: moves the cursor to a pixel of the map window.
struct Mouse {
  std::int32_t x, y;
};
// lbutton X Y, rbutton X Y: a left or right press at a pixel of the map window.
struct Press {
  bool left;
  std::int32_t x, y;
};
// frame [N]: renders N frames (at least 1).
struct Frame {
  std::int32_t count;
};

// What `print` prints.
enum class Printed : std::uint8_t {
  kTable,    // the result table
  kFields,   // the field list
  kQuery,    // the query text
  kCount,    // the count display
  kTree,     // the viewer's object tree
  kEdit,     // the item IDs of the viewer's last EditItems call
  kState,    // the host's and the panel's state
  kRects,    // every child window's rectangle (hosts with windows)
  kMenus,    // the popup menus shown (hosts with windows)
  kBoxes,    // the message boxes shown (hosts with windows)
  kDialogs,  // the save dialogs shown (hosts with windows)
  kControl,  // the text of a text box or the caption of a label, by name
};
// print WHAT|NAME.
struct Print {
  Printed what;
  std::string name;  // kControl: the control's name
};
// screenshot FILE: writes a picture of the host's windows.
struct Screenshot {
  std::string path;
};

using Command = std::variant<Layer, Type, Set, Select, Click, DblClick, Key, Resize, Answer, Rows,
                             Perform, Output, View, Mouse, Press, Frame, Print, Screenshot>;

}  // namespace vx::commands
