// The export plug-in "KXShapePlugin.KestranePlugin" of the host's COM server. No shapefile
// library builds for this target, so instead of a shapefile it writes a text file beside the
// requested path (the path with ".txt" added): the request text, then one line per feature
// object of the group (depth-first): its object ID, a TAB and its attribute text.
#pragma once

#include <memory>
#include <string_view>

#include "host/kx_shape_exporter.h"
#include "host/win/kestrane_com.h"
#include "viewer/host/host_core.h"
#include "viewer/win/dual_object.h"

namespace vx::viewer::win {

// The plug-in's work. Errors (source kViewerErrorSource): 5 for a request without a file name
// or a group that is not a live group; 75 for a file that cannot be written.
class TextExportPlugin final : public KXShapeExporter {
 public:
  explicit TextExportPlugin(std::shared_ptr<HostCore> core) : core_(std::move(core)) {}
  void Export(ItemId group, std::string_view request) override;

 private:
  std::shared_ptr<HostCore> core_;
};

// Its COM face.
class TextExportPluginObject final : public DualObject<IKXShapeExporter> {
 public:
  explicit TextExportPluginObject(std::shared_ptr<HostCore> core)
      : DualObject(IID_IKXShapeExporter), plugin_(std::move(core)) {}

  STDMETHODIMP Export(long group, BSTR request) override;

 private:
  TextExportPlugin plugin_;
};

}  // namespace vx::viewer::win
