// The reference viewer's shape export plug-in, created by its ProgID through the object
// registry: writes the feature objects of an export group to the shapefile that the request
// text names, with GDAL (see viewer/shape_export.h).
#pragma once

#include <memory>
#include <string_view>

#include "host/kx_shape_exporter.h"
#include "platform/objects.h"
#include "viewer/host/host_core.h"

namespace vx::viewer {

class ViewerHost;

// Errors raised (source kViewerErrorSource): 5 for a request without a file name or a group
// that is not a live group; 75 for a file that cannot be written, with the path and the reason.
class ShapePlugin : public KXShapeExporter {
 public:
  explicit ShapePlugin(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}

  // Writes the feature objects among the children of `group`, in order, to the file between
  // the first "<FileName>" and the last "</FileName>" of `request`. The fields come from the
  // group's "LayerBaseInfo" schema, or, without one it can read, from the first feature's
  // attribute text.
  void Export(ItemId group, std::string_view request) override;

 private:
  std::shared_ptr<HostCore> core_;  // the host's tree, faults and call log
};

// Registers the plug-in under kShapePluginProgId: every creation yields a new plug-in working
// on `host`'s tree.
void RegisterShapePlugin(ObjectRegistry& registry, const std::shared_ptr<ViewerHost>& host);

}  // namespace vx::viewer
