#include "app/cli/session.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/cli/output.h"
#include "platform/script/script_control.h"
#include "platform/xml.h"
#include "viewer/gdal_import.h"
#include "viewer/scene_file.h"
#include "viewer/shape_plugin.h"

namespace vx::cli {

namespace {

// Whether `path` is a scene file: a .json file whose top level is an object with "layers", or a
// .json file that is no JSON at all, so that the scene loader says what is wrong with it and
// where (a dataset GDAL opens as JSON would have to be JSON too).
bool IsSceneFile(const std::filesystem::path& path, std::string& text) {
  if (path.extension() != ".json") return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  const auto json = nlohmann::json::parse(text, nullptr, false);
  return json.is_discarded() || (json.is_object() && json.contains("layers"));
}

}  // namespace

Session::Session(std::ostream& err, const std::function<void(viewer::ViewerHost&)>& prepare)
    : err_(err), host_(std::make_shared<viewer::ViewerHost>()) {
  viewer::RegisterViewerHost(registry_, host_);
  viewer::RegisterShapePlugin(registry_, host_);
  RegisterXmlDocument(registry_);
  script::RegisterScriptControl(registry_);
  ui_.onMessage = [&err](const HeadlessUi::Message& m) { WriteMessage(err, m); };
  if (prepare) prepare(*host_);
  panel_ = std::make_unique<VXSearch>(registry_, ui_);
}

void Session::Load(const std::string& source, const LoadOptions& options) {
  const std::filesystem::path path(source);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw SourceError(source + ": no such file");
  std::string text;
  if (IsSceneFile(path, text)) {
    try {
      viewer::LoadScene(host_->Tree(), text, path.filename().string());
    } catch (const viewer::SceneError& e) {
      throw SourceError(e.what());
    }
    host_->FitToData();
    return;
  }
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
viewer::ImportResult result;
try {
  result = viewer::ImportDataset(host_->Tree(), source, import);
} catch (const viewer::DatasetError& e) {
  if (options.showProgress) err_ << '\n';
  throw SourceError(e.what());
}
if (options.showProgress) err_ << '\n';
for (const std::string& warning : result.warnings)
  err_ << "vxsearch: warning: " << warning << '\n';
host_->FitToData();
}  // namespace vx::cli

ItemId Session::FindLayer(const std::string& layer) const {
  const viewer::ObjectTree& tree = host_->Tree();
  if (layer.empty()) {
    for (ItemId id = tree.FirstChild(0); id != 0; id = tree.NextSibling(id))
      if (tree.Kind(id) == viewer::ItemKind::Group) return id;
    throw SourceError("the source holds no layer");
  }
  ItemId id = 0;
  const auto [end, ec] = std::from_chars(layer.data(), layer.data() + layer.size(), id);
  if (ec == std::errc() && end == layer.data() + layer.size()) {
    if (!tree.Exists(id)) throw SourceError("no item with ID " + layer);
    if (tree.Kind(id) != viewer::ItemKind::Group)
      throw SourceError("item " + layer + " is no layer: it is not a group");
    return id;
  }
  id = tree.FindByName(layer);
  if (id == 0 || tree.Kind(id) != viewer::ItemKind::Group)
    throw SourceError("no layer named \"" + layer + "\"");
  return id;
}

}  // namespace vx::cli
