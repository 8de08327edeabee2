// One run of the command-line program: the reference viewer with a source loaded, the panel
// beside it, and the headless UI services whose message boxes are printed as they appear.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "platform/objects.h"
#include "viewer/host/viewer_host.h"
#include "viewer/import/source_file.h"

namespace vx::cli {

// A source that cannot be read (missing, malformed, unknown layer): exit status 3.
using SourceError = viewer::SourceError;

// How to load a source.
struct LoadOptions {
  std::string layerName;                     // datasets: load only this layer
  std::optional<std::string> annotateField;  // datasets: build annotated layers
  bool showProgress = false;                 // print a progress line while loading
};

class Session {
 public:
  // Sets up the viewer and the panel; message boxes, warnings and progress are printed to
  // `err`. `prepare` (when given) sees the viewer before the panel is created, to arm faults.
  explicit Session(std::ostream& err, const std::function<void(viewer::ViewerHost&)>& prepare = {});

  // Loads a scene file (a .json file with a top-level "layers" key) or any dataset GDAL opens,
  // printing the import's warnings, then fits the map view to the data. Throws SourceError.
  void Load(const std::string& source, const LoadOptions& options);
  // The layer group for `layer`: a number is an item ID, anything else a group name; empty is
  // the first top-level group. Throws SourceError when there is none or the item is no group.
  ItemId FindLayer(const std::string& layer) const;

  VXSearch& Panel() { return *panel_; }
  HeadlessUi& Ui() { return ui_; }
  viewer::ViewerHost& Host() { return *host_; }

 private:
  std::ostream& err_;
  ObjectRegistry registry_;
  HeadlessUi ui_;
  std::shared_ptr<viewer::ViewerHost> host_;
  std::unique_ptr<VXSearch> panel_;
};

}  // namespace vx::cli
