// Database sources as GDAL's PostgreSQL driver takes them ("PG:dbname=... host=..." or a
// "postgresql://" URI): telling them from files, building one from a login's fields, and keeping
// passwords out of everything that is shown or kept. The password of a login travels beside the
// source text, never in it (ImportOptions::password).
#pragma once

#include <string>
#include <string_view>

namespace vx::viewer {

// Whether `source` names a PostgreSQL database for GDAL: "PG:..." (any case) or
// "postgresql://...".
bool IsDatabaseSource(std::string_view source);

// `text` with the value of every password in it replaced by "***": a keyword ending in
// "password" (any case, "sslpassword" too) followed by "=" and a value, quoted or not, as in a
// connection string, a URI's query or a message quoting either; and the password of a URI's
// user ("scheme://user:secret@host"). Anything else is left as it is.
std::string MaskPasswords(std::string_view text);

// `source` with every password that MaskPasswords would mask taken out, keyword and all (what
// is kept of a source: libpq finds the password in a service file or ~/.pgpass, or the user is
// asked again).
std::string WithoutPasswords(std::string_view source);

// What a user gives to reach a database; empty fields are left to libpq's defaults (its
// environment, the service's settings).
struct DatabaseLogin {
  std::string service;   // a name in the service file (pg_service.conf)
  std::string host;      // a host name, an address or a socket folder
  std::string port;      // the port (a number)
  std::string database;  // the database
  std::string user;      // the user
};

// The source of `login`, "PG:key='value' ...", values quoted as libpq reads them; with a
// `table` (a layer name as GDAL lists it) only that table is listed and loaded. The password is
// never part of it.
std::string DatabaseSource(const DatabaseLogin& login, std::string_view table = {});

// `value` between single quotes, a quote or backslash in it after a backslash: a value as
// libpq's connection strings read it, and as PostgreSQL reads an E'...' constant.
std::string QuotedValue(std::string_view value);

// What libpq reads of a "PG:" source: the text after the prefix without the keywords only GDAL
// reads ("tables", "schemas", "active_schema"); a URI as it is.
std::string LibpqConnection(std::string_view source);

// A short name of a database source for menus and undo steps: "TABLE in DATABASE" (as much of
// that as the source names), else the source without its passwords.
std::string DatabaseSourceTitle(std::string_view source);

}  // namespace vx::viewer
