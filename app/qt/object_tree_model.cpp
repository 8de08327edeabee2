#include "app/qt/object_tree_model.h"

#include <QApplication>
#include <QStyle>

#include "app/qt/attribute_fields.h"
#include "app/qt/shown_text.h"
#include "app/qt/tree_commands.h"
#include "platform/error.h"
#include "viewer/tree/attribute_text.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::qt {

using viewer::ItemKind;

namespace {
// Display texts kept at most.
constexpr std::size_t kShownCache = 20000;
}  // namespace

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

const std::string& ObjectTreeModel::TextFieldOf(ItemId group) const {
  auto it = textFields_.find(group);
  if (it != textFields_.end()) return it->second;
  const viewer::ObjectTree& tree = host_.Tree();
  // The text fields in order: from the layer's schema, else from its first feature's text.
  std::vector<std::string> fields;
  std::optional<viewer::LayerBaseInfo> info;
  for (ItemId g = group; g != 0 && !info; g = tree.Parent(g))
    info = viewer::ParseLayerBaseInfo(tree.ClientData(g, "LayerBaseInfo"));
  if (info) {
    for (const viewer::LayerFieldInfo& f : info->fields)
      if (f.code == viewer::kTextCode && f.type == "String") fields.push_back(f.xmlName);
  } else if (const ItemId first = FirstObject(tree, group); tree.Kind(first) == ItemKind::Feature) {
    for (const FieldValue& f : FieldsOf(tree.AttributeText(first)))
      if (f.code == viewer::kTextCode) fields.push_back(f.name);
  }
  // One that reads as a name comes first (a code or key field often leads the list).
  std::string field = fields.empty() ? std::string() : fields.front();
  for (const std::string& f : fields)
    if (QString::fromStdString(f).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
      field = f;
  return textFields_.emplace(group, std::move(field)).first->second;
}

QString ObjectTreeModel::DisplayText(ItemId item) const {
  const viewer::ObjectTree& tree = host_.Tree();
  if (tree.Kind(item) != ItemKind::Feature) return ShownText(tree.Name(item));
  auto it = shown_.find(item);
  if (it != shown_.end()) return it->second;
  const std::string text = tree.AttributeText(item);
  QString shown;
  // An annotated layer's feature: its label's text.
  if (const std::string label = AnnotationIdOf(text); !label.empty())
    if (const ItemId labelItem = tree.ItemOfObject(label)) shown = ShownText(tree.Name(labelItem));
  if (shown.isEmpty()) {
    const std::string& field = TextFieldOf(tree.Parent(item));
    if (!field.empty())
      if (const std::optional<std::string> value = FieldOf(text, field); value && !value->empty())
        shown = ShownText(*value);
  }
  if (shown.isEmpty()) shown = ShownText(tree.Name(item));
  // Kept for the rows in view, not for every row a long scroll went past.
  if (shown_.size() > kShownCache) shown_.clear();
  return shown_.emplace(item, shown).first->second;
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
    case Qt::DisplayRole:
      return DisplayText(id);
    case Qt::CheckStateRole:
      return tree.Visible(id) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (tree.Kind(id) == ItemKind::Group)
        return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
      return {};
    case Qt::ToolTipRole:
      return TooltipText(tree.Name(id));
    default:
      return {};
  }
}

bool ObjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const ItemId id = ItemOf(index);
  if (role != Qt::CheckStateRole || id == 0) return false;
  const bool visible = value.toInt() == Qt::Checked;
  const bool group = host_.Tree().Kind(id) == ItemKind::Group;
  bool done = true;
  const auto command = [&] {
    // A group shows or hides everything in it; an item just itself.
    if (group) {
      SetSubtreeVisible(host_.Tree(), id, visible);
      return;
    }
    try {
      host_.SetVisibility(id, visible ? 1 : 0);
    } catch (const RuntimeError&) {
      done = false;
    }
  };
  const QString name = group ? (visible ? QStringLiteral("Show All") : QStringLiteral("Hide All"))
                             : (visible ? QStringLiteral("Show") : QStringLiteral("Hide"));
  if (runner_)
    runner_(name, command);
  else
    command();
  if (!done) return false;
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
    textFields_.clear();
    shown_.clear();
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
