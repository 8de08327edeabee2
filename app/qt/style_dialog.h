// Layer > Properties: how the map draws a layer (colour, point size, outline, the field that
// labels its features and the labels' size).
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/qt/layer_style.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace vx::qt {

class StyleDialog : public QDialog {
  Q_OBJECT

 public:
  // Edits `style` of the layer named `layer`, whose features have the fields `fields`.
  StyleDialog(const QString& layer, const LayerStyle& style, const std::vector<std::string>& fields,
              QWidget* parent = nullptr);

  // The style as the dialog shows it.
  LayerStyle Style() const;

  QPushButton& ColorButton() const { return *color_; }
  QSpinBox& PointSize() const { return *pointSize_; }
  QCheckBox& Outline() const { return *outline_; }
  QComboBox& LabelField() const { return *labelField_; }
  QSpinBox& LabelSize() const { return *labelSize_; }
  // Shows `color` as the chosen colour.
  void SetColor(const QColor& color);

 private:
  QColor color_value_;
  QPushButton* color_;
  QSpinBox* pointSize_;
  QCheckBox* outline_;
  QComboBox* labelField_;
  QSpinBox* labelSize_;
};

}  // namespace vx::qt
