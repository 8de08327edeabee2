/*
 * Shows one item of the object tree as a two-column table under a title. The constructor builds
 * the empty table with the hint as its title; ShowItem clears the table first, then either puts
 * the hint back or fills in the new item, so nothing of the former item is left.
 */
#include "app/qt/identify_panel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt/attribute_fields.h"
#include "app/qt/shown_text.h"
#include "app/qt/tree_commands.h"
#include "platform/variant.h"

namespace vx::qt {

namespace {
const QString kNothing = QStringLiteral(
    "Click a feature on the map with the identify tool (or with Shift held) to see its fields "
    "here.");
}  // namespace

IdentifyPanel::IdentifyPanel(QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)), fields_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("IdentifyPanel"));
  title_->setWordWrap(true);
  title_->setTextFormat(Qt::PlainText);
  fields_->setColumnCount(2);
  fields_->setHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
  fields_->setRootIsDecorated(false);
  fields_->setUniformRowHeights(true);
  fields_->setAlternatingRowColors(true);
  fields_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(title_);
  layout->addWidget(fields_, 1);
  title_->setText(kNothing);
}

void IdentifyPanel::ShowItem(const viewer::ObjectTree& tree, ItemId item, const QString& title) {
  fields_->clear();
  // An id that is no object is kept as 0, so Item() agrees with the hint on show.
  item_ = tree.IsObject(item) ? item : 0;
  if (item_ == 0) {
    title_->setText(kNothing);
    return;
  }
  // LayerOfItem gives back the item itself when no layer lies above it; the title then says "no
  // layer".
  const ItemId layer = LayerOfItem(tree, item_);
  title_->setText(
      QStringLiteral("%1 in %2")
          .arg(title.isEmpty() ? ShownText(tree.Name(item_), 200) : title,
               layer == item_ ? QStringLiteral("no layer") : ShownText(tree.Name(layer), 200)));
  // Built with fields_ as parent, a row joins the table at once and belongs to it, so clear()
  // deletes it.
  const auto add = [this](const QString& name, std::string_view value, bool number) {
    auto* row = new QTreeWidgetItem(fields_, {name, ShownText(value)});
    row->setToolTip(1, TooltipText(value));
    if (number) row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  };
  const viewer::ObjectPosition at = *tree.Position(item_);
  add(QStringLiteral("Object ID"), tree.ObjectId(item_), false);
  // X and Y as the result table writes them.
  add(QStringLiteral("X"), FormatDouble(at.x), true);
  add(QStringLiteral("Y"), FormatDouble(at.y), true);
  // Fields of code 1 or 2 are aligned right, as the coordinates are.
  for (const FieldValue& f : FieldsOf(tree.AttributeText(item_)))
    add(QString::fromStdString(f.name), f.value, f.code == 1 || f.code == 2);
}

}  // namespace vx::qt
