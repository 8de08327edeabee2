#include "viewer/host_registry.h"

#include "platform/script/script_control.h"
#include "platform/xml.h"
#include "viewer/export/shape_plugin.h"

namespace vx::viewer {

void RegisterHostObjects(ObjectRegistry& registry, const std::shared_ptr<ViewerHost>& host) {
  RegisterViewerHost(registry, host);
  RegisterShapePlugin(registry, host);
  RegisterXmlDocument(registry);
  script::RegisterScriptControl(registry);
}

}  // namespace vx::viewer
