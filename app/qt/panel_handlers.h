// Which of the panel's event handlers a widget event runs, by the control's name as the form
// declares it.
#pragma once

#include <string_view>

#include "control/vxsearch.h"

namespace vx::qt {

// A handler, called with the panel it runs on.
using ClickHandler = void (*)(VXSearch& panel);
using KeyPressHandler = void (*)(VXSearch& panel, int keyAscii);

// The click handler of a command button, list box or list view; nullptr when it has none.
ClickHandler ClickHandlerOf(std::string_view control);
// The double-click handler of a list box; nullptr when it has none.
ClickHandler DblClickHandlerOf(std::string_view control);
// The key-press handler of a text box; nullptr when it has none.
KeyPressHandler KeyPressHandlerOf(std::string_view control);

}  // namespace vx::qt
