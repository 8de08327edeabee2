// Identify Results: what the identify tool found under the cursor, a feature's layer, object ID,
// position and every field of its attribute text, as a table of names and values (each value at
// most kShownCharacters long, its tooltip the whole of that).
#pragma once

#include <QWidget>

#include "host/types.h"
#include "viewer/tree/object_tree.h"

class QLabel;
class QTreeWidget;

namespace vx::qt {

class IdentifyPanel : public QWidget {
  Q_OBJECT

 public:
  explicit IdentifyPanel(QWidget* parent = nullptr);

  // Shows `item` of `tree`, titled `title` (0, or an item that is no object: "nothing here").
  void ShowItem(const viewer::ObjectTree& tree, ItemId item, const QString& title = {});
  // The item shown (0 when none).
  ItemId Item() const { return item_; }
  QLabel& Title() const { return *title_; }
  QTreeWidget& Fields() const { return *fields_; }

 private:
  ItemId item_ = 0;
  QLabel* title_;
  QTreeWidget* fields_;
};

}  // namespace vx::qt
