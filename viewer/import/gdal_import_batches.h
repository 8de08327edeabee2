// Reading a layer through GDAL's Arrow stream: batches of typed columns, each turned into the
// records the object tree keeps on a worker thread of its own while the next batches are read,
// and handed back in the source's order to the one thread that adds them to the tree. A
// feature's values are written from its typed columns exactly as a feature read gives them
// (viewer/gdal_field_text.h), and its position and geometry as viewer/gdal_import_geometry.h
// makes them. A layer is read this way only where that holds for every field: 16-, 32- and
// 64-bit integers, doubles and texts; a date, time or date-time, a 32-bit float, a boolean, a
// binary or a list field leaves the layer to the feature reads (their typed columns drop what
// the feature's text shows, a time zone or a calendar date as written, and GDAL 3.6's
// GeoPackage stream gets booleans wrong). So is a layer whose stream fails on its first batch:
// GDAL 3.6's GeoPackage stream cannot pass a table of more columns than SQLite's function
// arguments (FID, fields and geometry over 127) and hands out empty batches with the failure,
// without end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/tree/object_tree.h"

class OGRLayer;

namespace vx::viewer {

// A batch of the layer's features, in the source's order.
struct PreparedBatch {
  std::int64_t first = 0;           // index of its first feature in the layer
  FeatureBatch features;            // with object IDs "<key>:<FID>" and the values escaped
  std::vector<std::int64_t> fids;   // the FID each feature's ID was made from
  std::vector<std::string> labels;  // with a label field: its text per feature, unescaped
};

// The stream failed while reading: the driver's message.
class BatchReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LayerBatches {
 public:
  // How the features of the layer become records.
  struct Settings {
    std::uint32_t layout = 0;  // the tree's layout of the layer's texts
    bool swapXY = false;       // the data holds northing first
    int labelField = -1;       // the field whose text labels each feature; -1 for none
  };

  // The reader of `layer`, or null where its driver offers no fast stream, a field's typed
  // column would not give what a feature read gives, or the stream fails on its first batch
  // (which it reads).
  static std::unique_ptr<LayerBatches> Open(OGRLayer& layer, const Settings& settings);
  ~LayerBatches();
  LayerBatches(const LayerBatches&) = delete;
  LayerBatches& operator=(const LayerBatches&) = delete;

  // The FID of the first feature (its index 0 when it has none); nullopt for a layer without
  // features. Asked before Run.
  std::optional<std::int64_t> FirstFid();
  // Reads every batch, prepares each on a worker thread with object IDs made from `key`, and
  // hands them to `take` in order on the calling thread. A read error (a failing batch, or an
  // empty one that comes with a failure) is thrown as a BatchReadError once every batch read
  // before it has been handed over; an error from `take` ends the reading and is passed on.
  void Run(std::string_view key, const std::function<void(PreparedBatch&)>& take);

 private:
  struct State;
  explicit LayerBatches(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace vx::viewer
