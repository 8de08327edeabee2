#include "app/qt/source_loader.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "viewer/scene_file.h"

namespace vx::qt {

namespace {

// The text of a scene file, or nullopt when `path` is no scene file.
std::optional<std::string> SceneText(const std::filesystem::path& path) {
  if (path.extension() != ".json") return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("layers")) return std::nullopt;
  return text;
}

}  // namespace

bool IsSceneFile(const std::string& path) {
  return SceneText(path).has_value();
}

std::vector<ItemId> LoadSource(viewer::ObjectTree& tree, const std::string& path,
                               const LoadChoice& choice, viewer::ImportProgress progress,
                               std::int64_t progressInterval) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw SourceError(path + ": no such file");
  const ItemId last = tree.LastId();
  std::vector<ItemId> added;
  if (const auto text = SceneText(path)) {
    try {
      viewer::LoadScene(tree, *text, std::filesystem::path(path).filename().string());
    } catch (const viewer::SceneError& e) {
      throw SourceError(e.what());
    }
    for (ItemId id = tree.FirstChild(0); id != 0; id = tree.NextSibling(id))
      if (id > last) added.push_back(id);
    return added;
  }
  viewer::ImportOptions options;
  options.layerName = choice.layerName;
  options.annotateField = choice.annotateField;
  options.progress = std::move(progress);
  options.progressInterval = progressInterval;
  try {
    const viewer::ImportResult result = viewer::ImportDataset(tree, path, options);
    for (const viewer::ImportedLayer& layer : result.layers)
      added.push_back(layer.group);
  } catch (const viewer::DatasetError& e) {
    throw SourceError(e.what());
  }
  return added;
}

ItemId FindLayer(const viewer::ObjectTree& tree, const std::string& layer,
                 const std::vector<ItemId>& added) {
  if (layer.empty()) {
    for (ItemId id : added)
      if (tree.Kind(id) == viewer::ItemKind::Group) return id;
    for (ItemId id = tree.FirstChild(0); id != 0; id = tree.NextSibling(id))
      if (tree.Kind(id) == viewer::ItemKind::Group) return id;
    throw SourceError("the source holds no layer");
  }
  ItemId id = 0;
  const auto [end, ec] = std::from_chars(layer.data(), layer.data() + layer.size(), id);
  if (ec == std::errc() && end == layer.data() + layer.size()) {
    if (!tree.Exists(id)) throw SourceError("no item with ID " + layer);
    return id;
  }
  id = tree.FindByName(layer);
  if (id == 0 || tree.Kind(id) != viewer::ItemKind::Group)
    throw SourceError("no layer named \"" + layer + "\"");
  return id;
}

}  // namespace vx::qt
