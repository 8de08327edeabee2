// Everything a process hosting the panel offers it by ProgID: the viewer host, the shape
// export plug-in, the XML document and the script control.
#pragma once

#include <memory>

#include "platform/objects.h"
#include "viewer/host/viewer_host.h"

namespace vx::viewer {

// Registers in `registry` the objects the panel creates, the host ones standing for `host`.
void RegisterHostObjects(ObjectRegistry& registry, const std::shared_ptr<ViewerHost>& host);

}  // namespace vx::viewer
