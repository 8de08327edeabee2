// The names by which the command line and scripts choose a Perform menu entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "control/vxsearch.h"

namespace vx::cli {

// The names in menu order, as usage texts list them.
inline constexpr std::string_view kPerformNames =
    "show|hide|copy|group|export|edit|annotations|delete";

// The click handler of the entry named `name`; nullptr for an unknown name.
using PerformClick = void (VXSearch::*)();
const PerformClick* FindPerformClick(std::string_view name);

// Why the entry named `name` (one FindPerformClick knows) cannot run now: the Perform menu
// offers only entries that are shown and enabled, so for a hidden or disabled one the text
// says so; nullopt when a user could choose it.
std::optional<std::string> RefusedPerformEntry(VXSearch& panel, std::string_view name);

// The handler of the selection button named `name` ("all", "clear", "invert"); nullptr when
// unknown.
const PerformClick* FindSelectClick(std::string_view name);

}  // namespace vx::cli
