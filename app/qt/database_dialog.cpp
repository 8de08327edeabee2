/*
 * Runs a two-stage form: Connect turns the typed login into a source, checks the connection, then
 * fills the table list, and choosing a row there enables Open. The list belongs to the login it
 * was fetched with, so editing the login empties it. Enter follows the stage, as the default
 * button moves from Connect to Open and back. The caller reads Source and Password separately once
 * the dialog is accepted.
 */
#include "app/qt/database_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "viewer/import/gdal_import.h"

namespace vx::qt {

DatabaseDialog::DatabaseDialog(QWidget* parent, const std::vector<std::string>& services)
    : QDialog(parent),
      service_(new QComboBox(this)),
      host_(new QLineEdit(this)),
      port_(new QLineEdit(this)),
      database_(new QLineEdit(this)),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      connect_(new QPushButton(QStringLiteral("&Connect"), this)),
      tables_(new QListWidget(this)),
      status_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this)) {
  setWindowTitle(QStringLiteral("Open Database Table"));
  service_->setEditable(true);
  // The empty first entry becomes the current one, so no service is preselected.
  service_->addItem(QString());
  for (const std::string& name : services)
    service_->addItem(QString::fromStdString(name));
  service_->setToolTip(
      QStringLiteral("A service of pg_service.conf: its settings need not be typed"));
  host_->setPlaceholderText(QStringLiteral("localhost, an address or a socket folder"));
  port_->setPlaceholderText(QStringLiteral("5432"));
  port_->setValidator(new QIntValidator(1, 65535, port_));
  password_->setEchoMode(QLineEdit::Password);
  password_->setPlaceholderText(QStringLiteral("empty: from the service file or ~/.pgpass"));
  auto* connectRow = new QHBoxLayout;
  connectRow->addStretch(1);
  connectRow->addWidget(connect_);
  auto* form = new QFormLayout(this);
  form->addRow(QStringLiteral("Service:"), service_);
  form->addRow(QStringLiteral("Host:"), host_);
  form->addRow(QStringLiteral("Port:"), port_);
  form->addRow(QStringLiteral("Database:"), database_);
  form->addRow(QStringLiteral("User:"), user_);
  form->addRow(QStringLiteral("Password:"), password_);
  form->addRow(connectRow);
  form->addRow(QStringLiteral("Tables:"), tables_);
  form->addRow(status_);
  form->addRow(buttons_);
  status_->setWordWrap(true);
  // TableChosen enables it once the list has a current row.
  OpenButton().setEnabled(false);
  // Enter connects until there is a table to open.
  connect_->setDefault(true);
  // An auto-default button would take over Enter when it gets the focus.
  buttons_->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
  OpenButton().setAutoDefault(false);
  connect(connect_, &QPushButton::clicked, this, &DatabaseDialog::Connect);
  // textEdited fires for typing only, so filling these boxes with setText leaves the table list
  // alone; the service box below also reacts to changes made by code.
  for (QLineEdit* box : {host_, port_, database_, user_, password_})
    connect(box, &QLineEdit::textEdited, this, &DatabaseDialog::LoginChanged);
  connect(service_, &QComboBox::currentTextChanged, this, &DatabaseDialog::LoginChanged);
  connect(tables_, &QListWidget::currentRowChanged, this, &DatabaseDialog::TableChosen);
  connect(tables_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(460, sizeHint().height());
}

QPushButton& DatabaseDialog::OpenButton() const {
  return *buttons_->button(QDialogButtonBox::Open);
}

viewer::DatabaseLogin DatabaseDialog::Login() const {
  // Stray blanks around a pasted value are dropped here, but Password keeps them, since they may
  // belong to the password.
  const auto text = [](const QString& s) { return s.trimmed().toStdString(); };
  return {text(service_->currentText()), text(host_->text()), text(port_->text()),
          text(database_->text()), text(user_->text())};
}

std::string DatabaseDialog::Password() const {
  return password_->text().toStdString();
}

std::string DatabaseDialog::Table() const {
  const QListWidgetItem* item = tables_->currentItem();
  return item ? item->text().toStdString() : std::string();
}

std::string DatabaseDialog::Source() const {
  return viewer::DatabaseSource(Login(), Table());
}

void DatabaseDialog::LoginChanged() {
  // With no tables listed nothing is stale, and returning here keeps a failed connection's message
  // readable while the login is corrected.
  if (tables_->count() == 0) return;
  // Clearing also drops the current row, which runs TableChosen and so disables Open.
  tables_->clear();
  status_->clear();
  connect_->setDefault(true);
}

void DatabaseDialog::TableChosen() {
  const bool chosen = tables_->currentItem() != nullptr;
  OpenButton().setEnabled(chosen);
  // Enter now opens the table; LoginChanged gives it back to Connect.
  if (chosen) OpenButton().setDefault(true);
}

void DatabaseDialog::Connect() {
  // Emptied before the attempt, so a failure leaves no tables of an earlier login to open.
  tables_->clear();
  const std::string source = viewer::DatabaseSource(Login());
  const std::string password = Password();
  // Checked before listing because the result tells a missing password from other failures and
  // whether libpq supplied one.
  const ConnectionCheck check = CheckConnection(source, password);
  if (!check.connected) {
    status_->setText(
        check.needsPassword
            ? QStringLiteral("The server asks for a password, and no service file or ~/.pgpass "
                             "holds one for this login: type it.")
            : QString::fromStdString(check.message));
    (check.needsPassword ? password_ : host_)->setFocus(Qt::OtherFocusReason);
    return;
  }
  std::vector<viewer::DatasetLayer> layers;
  try {
    // Listing can still fail after a good connection; the list then stays empty and Open disabled.
    layers = viewer::ListDatasetLayers(source, password);
  } catch (const viewer::DatasetError& e) {
    status_->setText(QString::fromStdString(e.what()));
    return;
  }
  for (const viewer::DatasetLayer& layer : layers)
    tables_->addItem(QString::fromStdString(layer.name));
  QString told = layers.empty() ? QStringLiteral("The database holds no table GDAL reads.")
                                : QStringLiteral("%1 table(s).").arg(layers.size());
  // Said only when the box was empty yet a password was used, so the user knows it was not a login
  // without one.
  if (password.empty() && check.usedPassword)
    told += QStringLiteral(
        " Logged in with the password libpq found for this login (a "
        "service file or ~/.pgpass).");
  status_->setText(told);
  if (!layers.empty()) {
    // Selecting the first row runs TableChosen, so with the focus on the list Enter opens that
    // table at once.
    tables_->setCurrentRow(0);
    tables_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace vx::qt
