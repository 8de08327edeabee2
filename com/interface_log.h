// A log of the interfaces a container asks the control for: with the environment variable
// VX_INTERFACE_LOG naming a file, every QueryInterface on the control appends one line to it,
// "NAME {IID} yes|no". Without it nothing is written.
#pragma once

#include <string>

#include "platform/win/win32.h"

namespace vx::com {

// Appends the request for `iid` and whether it was answered (`result`) to the log, if one is
// kept.
void LogInterfaceRequest(REFIID iid, HRESULT result);
// The name of interface `iid`: the standard name for the interfaces of controls and
// containers, else the name the registry's Interface key gives it, else empty.
std::string InterfaceName(REFIID iid);

}  // namespace vx::com
