// File > Open: a dataset or scene file, which of its layers to load, and whether to build
// annotated layers with a chosen label field. Browse... starts in the folder last used (kept in
// the settings) and leaves Open the button Enter presses.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "app/qt/source_loader.h"
#include "viewer/import/gdal_import.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QDialogButtonBox;
class QSettings;

namespace vx::qt {

class OpenDialog : public QDialog {
  Q_OBJECT

 public:
  // The last folder used is read from and kept in `settings`.
  explicit OpenDialog(QSettings& settings, QWidget* parent = nullptr);

  // The file chosen.
  std::string Path() const;
  // The layer and label field chosen.
  LoadChoice Choice() const;
  // Chooses `path` as if it had been typed (reads its layers).
  void SetPath(const QString& path);
  // What Browse... asks for a file with, starting in `folder`; empty when cancelled. By
  // default a QFileDialog.
  using FileChooser = std::function<QString(QWidget* parent, const QString& folder)>;
  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

 private:
  // Browse...: a file chosen with the chooser.
  void Browse();
  // Reads the layers of the file in the path box into the layer and field lists.
  void ReadLayers();
  // Fills the label field list for the chosen layer.
  void FillFields();

  QSettings& settings_;
  FileChooser chooser_;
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
