// Whether the viewer has a display to open its windows on, asked before Qt's start, which
// aborts the program when it finds none.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx::qt {

// Why no window can be opened, as a message naming the variable that is missing, when the
// platform Qt is to use (Qt's -platform argument, else QT_QPA_PLATFORM, else an X or Wayland
// display) needs a display that `environment` (the value of a variable, nullptr when unset)
// does not name; nullopt when there may be one or the platform needs none (offscreen).
std::optional<std::string> MissingDisplay(
    const std::vector<std::string>& args,
    const std::function<const char*(const char* name)>& environment);

// While it lives, a fatal message of Qt's (a display that is named but cannot be opened) ends
// the program with a message and exit status 1 instead of Qt's abort. For the start of the
// application only: one at a time.
class DisplayStartGuard {
 public:
  DisplayStartGuard();
  ~DisplayStartGuard();
  DisplayStartGuard(const DisplayStartGuard&) = delete;
  DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

}  // namespace vx::qt
