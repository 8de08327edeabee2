// Loading a vector dataset that GDAL opens (GeoJSON, shapefile, GeoPackage, CSV with coordinate
// columns, ...) into the object tree: one top-level group per layer, named after the layer, with
// one feature object per feature in the dataset's order.
//
// Feature objects:
//   - object ID "<layer key>:<FID>", also the item's name. The layer key is the layer's name with
//     & < > " and control characters replaced by '_' (so that the ID can stand verbatim in an
//     attribute); when the tree already holds the first feature's ID (the dataset was loaded
//     before) the key gets the first free suffix "#2", "#3", ...; a single ID that is still taken
//     gets "~2", "~3", ... appended.
//   - position: the point itself, or a point on any other geometry: its centroid when that lies
//     on it, else a point on the surface of the largest part of the geometry made valid (its
//     envelope's centre when neither can be computed); in the layer's own coordinates, X
//     easting or longitude and Y northing or latitude; Z the point's height, else 0. No
//     geometry: 0, 0, 0 (a CSV row with an empty coordinate cell). A feature with a coordinate
//     that is NaN or infinite (of its position or any vertex, or a CSV coordinate cell such as
//     "nan" or "inf") is left out, with a warning per layer giving the count and the first
//     one's object ID.
//   - geometry: kept as loaded for the shape export (ObjectTree::Wkb), easting first like the
//     position; a plain point is its position, a feature without geometry has none.
//   - attribute text: see viewer/attribute_text.h; codes 0 string, 1 integer and 64-bit integer,
//     2 real, 0 for everything else; a null or unset field is an empty value. A CSV table's
//     values are written exactly as the file holds them, and a column detected as numeric
//     keeps its code only when every value reads back to the same text (viewer/csv_cells.h).
// The layer group carries the client data "LayerBaseInfo" (viewer/layer_base_info.h).
//
// Annotated layers (ImportOptions::annotateField): the layer group holds a group "<layer>
// features" with the feature objects, then a group "<layer> labels" with one label object per
// feature ("<feature object ID>:label", the label field's value as its name and text, the
// feature's position). Each feature's attribute text names its label in AnnotationID. The
// features group carries the "LayerBaseInfo" entry as well, since the panel exports from it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/types.h"
#include "viewer/tree/object_tree.h"

namespace vx::viewer {

// A dataset that cannot be loaded: missing file, unknown format, unknown layer or label field,
// a read error. The text is one line meant for the user, with any password in it masked
// (viewer/database_source.h), wherever it came from.
class DatasetError : public std::runtime_error {
 public:
  explicit DatasetError(const std::string& message);
};

// Progress of a load: features loaded so far, and the total over all loaded layers when every
// layer knows its count cheaply.
using ImportProgress = std::function<void(std::int64_t done, std::optional<std::int64_t> total)>;

// What to load and how.
struct ImportOptions {
  std::string layerName;                     // load only this layer; empty: every layer
  std::optional<std::string> annotateField;  // label field: builds annotated layers
  ImportProgress progress;                // called every progressInterval features and at the end
  std::int64_t progressInterval = 65536;  // features between progress calls
  // Read a layer as batches of typed columns where its driver offers them and they give what
  // feature reads give (viewer/gdal_import_batches.h), else feature by feature; false: always
  // feature by feature. Either way the tree ends up the same.
  bool typedBatches = true;
  // The password of a database source (viewer/database_source.h), handed to GDAL apart from
  // the source's text so that no message or record of the source holds it; empty: libpq finds
  // one itself (a service file, ~/.pgpass) or the server asks for none.
  std::string password;
};

// One loaded layer.
struct ImportedLayer {
  std::string name;           // the source layer's name
  ItemId group = 0;           // the layer group
  ItemId featureGroup = 0;    // the group holding the feature objects (the layer group if plain)
  ItemId labelGroup = 0;      // the group of label objects; 0 for a plain layer
  std::int64_t features = 0;  // number of feature objects added
};

// What a load added to the tree.
struct ImportResult {
  std::vector<ImportedLayer> layers;  // in the dataset's layer order
  std::int64_t features = 0;          // feature objects added over all layers
  std::vector<std::string> warnings;  // what loaded but may not be what was meant, one line each
};

// One layer of a dataset, as a load would see it.
struct DatasetLayer {
  std::string name;                      // the layer's name (what ImportOptions::layerName takes)
  std::vector<std::string> fields;       // its field names in order (what annotateField takes)
  std::optional<std::int64_t> features;  // its feature count when the driver knows it cheaply
};

// The layers of the dataset at `path`, opened (and a shapefile's replacement undone) as
// ImportDataset opens it, a database's with `password` (see ImportOptions). Throws
// DatasetError.
std::vector<DatasetLayer> ListDatasetLayers(const std::string& path,
                                            const std::string& password = {});

// Loads the dataset at `path` into `tree` (as new top-level groups): a file, or any other
// source GDAL opens, such as a database's connection string (a PostgreSQL table's rows in the
// order of its primary key, viewer/database_key_order.h). Throws DatasetError; on an
// error the groups added by this call are removed again, so the tree is left as it was. A
// shapefile is read as one set of files: an interrupted replacement of it by an export of the
// user's is undone first, and exports to its folder wait while its files are opened
// (viewer/staging/replace_recovery.h); staging folders found and left are among the warnings.
ImportResult ImportDataset(ObjectTree& tree, const std::string& path,
                           const ImportOptions& options = {});

}  // namespace vx::viewer
