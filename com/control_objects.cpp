/*
 * Fills the registry with creators by ProgID: the engine choice decides who supplies the XML
 * document and script control, while the host and its export plug-in come through COM either way.
 */
#include "com/control_objects.h"

#include "com/host_proxies.h"
#include "host/kx.h"
#include "host/kx_shape_exporter.h"
#include "platform/script/script_control.h"
#include "platform/win/platform_objects.h"
#include "platform/xml.h"

namespace vx::com {

void RegisterControlObjects(ObjectRegistry& registry, Engines engines) {
  if (engines == Engines::Own) {
    RegisterXmlDocument(registry);
    script::RegisterScriptControl(registry);
  } else {
    win::RegisterPlatformObjects(registry);
  }
  registry.Register(kHostProgId, CreateHostProxy);
  registry.Register(kShapePluginProgId, CreateShapeExporterProxy);
}

}  // namespace vx::com
