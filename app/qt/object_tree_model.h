// The viewer's object tree as a Qt item model: groups with their children, each item with a
// display text and a check box for its visibility (checking an item calls the host's
// SetVisibility; checking a group shows or hides everything in it). A feature shows its label
// (on an annotated layer) or the value of its layer's first text field (one named "name" first),
// anything else its name;
// the tooltip is the name. Children are listed when a view first asks for them and kept until
// the next Refresh, so a group of a million features costs one list of IDs once it is opened,
// and nothing while it is closed; display texts are read only for the rows a view shows.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "viewer/host/viewer_host.h"

namespace vx::qt {

class ObjectTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  explicit ObjectTreeModel(viewer::ViewerHost& host, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Follows the tree: a reset after items were added, moved or removed, a change of the check
  // boxes after visibility changed; nothing when the tree is as it was.
  void Refresh();
  // The item an index stands for (0 for none).
  static ItemId ItemOf(const QModelIndex& index);
  // The index of `item`; invalid for unknown items.
  QModelIndex IndexOf(ItemId item) const;
  // What a check box click runs inside (the viewer makes it one user command).
  using CommandRunner = std::function<void(const QString& name, const std::function<void()>&)>;
  void SetCommandRunner(CommandRunner runner) { runner_ = std::move(runner); }
  // The text shown for `item` (see above), at most kShownCharacters long.
  QString DisplayText(ItemId item) const;
  // Whether the children of `group` are listed (a view opened it, or asked into it).
  bool Listed(ItemId group) const { return children_.count(group) != 0; }

 private:
  // The children of `group` (0: the top level), listed on first use.
  const std::vector<ItemId>& Children(ItemId group) const;
  // The row of `item` among its parent's children.
  int RowOf(ItemId item) const;
  // The field a feature in `group` is shown by: the first text field of the layer's schema (or
  // of the group's first feature); empty when there is none. Found once per group.
  const std::string& TextFieldOf(ItemId group) const;

  viewer::ViewerHost& host_;
  CommandRunner runner_;
  mutable std::unordered_map<ItemId, std::vector<ItemId>> children_;
  mutable std::vector<int> rowOf_;  // row by item ID for listed items, -1 otherwise
  mutable std::unordered_map<ItemId, std::string> textFields_;  // by group, see TextFieldOf
  mutable std::unordered_map<ItemId, QString> shown_;           // display texts read
  std::uint64_t revision_;                                      // tree revision listed
  std::uint64_t viewRevision_;                                  // tree view revision shown
};

}  // namespace vx::qt
