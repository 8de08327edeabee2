// A PostgreSQL table read in the order of its primary key. GDAL's driver reads a table through a
// cursor over a plain SELECT, which hands the rows out in the table's physical order (an updated
// row moves to its end); this reads the same columns through a query of its own ordered by the
// key, whose rows GDAL gives with the same fields and, for a one-column whole-number key, the
// same FIDs.
#pragma once

#include <memory>
#include <string>

class GDALDataset;
class OGRLayer;

namespace vx::viewer {

// Hands a result layer back to the dataset that made it.
struct ResultSetRelease {
  GDALDataset* dataset = nullptr;  // the dataset whose ExecuteSQL made the layer
  void operator()(OGRLayer* layer) const;
};

// A layer made by a dataset's ExecuteSQL, released with it.
using ResultLayer = std::unique_ptr<OGRLayer, ResultSetRelease>;

// The rows of `table` in key order.
struct KeyOrderedRows {
  ResultLayer rows;     // the ordered rows; null: read `table` itself
  std::string warning;  // why a table with a key is read in its stored order; empty otherwise
};

// The rows of `table`, a layer of `dataset`, ordered by its primary key (or, without one, by its
// FID column), where the dataset is a PostgreSQL database and the ordered query gives the
// table's fields, types and geometry columns; null rows otherwise: another driver, a view or a
// table with neither, or a query the server refuses (with a warning).
KeyOrderedRows ReadInKeyOrder(GDALDataset& dataset, OGRLayer& table);

}  // namespace vx::viewer
