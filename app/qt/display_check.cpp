/*
 * Works out from the arguments and the environment whether Qt has a display to use, and turns a
 * fatal Qt message during the start into a short text and an exit status. MissingDisplay only
 * reads its inputs, so it can run before there is an application object; DisplayStartGuard covers
 * what it cannot tell, a display that is named but does not open. The guard and its message
 * handler share previousHandler, a file-wide pointer, as a Qt message handler is a plain function
 * without an object.
 */
#include "app/qt/display_check.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/qt/viewer_program.h"

namespace vx::qt {

namespace {

// What the viewer's messages about a display end with.
constexpr std::string_view kWithoutDisplay = "; vxsearch runs the search panel without one";

// The value of Qt's argument `name` ("-platform"; "--platform" too), last given; empty when
// it is not given.
std::string QtArgument(const std::vector<std::string>& args, std::string_view name) {
  std::string value;
  // Stops before the last argument, which has no value after it; written as i + 1 so that an empty
  // list does not wrap below zero.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == name ||
        (args[i].starts_with("-") && std::string_view(args[i]).substr(1) == name))
      value = args[i + 1];
  return value;
}

// The platforms of a platform list ("wayland;xcb"), each without its options ("xcb:opt").
std::vector<std::string> Platforms(const std::string& list) {
  std::vector<std::string> names;
  std::size_t at = 0;
  // For "wayland;xcb:opt" (15 characters) the first round ends at 7 and gives "wayland", the
  // second runs from 8 to 15 and gives "xcb", and at = 16 ends the loop.
  while (at <= list.size()) {
    const std::size_t end = std::min(list.find(';', at), list.size());
    std::string name = list.substr(at, end - at);
    name = name.substr(0, name.find(':'));
    if (!name.empty()) names.push_back(name);
    at = end + 1;
  }
  return names;
}

QtMessageHandler previousHandler = nullptr;

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (previousHandler) previousHandler(type, context, message);
    return;
  }
  const char* display = std::getenv("DISPLAY");
  std::cerr << "vxviewer: no display can be opened";
  if (display && *display) std::cerr << " (DISPLAY is \"" << display << "\")";
  std::cerr << kWithoutDisplay << '\n';
  // Leaves at once, without destructors or exit handlers, and never returns to Qt, which would
  // abort next.
  std::_Exit(kExitNoDisplay);
}

}  // namespace

std::optional<std::string> MissingDisplay(
    const std::vector<std::string>& args,
    const std::function<const char*(const char* name)>& environment) {
  const auto set = [&environment](const char* name) {
    const char* value = environment(name);
    return value && *value;
  };
  std::string list = QtArgument(args, "-platform");
  if (list.empty() && set("QT_QPA_PLATFORM")) list = environment("QT_QPA_PLATFORM");
  std::vector<std::string> platforms = Platforms(list);
  const bool chosen = !platforms.empty();
  if (!chosen) platforms = {"xcb", "wayland"};
  std::vector<std::string> missing;
  // One platform that may work is enough, so the loop returns at the first; the message is built
  // only when every entry lacks its variable.
  for (const std::string& p : platforms) {
    const char* variable = p == "xcb"                 ? "DISPLAY"
                           : p.starts_with("wayland") ? "WAYLAND_DISPLAY"
                                                      : nullptr;
    // A platform that needs no display, or one whose display is named.
    if (!variable || set(variable)) return std::nullopt;
    if (p == "xcb" && !QtArgument(args, "-display").empty()) return std::nullopt;
    missing.emplace_back(variable);
  }
  std::string message = "no display to open the windows on: ";
  // missing[0] exists here: `platforms` is not empty, and each round either returned or added a
  // variable.
  if (std::count(missing.begin(), missing.end(), missing[0]) ==
      static_cast<std::ptrdiff_t>(missing.size()))
    message += missing[0] + " is not set";
  else
    message += "neither DISPLAY nor WAYLAND_DISPLAY is set";
  if (chosen) message += " (for the platform " + list + ")";
  return message.append(kWithoutDisplay);
}

DisplayStartGuard::DisplayStartGuard() {
  // A second guard alive at the same time would store EndOnFatal as its own predecessor, and a
  // message that is not fatal would then call it without end.
  previousHandler = qInstallMessageHandler(&EndOnFatal);
}

DisplayStartGuard::~DisplayStartGuard() {
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}

}  // namespace vx::qt
