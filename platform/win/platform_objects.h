// The platform's own objects behind the panel's interfaces, created by ProgID through the
// object registry exactly as on Linux: the registry's factory creates the COM object and wraps
// it in the adapter for its interface.
#pragma once

#include <string_view>

#include "platform/objects.h"
#include "platform/win/com_ptr.h"

namespace vx::win {

// The COM object registered for `progId`, created in process (or, failing that, out of
// process); raises 429 (can't create object) when there is no such class or its server fails.
ComPtr<IUnknown> CreateComObject(std::string_view progId);

// Registers "MSXML.DOMDocument" (MsxmlDocument) and "MSScriptControl.ScriptControl"
// (DispatchScriptControl) over the platform's components.
void RegisterPlatformObjects(ObjectRegistry& registry);

}  // namespace vx::win
