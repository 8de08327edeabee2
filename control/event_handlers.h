// Which of the panel's event handlers a user's action on a child control runs, by the control's
// name as the form declares it ("NewSearch", "SelectAll(0)"): the click of command buttons, of
// the field list and of the result table, the double click of the field list, and the key press
// of the text boxes that handle one. A control of an array answers to its name without the
// index too ("SelectAll"). Front ends bind their widgets and scripts their clicks through these.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "control/vxsearch.h"
#include "platform/ui.h"

namespace vx {

// A handler, called with the panel it runs on.
using PanelEventHandler = void (*)(VXSearch& panel);
using PanelKeyHandler = void (*)(VXSearch& panel, int keyAscii);

// The click handler of control `name`; nullptr when it has none.
PanelEventHandler ClickHandlerNamed(std::string_view name);
// The double-click handler of control `name`; nullptr when it has none.
PanelEventHandler DblClickHandlerNamed(std::string_view name);
// The key-press handler of text box `name`; nullptr when it has none.
PanelKeyHandler KeyPressHandlerNamed(std::string_view name);

// Why the Perform entry named `name` (kPerformEntries) cannot be chosen now, as a message: the
// menu offers only entries that are shown and enabled, and no entry has an unknown name;
// nullopt when a user could choose it.
std::optional<std::string> RefusedPerformEntry(VXSearch& panel, std::string_view name);

// Runs `handler` as a front end runs an event handler: a run-time error that escapes it is shown
// in a message box as an unhandled one is ("Run-time error 'N':" and the description), any
// other failure as "Unexpected error: " and its text.
void RunEventHandler(UiServices& ui, const std::function<void()>& handler);

}  // namespace vx
