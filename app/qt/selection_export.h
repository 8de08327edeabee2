// File > Export Selection As...: the features of the search panel's selected rows, with their
// geometries and typed fields, written with GDAL to a GeoPackage, GeoJSON, CSV or FlatGeobuf
// file, the format chosen by the save dialog's filter (see viewer/export/feature_export.h).
// The panel's own export (a shapefile, from its Perform menu) is another thing.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "control/vxsearch.h"
#include "viewer/export/feature_export.h"
#include "viewer/tree/object_tree.h"

class QWidget;

namespace vx::qt {

// Where the selection goes.
struct ExportTarget {
  QString path;
  viewer::ExportFormat format = viewer::ExportFormat::GeoPackage;
};

// The save dialog's name filter of `format` ("GeoPackage (*.gpkg)").
QString ExportFilter(viewer::ExportFormat format);

// Writes the features of `panel`'s selected rows, in the rows' order, to `target`; returns how
// many. The fields are those of the schema of the panel's layer group `layer` (or of a group
// above it). Throws viewer::FeatureExportError.
std::int64_t ExportSelection(const viewer::ObjectTree& tree, const VXSearch& panel, ItemId layer,
                             const ExportTarget& target);

// What the status bar says after an export of `features` features to `path`.
QString ExportedMessage(std::int64_t features, const QString& path);

// The whole command: asks for the file with a save dialog over `parent` starting in `folder`,
// exports, and shows a failure in a message box. Returns what the status bar says (empty when
// nothing was exported). With no row selected it says so instead of asking.
QString ExportSelectionWithDialog(QWidget& parent, const viewer::ObjectTree& tree,
                                  const VXSearch& panel, ItemId layer, const QString& folder);

}  // namespace vx::qt
