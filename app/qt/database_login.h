// Logging in to a database source before GDAL opens it: whether the server asks for a password
// libpq has none for (so that the user is asked), and the service names the user's and the
// system's service files offer.
#pragma once

#include <string>
#include <vector>

namespace vx::qt {

// How a connection to a database source went, as libpq tells it.
struct ConnectionCheck {
  bool connected = false;      // the server took the login
  bool needsPassword = false;  // it asked for a password, and none was given or found
  bool usedPassword = false;   // connected with a password (given, or from ~/.pgpass or a service)
  std::string message;         // libpq's reason when not connected, its passwords masked
};

// Connects to `source` (a "PG:" source or a URI, viewer/database_source.h) with `password`
// (empty: none given, libpq looks in the service file and ~/.pgpass), and disconnects.
ConnectionCheck CheckConnection(const std::string& source, const std::string& password);

// The service names in the service files libpq reads: PGSERVICEFILE (else ~/.pg_service.conf),
// then pg_service.conf in PGSYSCONFDIR (else the system's folder); each once, in file order.
std::vector<std::string> ServiceNames();
// The service names (the "[name]" lines) of the service file `path`; none when it cannot be
// read.
std::vector<std::string> ServiceNamesIn(const std::string& path);

}  // namespace vx::qt
