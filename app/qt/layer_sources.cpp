#include "app/qt/layer_sources.h"

#include <QFileInfo>

namespace vx::qt {

void LayerSources::Add(std::span<const ItemId> added, const QString& path) {
  // A source that is no file (a database) has no folder to start in.
  if (!QFileInfo(path).isFile()) return;
  const QString file = QFileInfo(path).absoluteFilePath();
  for (const ItemId id : added)
    files_[id] = file;
}

QString LayerSources::FileOf(const viewer::ObjectTree& tree, ItemId item) const {
  if (item == 0 || !tree.Exists(item)) return {};
  ItemId top = item;
  while (tree.Parent(top) != 0)
    top = tree.Parent(top);
  const auto found = files_.find(top);
  return found == files_.end() ? QString() : found->second;
}

}  // namespace vx::qt
