/*
 * Tries a login to a PostgreSQL source through libpq and reports how it went, and collects the
 * names offered by connection service files. CheckConnection opens one connection, copies what it
 * needs into a plain result and closes the connection on return. ServiceNames picks the files from
 * the environment and merges what ServiceNamesIn reads out of each; nothing is kept between calls.
 */
#include "app/qt/database_login.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "viewer/import/database_source.h"

namespace vx::qt {

namespace {

// Closes a libpq connection.
struct ConnectionClose {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};

}  // namespace

ConnectionCheck CheckConnection(const std::string& source, const std::string& password) {
  const std::string connection = viewer::LibpqConnection(source);
  // The connection text is expanded as libpq reads it; the password comes apart from it.
  const char* keys[] = {"dbname", password.empty() ? nullptr : "password", nullptr};
  // PQconnectdbParams stops at the first null key, so an empty password ends the list after dbname
  // and libpq looks for one itself.
  const char* values[] = {connection.c_str(), password.c_str(), nullptr};
  const std::unique_ptr<PGconn, ConnectionClose> conn(PQconnectdbParams(keys, values, 1));
  ConnectionCheck check;
  if (!conn) {
    check.message = "out of memory";
    return check;
  }
  check.connected = PQstatus(conn.get()) == CONNECTION_OK;
  if (check.connected) {
    check.usedPassword = PQconnectionUsedPassword(conn.get()) != 0;
  } else {
    check.needsPassword = PQconnectionNeedsPassword(conn.get()) != 0;
    // Copied, because the text belongs to the connection and goes when `conn` closes it.
    std::string message = PQerrorMessage(conn.get());
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    std::replace(message.begin(), message.end(), '\n', ' ');
    check.message = viewer::MaskPasswords(message);
  }
  return check;
}

std::vector<std::string> ServiceNamesIn(const std::string& path) {
  std::vector<std::string> names;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t\r");
    // A blank line has no first character, so that test must come before the indexing. "
    // [prod]\r" gives first 2 and last 7, so substr(3, 4) is "prod"; "[]" has last == first + 1
    // and is skipped.
    if (first == std::string::npos || line[first] != '[' || line[last] != ']' || last <= first + 1)
      continue;
    names.push_back(line.substr(first + 1, last - first - 1));
  }
  return names;
}

std::vector<std::string> ServiceNames() {
  std::vector<std::string> files;
  if (const char* file = std::getenv("PGSERVICEFILE")) {
    files.emplace_back(file);
  } else if (const char* home = std::getenv("HOME")) {
    files.push_back((std::filesystem::path(home) / ".pg_service.conf").string());
  }
  const char* folder = std::getenv("PGSYSCONFDIR");
  files.push_back(
      (std::filesystem::path(folder ? folder : VX_PG_SYSCONFDIR) / "pg_service.conf").string());
  std::vector<std::string> names;
  for (const std::string& file : files)
    for (std::string& name : ServiceNamesIn(file))
      if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
  return names;
}

}  // namespace vx::qt
