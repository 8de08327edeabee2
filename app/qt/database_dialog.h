// File > Database...: a PostgreSQL login (a service name from the service files, or host, port,
// database and user; a password typed into a box that shows none of it), the tables the server
// lists once Connect has logged in, and the one chosen, which the viewer then opens as a layer.
// A password left empty is libpq's to find (a service file, ~/.pgpass): the dialog says when
// the server asks for one that libpq does not have, and when libpq found the one it used. The
// source the dialog makes never holds the password (viewer/database_source.h).
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/qt/database_login.h"
#include "viewer/import/database_source.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vx::qt {

class DatabaseDialog : public QDialog {
  Q_OBJECT

 public:
  // `services` are offered in the service list (by default those of the service files).
  explicit DatabaseDialog(QWidget* parent = nullptr,
                          const std::vector<std::string>& services = ServiceNames());

  // The login as typed.
  viewer::DatabaseLogin Login() const;
  // The password as typed; empty when left to libpq.
  std::string Password() const;
  // The table chosen from the list; empty when none is.
  std::string Table() const;
  // The source of the login and the table chosen (no password in it).
  std::string Source() const;
  // Connect: logs in and lists the server's tables, or says why it cannot.
  void Connect();

  QComboBox& Service() const { return *service_; }
  QLineEdit& Host() const { return *host_; }
  QLineEdit& Port() const { return *port_; }
  QLineEdit& Database() const { return *database_; }
  QLineEdit& User() const { return *user_; }
  QLineEdit& PasswordBox() const { return *password_; }
  QListWidget& Tables() const { return *tables_; }
  QLabel& Status() const { return *status_; }
  QPushButton& ConnectButton() const { return *connect_; }
  QPushButton& OpenButton() const;

 private:
  // The login changed: the tables listed belong to the last one.
  void LoginChanged();
  // Open is possible once a table is chosen.
  void TableChosen();

  QComboBox* service_;
  QLineEdit* host_;
  QLineEdit* port_;
  QLineEdit* database_;
  QLineEdit* user_;
  QLineEdit* password_;
  QPushButton* connect_;
  QListWidget* tables_;
  QLabel* status_;
  QDialogButtonBox* buttons_;
};

}  // namespace vx::qt
