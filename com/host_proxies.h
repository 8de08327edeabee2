// The host's interfaces as the panel calls them (host/), reached through the host's COM server:
// every call is a call on the host's dual interfaces, every failure the host's automation error
// raised as a RuntimeError, and the host's events arrive through its connection point.
#pragma once

#include <memory>

#include "platform/objects.h"

namespace vx::com {

// Creates the host's main object by its ProgID and wraps it; raises 429 when it cannot be
// created and 430 when it lacks one of its interfaces.
std::shared_ptr<Object> CreateHostProxy();
// Creates the export plug-in by its ProgID and wraps it (429 when it cannot be created).
std::shared_ptr<Object> CreateShapeExporterProxy();

}  // namespace vx::com
