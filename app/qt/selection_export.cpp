#include "app/qt/selection_export.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <vector>

#include "viewer/export/export_features.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::qt {

namespace {

const QString kTitle = QStringLiteral("Export Selection");

// The schema of the panel's layer: its group's, or the nearest group's above it that has one.
std::optional<viewer::LayerBaseInfo> LayerInfo(const viewer::ObjectTree& tree, ItemId group) {
  for (ItemId g = group; g != 0 && tree.Exists(g); g = tree.Parent(g))
    if (auto info = viewer::ParseLayerBaseInfo(tree.ClientData(g, "LayerBaseInfo"))) return info;
  return std::nullopt;
}

// The items of the selected rows' features, in the rows' order.
std::vector<ItemId> SelectedItems(const viewer::ObjectTree& tree, const VXSearch& panel) {
  std::vector<ItemId> items;
  const forms::ListView& list = panel.ListView1;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    if (list.Selected(r))
      if (const ItemId id = tree.ItemOfObject(list.RowText(r))) items.push_back(id);
  return items;
}

// Restores the cursor when left.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QString ExportFilter(viewer::ExportFormat format) {
  const viewer::ExportFormatInfo& info = viewer::FormatInfo(format);
  return QStringLiteral("%1 (*.%2)")
      .arg(QLatin1String(info.name.data(), static_cast<qsizetype>(info.name.size())),
           QLatin1String(info.extension.data(), static_cast<qsizetype>(info.extension.size())));
}

std::int64_t ExportSelection(const viewer::ObjectTree& tree, const VXSearch& panel, ItemId group,
                             const ExportTarget& target) {
  const std::vector<ItemId> items = SelectedItems(tree, panel);
  const viewer::GatheredFeatures gathered(tree, items);
  const std::optional<viewer::LayerBaseInfo> info = LayerInfo(tree, group);
  const std::string layer =
      info && !info->layer.empty() ? info->layer : std::string(tree.Name(group));
  viewer::WriteFeatures(target.path.toStdString(), target.format,
                        layer.empty() ? "selection" : layer,
                        viewer::ExportColumns(info, gathered.Features()), info ? &*info : nullptr,
                        gathered.Features());
  return static_cast<std::int64_t>(gathered.Features().size());
}

QString ExportedMessage(std::int64_t features, const QString& path) {
  return QStringLiteral("Exported %L1 feature%2 to %3")
      .arg(features)
      .arg(features == 1 ? "" : "s")
      .arg(path);
}

QString ExportSelectionWithDialog(QWidget& parent, const viewer::ObjectTree& tree,
                                  const VXSearch& panel, ItemId layer, const QString& folder) {
  if (SelectedItems(tree, panel).empty()) {
    QMessageBox::information(&parent, kTitle,
                             QStringLiteral("Select rows in the search panel first."));
    return {};
  }
  QFileDialog box(&parent, QStringLiteral("Export Selection As"));
  box.setAcceptMode(QFileDialog::AcceptSave);
  box.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const viewer::ExportFormatInfo& f : viewer::kExportFormats)
    filters << ExportFilter(f.format);
  box.setNameFilters(filters);
  // The file takes the extension of the format chosen.
  const auto suffixOf = [](const QString& filter) {
    for (const viewer::ExportFormatInfo& f : viewer::kExportFormats)
      if (ExportFilter(f.format) == filter)
        return QString::fromLatin1(f.extension.data(), static_cast<qsizetype>(f.extension.size()));
    return QString();
  };
  box.setDefaultSuffix(suffixOf(filters.front()));
  QObject::connect(
      &box, &QFileDialog::filterSelected, &box,
      [&box, suffixOf](const QString& filter) { box.setDefaultSuffix(suffixOf(filter)); });
  if (!folder.isEmpty()) box.setDirectory(folder);
  box.selectFile(QStringLiteral("selection.") + box.defaultSuffix());
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return {};
  ExportTarget target{box.selectedFiles().constFirst(), viewer::ExportFormat::GeoPackage};
  for (const viewer::ExportFormatInfo& f : viewer::kExportFormats)
    if (ExportFilter(f.format) == box.selectedNameFilter()) target.format = f.format;
  try {
    const WaitCursor wait;
    return ExportedMessage(ExportSelection(tree, panel, layer, target), target.path);
  } catch (const viewer::FeatureExportError& e) {
    QMessageBox::warning(&parent, kTitle, QString::fromStdString(e.what()));
    return {};
  }
}

}  // namespace vx::qt
