// What the control creates by ProgID: the host's main object and its export plug-in through
// the host's COM server, and the XML document and script control, which are the platform's
// ("MSXML.DOMDocument", "MSScriptControl.ScriptControl") or our own.
#pragma once

#include "platform/objects.h"

namespace vx::com {

// Which XML document and script engine the control uses.
enum class Engines { Platform, Own };

// The choice the library was built with (the build option VX_WIN_OWN_ENGINES).
inline constexpr Engines kBuiltEngines =
#if defined(VX_WIN_OWN_ENGINES) && VX_WIN_OWN_ENGINES
    Engines::Own;
#else
    Engines::Platform;
#endif

void RegisterControlObjects(ObjectRegistry& registry, Engines engines);

}  // namespace vx::com
