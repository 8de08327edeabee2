/*
 * Decides whether a path is a scene file or a dataset, loads it into the tree and turns the
 * loaders' own errors into SourceError. LoadSource tries ReadSceneFile first, except for a
 * database source, and hands whatever that declines to ImportDataset. FindLayerGroup resolves a
 * user's layer text and can take the added items LoadSource returned.
 */
#include "viewer/import/source_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "viewer/import/database_source.h"
#include "viewer/import/scene_file.h"
#include "viewer/staging/replace_recovery.h"

namespace vx::viewer {

std::optional<std::string> ReadSceneFile(const std::filesystem::path& path) {
  if (path.extension() != ".json") return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  const auto json = nlohmann::json::parse(text, nullptr, false);
  // A parse failure still returns the text, because LoadScene parses it again and reports the
  // place.
  if (json.is_discarded() || (json.is_object() && json.contains("layers"))) return text;
  return std::nullopt;
}

SourceError::SourceError(const std::string& message) : std::runtime_error(MaskPasswords(message)) {}

LoadedSource LoadSource(ObjectTree& tree, const std::string& path, const ImportOptions& options) {
  const bool database = IsDatabaseSource(path);
  // A shapefile that an interrupted export moved aside is put back before it is looked for.
  if (!database) {
    try {
      const ShapefileReading putBack(path);
    } catch (const UnfinishedReplacement& e) {
      throw SourceError("Cannot open '" + path + "': " + e.what());
    }
  }
  // What is no file (a missing one is told so) is GDAL's to open.
  LoadedSource loaded;
  if (const auto text = database ? std::nullopt : ReadSceneFile(path)) {
    // IDs rise and are never reused, so after the load a top-level item is new exactly when its ID
    // is above this one. With 5 here, a group 6 holding 7 and 8, then a group 9, gives 6 and 9.
    const ItemId last = tree.LastId();
    try {
      LoadScene(tree, *text, std::filesystem::path(path).filename().string());
    } catch (const SceneError& e) {
      throw SourceError(e.what());
    }
    for (ItemId id = tree.FirstChild(0); id != 0; id = tree.NextSibling(id))
      if (id > last) loaded.added.push_back(id);
    return loaded;
  }
  try {
    ImportResult result = ImportDataset(tree, path, options);
    for (const ImportedLayer& layer : result.layers)
      loaded.added.push_back(layer.group);
    loaded.warnings = std::move(result.warnings);
  } catch (const DatasetError& e) {
    throw SourceError(e.what());
  }
  return loaded;
}

ItemId FindLayerGroup(const ObjectTree& tree, std::string_view layer,
                      const std::vector<ItemId>& added) {
  const auto isGroup = [&tree](ItemId id) { return tree.Kind(id) == ItemKind::Group; };
  if (layer.empty()) {
    for (ItemId id : added)
      if (isGroup(id)) return id;
    for (ItemId id = tree.FirstChild(0); id != 0; id = tree.NextSibling(id))
      if (isGroup(id)) return id;
    throw SourceError("the source holds no layer");
  }
  const std::string name(layer);
  ItemId id = 0;
  const auto [end, ec] = std::from_chars(layer.data(), layer.data() + layer.size(), id);
  // The whole text must parse as a number: "12" is item 12, while "12a" stops early and a number
  // too large for ItemId sets ec, so both are looked up as names.
  if (ec == std::errc() && end == layer.data() + layer.size()) {
    if (!tree.Exists(id)) throw SourceError("no item with ID " + name);
    if (!isGroup(id)) throw SourceError("item " + name + " is no layer: it is not a group");
    return id;
  }
  id = tree.FindByName(name);
  if (id == 0 || !isGroup(id)) throw SourceError("no layer named \"" + name + "\"");
  return id;
}

}  // namespace vx::viewer
