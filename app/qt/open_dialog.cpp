#include "app/qt/open_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <set>

#include "app/qt/recent_files.h"

namespace vx::qt {

OpenDialog::OpenDialog(QSettings& settings, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      chooser_([](QWidget* owner, const QString& folder) {
        return QFileDialog::getOpenFileName(
            owner, QStringLiteral("Open Dataset"), folder,
            QStringLiteral("Vector data (*.geojson *.json *.topojson *.shp *.gpkg *.csv *.kml "
                           "*.gml *.fgb *.sqlite);;All files (*)"));
      }),
      path_(new QLineEdit(this)),
      layer_(new QComboBox(this)),
      annotate_(new QCheckBox(QStringLiteral("Annotated layer, labelled by"), this)),
      field_(new QComboBox(this)),
      status_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Open Dataset"));
  auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(path_, 1);
  fileRow->addWidget(browse);
  auto* annotateRow = new QHBoxLayout;
  annotateRow->addWidget(annotate_);
  annotateRow->addWidget(field_, 1);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("File:"), fileRow);
  form->addRow(QStringLiteral("Layer:"), layer_);
  form->addRow(annotateRow);
  form->addRow(status_);
  form->addRow(buttons_);
  status_->setWordWrap(true);
  field_->setEnabled(false);
  buttons_->button(QDialogButtonBox::Open)->setEnabled(false);
  // Enter opens the data, whichever of the dialog's widgets has the focus.
  browse->setAutoDefault(false);
  buttons_->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
  buttons_->button(QDialogButtonBox::Open)->setDefault(true);
  connect(browse, &QPushButton::clicked, this, &OpenDialog::Browse);
  connect(path_, &QLineEdit::editingFinished, this, &OpenDialog::ReadLayers);
  connect(layer_, &QComboBox::currentIndexChanged, this, &OpenDialog::FillFields);
  connect(annotate_, &QCheckBox::toggled, field_, &QWidget::setEnabled);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, sizeHint().height());
}

void OpenDialog::Browse() {
  const QString typed = path_->text().trimmed();
  const QString folder = typed.isEmpty() ? LastFolder(settings_) : QFileInfo(typed).absolutePath();
  const QString file = chooser_(this, folder);
  if (file.isEmpty()) return;
  KeepLastFolder(settings_, file);
  SetPath(file);
  // The file is chosen: what is left is to open it.
  QPushButton* open = buttons_->button(QDialogButtonBox::Open);
  if (open->isEnabled())
    open->setFocus(Qt::OtherFocusReason);
  else
    path_->setFocus(Qt::OtherFocusReason);
}

void OpenDialog::SetPath(const QString& path) {
  path_->setText(path);
  ReadLayers();
}

std::string OpenDialog::Path() const {
  return path_->text().trimmed().toStdString();
}

LoadChoice OpenDialog::Choice() const {
  LoadChoice choice;
  if (scene_) return choice;
  if (layer_->currentIndex() > 0) choice.layerName = layer_->currentText().toStdString();
  if (annotate_->isChecked() && field_->count() > 0)
    choice.annotateField = field_->currentText().toStdString();
  return choice;
}

void OpenDialog::ReadLayers() {
  layers_.clear();
  layer_->clear();
  field_->clear();
  scene_ = false;
  const std::string path = Path();
  bool ok = false;
  if (path.empty()) {
    status_->clear();
  } else if (IsSceneFile(path)) {
    scene_ = true;
    ok = true;
    status_->setText(QStringLiteral("A scene file: every layer it describes is loaded."));
  } else {
    try {
      layers_ = viewer::ListDatasetLayers(path);
      ok = !layers_.empty();
      status_->setText(ok ? QStringLiteral("%1 layer(s).").arg(layers_.size())
                          : QStringLiteral("The dataset holds no layer."));
    } catch (const viewer::DatasetError& e) {
      status_->setText(QString::fromStdString(e.what()));
    }
  }
  layer_->addItem(QStringLiteral("All layers"));
  for (const viewer::DatasetLayer& l : layers_) {
    QString text = QString::fromStdString(l.name);
    layer_->addItem(text);
  }
  layer_->setEnabled(!scene_ && layers_.size() > 1);
  if (layers_.size() == 1) layer_->setCurrentIndex(1);
  annotate_->setEnabled(!scene_ && !layers_.empty());
  FillFields();
  buttons_->button(QDialogButtonBox::Open)->setEnabled(ok);
}

void OpenDialog::FillFields() {
  field_->clear();
  const int chosen = layer_->currentIndex() - 1;
  // All layers: the fields every layer has, since each must carry the label field.
  std::vector<std::string> fields;
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (chosen >= 0 && static_cast<std::size_t>(chosen) != i) continue;
    if (fields.empty() && (chosen >= 0 || i == 0)) {
      fields = layers_[i].fields;
      continue;
    }
    const std::set<std::string> has(layers_[i].fields.begin(), layers_[i].fields.end());
    std::erase_if(fields, [&](const std::string& f) { return !has.count(f); });
  }
  for (const std::string& f : fields)
    field_->addItem(QString::fromStdString(f));
  // Prefer a field that reads as a name.
  const int name = field_->findText(QStringLiteral("name"), Qt::MatchFixedString);
  if (name >= 0) field_->setCurrentIndex(name);
}

}  // namespace vx::qt
