/*
 * Copies a layer's style into a form's widgets, lets the user edit it there, and builds a new
 * style from them on request. The constructor fills the widgets once, SetColor keeps the colour
 * and its swatch in step, and Style reads everything back. The caller's style is never written, so
 * after the dialog is accepted the caller has to fetch the result with Style.
 */
#include "app/qt/style_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>

namespace vx::qt {

StyleDialog::StyleDialog(const QString& layer, const LayerStyle& style,
                         const std::vector<std::string>& fields, QWidget* parent)
    : QDialog(parent),
      color_(new QPushButton(this)),
      pointSize_(new QSpinBox(this)),
      outline_(new QCheckBox(QStringLiteral("Outline points and polygons"), this)),
      labelField_(new QComboBox(this)),
      labelSize_(new QSpinBox(this)) {
  setWindowTitle(QStringLiteral("Layer Properties - %1").arg(layer));
  SetColor(style.color);
  connect(color_, &QPushButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(color_value_, this, QStringLiteral("Colour"));
    // Cancelling the colour chooser yields an invalid colour, and the current one then stays.
    if (chosen.isValid()) SetColor(chosen);
  });
  pointSize_->setRange(1, 40);
  pointSize_->setSuffix(QStringLiteral(" px"));
  // The range is set first because a spin box clamps to it: a size of 60 opens as 40, and Style
  // then returns 40 even if the user changes nothing.
  pointSize_->setValue(style.pointSize);
  outline_->setChecked(style.outline);
  labelField_->addItem(QStringLiteral("(no labels)"), QString());
  for (const std::string& f : fields)
    labelField_->addItem(QString::fromStdString(f), QString::fromStdString(f));
  // A field the layer doesn't have gives -1, raised to entry 0, "(no labels)"; accepting the
  // dialog then clears that name from the style.
  const int current = labelField_->findData(QString::fromStdString(style.labelField));
  labelField_->setCurrentIndex(std::max(0, current));
  labelSize_->setRange(6, 48);
  labelSize_->setSuffix(QStringLiteral(" px"));
  labelSize_->setValue(style.labelSize);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Colour:"), color_);
  form->addRow(QStringLiteral("Point size:"), pointSize_);
  form->addRow(QString(), outline_);
  form->addRow(QStringLiteral("Label field:"), labelField_);
  form->addRow(QStringLiteral("Label size:"), labelSize_);
  form->addRow(buttons);
}

void StyleDialog::SetColor(const QColor& color) {
  // Kept apart from the button's text, which leaves out the alpha.
  color_value_ = color;
  QPixmap swatch(32, 14);
  swatch.fill(color);
  color_->setIcon(QIcon(swatch));
  color_->setIconSize(swatch.size());
  color_->setText(color.name());
}

LayerStyle StyleDialog::Style() const {
  LayerStyle style;
  style.color = color_value_;
  style.pointSize = pointSize_->value();
  style.outline = outline_->isChecked();
  // Reads the entry's data, not its text, so "(no labels)" comes back as an empty name.
  style.labelField = labelField_->currentData().toString().toStdString();
  style.labelSize = labelSize_->value();
  return style;
}

}  // namespace vx::qt
