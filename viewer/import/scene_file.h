// Scene files: a JSON description of layers, groups and objects that the reference viewer
// loads into its object tree (the format is described in viewer/import/SCENE_FORMAT.md).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// A scene that cannot be read or is malformed; what() names the source and the place, e.g.
// `scene.json: layers[0].children[2]: "x" must be a number`.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds the scene in `jsonText` to `tree` as top-level items, in document order (pre-order),
// so that into an empty tree the items get IDs 1, 2, 3, ... `sourceName` prefixes error
// messages. On error nothing is added. Any nesting depth is fine.
void LoadScene(ObjectTree& tree, std::string_view jsonText, std::string_view sourceName);

// Reads the file at `path` and loads it as LoadScene does, naming the file in errors.
void LoadSceneFile(ObjectTree& tree, const std::filesystem::path& path);

}  // namespace vx::viewer
