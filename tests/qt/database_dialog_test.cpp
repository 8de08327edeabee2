// File > Database... on the test cluster: the login's parts, the password box that shows none
// of what is typed, the tables listed once connected, libpq's own passwords (~/.pgpass) and the
// server's questions; the table opened as a layer, kept in Open Recent without its password and
// asked for again when it is opened from there.
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/qt/database_dialog.h"
#include "app/qt/database_login.h"
#include "app/qt/recent_files.h"
#include "qt_fixture.h"
#include "tests/postgres_test.h"

namespace vx::qt::testing {
namespace {

using vx::testing::PostgresCluster;

constexpr const char* kSecret = "open sesame";

TEST(DatabaseRecentFiles, KeepADatabaseWithoutItsPasswordUnderItsTablesName) {
  QTemporaryDir dir;
  QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
  AddRecentFile(settings,
                "PG:host='/run/pg' dbname='gis' user='me' password='s3cret' tables='roads'");
  AddRecentFile(settings, "postgresql://me:s3cret@db/gis");
  const QStringList kept = RecentFiles(settings);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0], "postgresql://me@db/gis");
  EXPECT_EQ(kept[1], "PG:host='/run/pg' dbname='gis' user='me' tables='roads'");
  EXPECT_EQ(RecentName(kept[1]), "roads in gis");
  // Nothing in the settings file holds the password.
  settings.sync();
  QFile file(dir.filePath("s.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("s3cret"));
  // Opening it again puts it first, once.
  AddRecentFile(settings, "PG:host='/run/pg' dbname='gis' user='me' tables='roads'");
  EXPECT_EQ(RecentFiles(settings).size(), 2);
  EXPECT_EQ(RecentFiles(settings).front(), kept[1]);
}

TEST(DatabaseRecentFiles, ServiceNamesAreTheServiceFilesSections) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("pg_service.conf").toStdString();
  std::ofstream(path) << "# services\n[gis]\nhost=db\n\n  [ roads ] \ndbname=roads\n[]\n[x\n";
  EXPECT_EQ(ServiceNamesIn(path), (std::vector<std::string>{"gis", " roads "}));
  EXPECT_TRUE(ServiceNamesIn(dir.filePath("none").toStdString()).empty());
  App();
  DatabaseDialog dialog(nullptr, {"gis", "roads"});
  ASSERT_EQ(dialog.Service().count(), 3);
  dialog.Service().setCurrentIndex(1);
  EXPECT_EQ(dialog.Source(), "PG:service='gis'");
}

class DatabaseDialogTest : public vx::testing::WithPostgres<ViewerTest> {
 protected:
  void SetUp() override {
    WithPostgres::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A role that logs in with a password, and a table it may read.
    Pg().Sql(std::string("DROP TABLE IF EXISTS guarded; DROP ROLE IF EXISTS reader;"
                         "CREATE ROLE reader LOGIN PASSWORD '") +
             kSecret +
             "'; CREATE TABLE guarded (id integer PRIMARY KEY, name text,"
             " geom geometry(Point, 4326));"
             "INSERT INTO guarded VALUES (2, 'two', 'SRID=4326;POINT(3 4)'),"
             " (1, 'one', 'SRID=4326;POINT(1 2)');"
             "GRANT SELECT ON guarded TO reader");
  }
  void TearDown() override {
    if (pgpass_) unsetenv("PGPASSFILE");
    WithPostgres::TearDown();
  }
  // Types the login of `user` into `dialog`.
  void TypeLogin(DatabaseDialog& dialog, const std::string& user) {
    dialog.Host().setText(QString::fromStdString(Pg().SocketFolder()));
    dialog.Database().setText(PostgresCluster::kDatabase);
    dialog.User().setText(QString::fromStdString(user));
  }
  // Makes libpq read its passwords from a file of the test's own holding `line`.
  void PasswordFile(const std::string& line) {
    const std::string path = dir_.filePath("pgpass").toStdString();
    std::ofstream(path) << line << '\n';
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    setenv("PGPASSFILE", path.c_str(), 1);
    pgpass_ = true;
  }
  // The tables the dialog lists.
  static QStringList Listed(DatabaseDialog& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.Tables().count(); ++i)
      names << dialog.Tables().item(i)->text();
    return names;
  }
  // The File menu's entry `text`.
  QAction* FileEntry(const QString& text) {
    for (QAction* menu : V().Main().menuBar()->actions())
      for (QAction* a : menu->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
  }
  QTemporaryDir dir_;
  bool pgpass_ = false;
};

TEST_F(DatabaseDialogTest, ListsTheTablesOnceTheServerTakesTheLogin) {
  DatabaseDialog dialog;
  TypeLogin(dialog, "reader");
  EXPECT_EQ(dialog.PasswordBox().echoMode(), QLineEdit::Password);
  dialog.PasswordBox().setText("guess");
  EXPECT_FALSE(dialog.PasswordBox().displayText().contains("guess"));

  const struct {
    const char* password;
    const char* told;  // what the dialog says
  } tries[] = {
      {"", "The server asks for a password"},
      {"guess", "password authentication failed for user \"reader\""},
      {kSecret, "table(s)."},
  };
  for (const auto& t : tries) {
    SCOPED_TRACE(t.password);
    dialog.PasswordBox().setText(t.password);
    dialog.Connect();
    EXPECT_TRUE(dialog.Status().text().contains(t.told)) << dialog.Status().text().toStdString();
    EXPECT_EQ(dialog.OpenButton().isEnabled(), std::string(t.password) == kSecret);
  }
  EXPECT_TRUE(Listed(dialog).contains("guarded"));
  dialog.Tables().setCurrentRow(static_cast<int>(Listed(dialog).indexOf("guarded")));
  EXPECT_EQ(dialog.Source(), "PG:host='" + Pg().SocketFolder() + "' dbname='" +
                                 PostgresCluster::kDatabase + "' user='reader' tables='guarded'");
  EXPECT_EQ(dialog.Password(), kSecret);
  // Another login: the tables listed were the last one's.
  dialog.User().setText("vx");
  emit dialog.User().textEdited("vx");
  EXPECT_EQ(dialog.Tables().count(), 0);
  EXPECT_FALSE(dialog.OpenButton().isEnabled());
}

TEST_F(DatabaseDialogTest, APasswordInThePasswordFileIsLibpqsToUse) {
  PasswordFile(Pg().SocketFolder() + ":*:" + PostgresCluster::kDatabase + ":reader:" + kSecret);
  DatabaseDialog dialog;
  TypeLogin(dialog, "reader");
  dialog.Connect();
  EXPECT_TRUE(Listed(dialog).contains("guarded"));
  EXPECT_TRUE(dialog.Status().text().contains("password libpq found"))
      << dialog.Status().text().toStdString();
  EXPECT_EQ(dialog.Password(), "");
}

TEST_F(DatabaseDialogTest, ATableOpensAsALayerAndOpenRecentAsksForItsPasswordAgain) {
  QAction* entry = FileEntry("&Database...");
  ASSERT_NE(entry, nullptr);
  OnNextShown<DatabaseDialog>([&](DatabaseDialog* dialog) {
    TypeLogin(*dialog, "reader");
    dialog->PasswordBox().setText(kSecret);
    dialog->Connect();
    dialog->Tables().setCurrentRow(static_cast<int>(Listed(*dialog).indexOf("guarded")));
    dialog->OpenButton().click();
  });
  entry->trigger();
  // Its rows in key order, handed to the panel.
  const viewer::ObjectTree& tree = V().Host().Tree();
  ASSERT_EQ(tree.Children(0).size(), 1u);
  EXPECT_EQ(V().Panel().LayerID, std::to_string(tree.Children(0).front()));
  ASSERT_EQ(V().Panel().ListView1.RowCount(), 2);
  EXPECT_EQ(V().Panel().ListView1.RowText(1), "guarded:1");
  const QStringList recent = RecentFiles(V().Main().Settings());
  ASSERT_FALSE(recent.isEmpty());
  EXPECT_FALSE(recent.front().contains(kSecret));
  EXPECT_TRUE(recent.front().contains("tables='guarded'"));
  EXPECT_FALSE(V().Main().statusBar()->currentMessage().contains(kSecret));

  // From Open Recent: the password is asked (not shown as it is typed), and the table opens.
  QLineEdit::EchoMode echo = QLineEdit::Normal;
  OnNextShown<QInputDialog>([&](QInputDialog* ask) {
    echo = ask->textEchoMode();
    ask->setTextValue(kSecret);
    ask->accept();
  });
  V().Main().OpenFile(recent.front());
  EXPECT_EQ(echo, QLineEdit::Password);
  EXPECT_EQ(tree.Children(0).size(), 2u);
  // Cancelled: nothing opens, and the entry stays.
  OnNextShown<QInputDialog>([](QInputDialog* ask) { ask->reject(); });
  V().Main().OpenFile(recent.front());
  EXPECT_EQ(tree.Children(0).size(), 2u);
  EXPECT_EQ(RecentFiles(V().Main().Settings()).front(), recent.front());
}

}  // namespace
}  // namespace vx::qt::testing
