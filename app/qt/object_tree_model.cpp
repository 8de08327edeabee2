#include "app/qt/object_tree_model.h"

#include <QApplication>
#include <QStyle>

#include "platform/error.h"

namespace vx::qt {

using viewer::ItemKind;

ObjectTreeModel::ObjectTreeModel(viewer::ViewerHost& host, QObject* parent)
    : QAbstractItemModel(parent),
      host_(host),
      revision_(host.Tree().Revision()),
      viewRevision_(host.Tree().ViewRevision()) {}

const std::vector<ItemId>& ObjectTreeModel::Children(ItemId group) const {
  auto it = children_.find(group);
  if (it != children_.end()) return it->second;
  const viewer::ObjectTree& tree = host_.Tree();
  std::vector<ItemId> list;
  for (ItemId c = tree.FirstChild(group); c != 0; c = tree.NextSibling(c))
    list.push_back(c);
  if (rowOf_.size() < static_cast<std::size_t>(tree.LastId()) + 1)
    rowOf_.resize(static_cast<std::size_t>(tree.LastId()) + 1, -1);
  for (std::size_t i = 0; i < list.size(); ++i)
    rowOf_[static_cast<std::size_t>(list[i])] = static_cast<int>(i);
  return children_.emplace(group, std::move(list)).first->second;
}

int ObjectTreeModel::RowOf(ItemId item) const {
  if (item <= 0) return -1;
  const auto at = static_cast<std::size_t>(item);
  if (at >= rowOf_.size() || rowOf_[at] < 0) Children(host_.Tree().Parent(item));
  return at < rowOf_.size() ? rowOf_[at] : -1;
}

ItemId ObjectTreeModel::ItemOf(const QModelIndex& index) {
  return index.isValid() ? static_cast<ItemId>(index.internalId()) : 0;
}

QModelIndex ObjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const std::vector<ItemId>& list = Children(ItemOf(parent));
  if (row >= static_cast<int>(list.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(list[static_cast<std::size_t>(row)]));
}

QModelIndex ObjectTreeModel::parent(const QModelIndex& child) const {
  const ItemId id = ItemOf(child);
  if (id == 0) return {};
  const ItemId p = host_.Tree().Parent(id);
  if (p == 0) return {};
  const int row = RowOf(p);
  if (row < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(p));
}

QModelIndex ObjectTreeModel::IndexOf(ItemId item) const {
  if (item == 0 || !host_.Tree().Exists(item)) return {};
  const int row = RowOf(item);
  if (row < 0) return {};
  return createIndex(row, 0, static_cast<quintptr>(item));
}

int ObjectTreeModel::rowCount(const QModelIndex& parent) const {
  const ItemId id = ItemOf(parent);
  if (id != 0 && host_.Tree().Kind(id) != ItemKind::Group) return 0;
  return static_cast<int>(Children(id).size());
}

int ObjectTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool ObjectTreeModel::hasChildren(const QModelIndex& parent) const {
  return host_.Tree().FirstChild(ItemOf(parent)) != 0;
}

QVariant ObjectTreeModel::data(const QModelIndex& index, int role) const {
  const ItemId id = ItemOf(index);
  const viewer::ObjectTree& tree = host_.Tree();
  if (id == 0 || !tree.Exists(id)) return {};
  switch (role) {
    case Qt::DisplayRole: {
      const std::string_view name = tree.Name(id);
      return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
    case Qt::CheckStateRole:
      return tree.Visible(id) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (tree.Kind(id) == ItemKind::Group)
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
      return {};
    case Qt::ToolTipRole:
      return QStringLiteral("Item %1").arg(id);
    default:
      return {};
  }
}

bool ObjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const ItemId id = ItemOf(index);
  if (role != Qt::CheckStateRole || id == 0) return false;
  const bool visible = value.toInt() == Qt::Checked;
  try {
    host_.SetVisibility(id, visible ? 1 : 0);
  } catch (const RuntimeError&) {
    return false;
  }
  viewRevision_ = host_.Tree().ViewRevision();
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ObjectTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant ObjectTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return QStringLiteral("Layers");
  return {};
}

void ObjectTreeModel::Refresh() {
  const viewer::ObjectTree& tree = host_.Tree();
  if (tree.Revision() != revision_) {
    beginResetModel();
    children_.clear();
    rowOf_.assign(rowOf_.size(), -1);
    revision_ = tree.Revision();
    viewRevision_ = tree.ViewRevision();
    endResetModel();
    return;
  }
  if (tree.ViewRevision() == viewRevision_) return;
  viewRevision_ = tree.ViewRevision();
  // Only visibility changed: every listed item's check box may differ. (Finding a group's index
  // can list more children, so the groups are taken first.)
  std::vector<std::pair<ItemId, int>> listed;
  for (const auto& [group, list] : children_)
    if (!list.empty()) listed.emplace_back(group, static_cast<int>(list.size()));
  for (const auto& [group, rows] : listed) {
    const QModelIndex parent = group == 0 ? QModelIndex() : IndexOf(group);
    if (group != 0 && !parent.isValid()) continue;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::CheckStateRole});
  }
}

}  // namespace vx::qt
