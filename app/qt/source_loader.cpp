#include "app/qt/source_loader.h"

#include <utility>

namespace vx::qt {

bool IsSceneFile(const std::string& path) {
  // The scene read is dropped; only whether there is one counts.
  return viewer::ReadSceneFile(path).has_value();
}

viewer::LoadedSource LoadSource(viewer::ObjectTree& tree, const std::string& path,
                                const LoadChoice& choice, viewer::ImportProgress progress,
                                std::int64_t progressInterval) {
  viewer::ImportOptions options;
  options.layerName = choice.layerName;
  options.annotateField = choice.annotateField;
  options.password = choice.password;
  options.progress = std::move(progress);
  options.progressInterval = progressInterval;
  return viewer::LoadSource(tree, path, options);
}

ItemId FindLayer(const viewer::ObjectTree& tree, const std::string& layer,
                 const std::vector<ItemId>& added) {
  return viewer::FindLayerGroup(tree, layer, added);
}

}  // namespace vx::qt
