// Opening a source as the programs do: a scene file (a .json file with a top-level "layers"
// key) or any vector dataset GDAL opens; and finding the layer group a user names.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/types.h"
#include "viewer/import/gdal_import.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// A source that cannot be opened or a layer that is not there; the text is one line for the
// user, with any password in it masked (viewer/database_source.h).
class SourceError : public std::runtime_error {
 public:
  explicit SourceError(const std::string& message);
};

// The text of `path` when it is a scene file: a .json file whose top level is an object with
// "layers", or a .json file that is no JSON at all, so that the scene loader says what is wrong
// with it and where (a dataset GDAL opens as JSON would have to be JSON too). nullopt otherwise.
std::optional<std::string> ReadSceneFile(const std::filesystem::path& path);

struct LoadedSource {
  std::vector<ItemId> added;          // the top-level items the load added, in order
  std::vector<std::string> warnings;  // the import's warnings, one line each
};

// Loads `path` into `tree`: an existing file, or any other source GDAL opens (a database's
// connection string, viewer/database_source.h). `options` apply to datasets (scene files ignore
// them); whatever its progress callback throws stops the load, leaving the tree as it was.
// Throws SourceError for a source that cannot be read.
LoadedSource LoadSource(ObjectTree& tree, const std::string& path, const ImportOptions& options);

// The layer group `layer` names: a number is an item ID, anything else a group name; empty is
// the first group of `added`, else the first top-level group. Throws SourceError when there is
// none or the item is no group.
ItemId FindLayerGroup(const ObjectTree& tree, std::string_view layer,
                      const std::vector<ItemId>& added = {});

}  // namespace vx::viewer
