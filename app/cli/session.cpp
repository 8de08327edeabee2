#include "app/cli/session.h"

#include "app/cli/output.h"
#include "viewer/host_registry.h"

namespace vx::cli {

Session::Session(std::ostream& err, const std::function<void(viewer::ViewerHost&)>& prepare)
    : err_(err), host_(std::make_shared<viewer::ViewerHost>()) {
  viewer::RegisterHostObjects(registry_, host_);
  ui_.onMessage = [&err](const HeadlessUi::Message& m) { WriteMessage(err, m); };
  host_->Core()->onNotice = [&err](const std::string& line) {
    err << "vxsearch: warning: " << line << '\n';
  };
  if (prepare) prepare(*host_);
  panel_ = std::make_unique<VXSearch>(registry_, ui_);
}

void Session::Load(const std::string& source, const LoadOptions& options) {
  viewer::ImportOptions import;
  import.layerName = options.layerName;
  import.annotateField = options.annotateField;
  if (options.showProgress) {
    import.progress = [this](std::int64_t done, std::optional<std::int64_t> total) {
      err_ << "\rloading: " << done;
    if (total) err_ << " of " << *total;
    err_ << " features" << std::flush;
  };
}
viewer::LoadedSource loaded;
try {
  loaded = viewer::LoadSource(host_->Tree(), source, import);
} catch (const SourceError&) {
  if (options.showProgress) err_ << '\n';
  throw;
}
if (options.showProgress) err_ << '\n';
for (const std::string& warning : loaded.warnings)
  err_ << "vxsearch: warning: " << warning << '\n';
host_->FitToData();
}  // namespace vx::cli

ItemId Session::FindLayer(const std::string& layer) const {
  return viewer::FindLayerGroup(host_->Tree(), layer);
}

}  // namespace vx::cli
