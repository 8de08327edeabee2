// Opening a source in the viewer: a scene file (a .json file with a top-level "layers" key) or
// any vector dataset GDAL opens. Knows nothing of widgets, so the program, its open dialog and
// the tests share it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/types.h"
#include "viewer/import/gdal_import.h"
#include "viewer/import/source_file.h"
#include "viewer/tree/object_tree.h"

namespace vx::qt {

// A source that cannot be opened; the text is one line for the user.
using SourceError = viewer::SourceError;

// The user stopped a load; the tree is as it was before it.
class LoadCancelled : public std::runtime_error {
 public:
  LoadCancelled() : std::runtime_error("loading cancelled") {}
};

// What to load from a dataset (scene files ignore it).
struct LoadChoice {
  std::string layerName;                     // only this layer; empty: every layer
  std::optional<std::string> annotateField;  // build annotated layers labelled by this field
  std::string password = {};  // a database's password (viewer::ImportOptions), never shown or kept
};

// Whether `path` is a scene file (see viewer::ReadSceneFile).
bool IsSceneFile(const std::string& path);

// Loads `path` into `tree` and returns the top-level items it added, in order, and the load's
// warnings. `progress` (may be empty) is called as a dataset loads, every `progressInterval`
// features; it may throw LoadCancelled (or anything else) to stop the load, which leaves the
// tree as it was. Throws SourceError for a source that cannot be read.
viewer::LoadedSource LoadSource(viewer::ObjectTree& tree, const std::string& path,
                                const LoadChoice& choice, viewer::ImportProgress progress = {},
                                std::int64_t progressInterval = 4096);

// The layer group `layer` names: a number is an item ID, anything else a group name; empty is
// the first group of `added` (or of the top level). Throws SourceError when there is none.
ItemId FindLayer(const viewer::ObjectTree& tree, const std::string& layer,
                 const std::vector<ItemId>& added = {});

}  // namespace vx::qt
