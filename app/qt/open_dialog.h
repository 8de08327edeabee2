// File > Open: a dataset or scene file, which of its layers to load, and whether to build
// annotated layers with a chosen label field.
#pragma once

#include <QDialog>
#include <vector>

#include "app/qt/source_loader.h"
#include "viewer/import/gdal_import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QDialogButtonBox;

namespace vx::qt {

class OpenDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OpenDialog(QWidget* parent = nullptr);

  // The file chosen.
  std::string Path() const;
  // The layer and label field chosen.
  LoadChoice Choice() const;
  // Chooses `path` as if it had been typed (reads its layers).
  void SetPath(const QString& path);

 private:
  // Reads the layers of the file in the path box into the layer and field lists.
  void ReadLayers();
  // Fills the label field list for the chosen layer.
  void FillFields();

  QLineEdit* path_;
  QComboBox* layer_;
  QCheckBox* annotate_;
  QComboBox* field_;
  QLabel* status_;
  QDialogButtonBox* buttons_;
  std::vector<viewer::DatasetLayer> layers_;
  bool scene_ = false;
};

}  // namespace vx::qt
