// A PostgreSQL cluster of the test program's own, with PostGIS in its database, for the suites
// that read from a database (Debian's postgresql-15 and postgresql-15-postgis-3, the postgis
// group of scripts/install-deps.sh). It is started on first use, once per program, and stopped
// and removed when the program ends, however it ends: a watchdog process of its own session
// waits for the program's end of a pipe to close (at exit, or when the program crashes or is
// killed), then stops the server and removes its folder.
//
// The server listens only on a Unix socket in a folder of the cluster's own (no TCP port), with
// fsync off and small buffers so that it starts in well under a second. PostgreSQL refuses to
// run as root: under root (as CI runs) the server runs as the unprivileged user "nobody", which
// owns its data and socket folders; otherwise as the user the tests run as. The user kUser is a
// superuser trusted on the socket (only the server's user and root may reach it); every other
// role logs in with its password (scram-sha-256), for the tests of password prompts. The test
// suites take it through tests/postgres_test.h; a benchmark may start clusters of its own.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_folder.h"

namespace vx::testing {

class PostgresCluster {
 public:
  // Where Debian installs the server's programs, and PostGIS's extension.
  static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";
  static constexpr const char* kPostgis = "/usr/share/postgresql/15/extension/postgis.control";
  // The superuser the tests connect as, and the database with PostGIS.
  static constexpr const char* kUser = "vx";
  static constexpr const char* kDatabase = "vx";

  // The cluster of this program, started on first use.
  static PostgresCluster& Shared() {
    static PostgresCluster cluster;
    return cluster;
  }

  // Makes and starts a cluster of its own (Missing() and Failure() tell how that went).
  PostgresCluster() : root_("vx_pg") {
    const std::filesystem::path bin(kBin);
    for (const auto& needed : {bin / "initdb", bin / "pg_ctl", bin / "postgres", bin / "psql",
                               std::filesystem::path(kPostgis)}) {
      if (!std::filesystem::exists(needed))
        missing_ += (missing_.empty() ? "" : ", ") + needed.string();
    }
    if (!OnPath("ogr2ogr")) missing_ += std::string(missing_.empty() ? "" : ", ") + "ogr2ogr";
    if (!missing_.empty()) {
      missing_ = "PostgreSQL is not installed (scripts/install-deps.sh postgis): no " + missing_;
      return;
    }
    const auto started = std::chrono::steady_clock::now();
    failure_ = Start();
    startSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  // Stops the server and removes the cluster.
  ~PostgresCluster() {
    // The watchdog stops the server and removes the folder once its pipe closes.
    if (watchdogPipe_ >= 0) ::close(watchdogPipe_);
    if (watchdog_ > 0) {
      int status = 0;
      while (::waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // What is not installed for a cluster ("" when everything is).
  const std::string& Missing() const { return missing_; }
  // Why the cluster did not start ("" when it runs).
  const std::string& Failure() const { return failure_; }
  // The folder of the server's socket: the host of a connection.
  std::string SocketFolder() const { return (root_.path() / "socket").string(); }
  // How long the start took: the cluster made, the server started, PostGIS in the database.
  double StartSeconds() const { return startSeconds_; }
  // GDAL's connection string for the database as `user`, followed by `more` ("key=value ...").
  std::string Source(const std::string& user = kUser, const std::string& more = {}) const {
    std::string source = "PG:host=" + SocketFolder() + " dbname=" + kDatabase + " user=" + user;
    return more.empty() ? source : source + " " + more;
  }

  // Runs `sql` as kUser in the database; returns its rows, one a line, the columns separated
  // by '|'. Throws std::runtime_error with psql's message when a statement fails.
  std::string Sql(const std::string& sql) const {
    const ProgramRun run = Psql(kDatabase, sql);
    if (run.status != 0) throw std::runtime_error("psql failed on " + sql + ": " + run.err);
    return run.out;
  }
  // Writes the layer of `dataset` into the database with ogr2ogr, with its `options` (such as
  // "-nln", "NAME"). Throws std::runtime_error with ogr2ogr's message when it fails.
  void Load(const std::filesystem::path& dataset, const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"ogr2ogr", "-f", "PostgreSQL", Source(), dataset.string()};
    args.insert(args.end(), options.begin(), options.end());
    const ProgramRun run = RunProgram(args, Scratch());
    if (run.status != 0)
      throw std::runtime_error("ogr2ogr failed on " + dataset.string() + ": " + run.err);
  }
  // The process ID of the server (its postmaster); 0 when it does not run.
  pid_t ServerProcess() const {
    std::ifstream pid(Data() / "postmaster.pid");
    long id = 0;
    return pid >> id ? static_cast<pid_t>(id) : 0;
  }

 private:
  // Whether `program` is found on PATH.
  static bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t begin = 0; begin <= folders.size();) {
      const std::size_t end = std::min(folders.find(':', begin), folders.size());
      const std::filesystem::path candidate =
          std::filesystem::path(folders.substr(begin, end - begin)) / program;
      if (::access(candidate.c_str(), X_OK) == 0) return true;
      begin = end + 1;
    }
    return false;
  }

  // The folder a client's output goes to.
  std::filesystem::path Scratch() const { return root_.path() / "client"; }
  // The server's data folder.
  std::filesystem::path Data() const { return root_.path() / "data"; }

  // `args` run as the server's user (prefixed with setpriv under root).
  std::vector<std::string> AsServer(std::vector<std::string> args) const {
    if (!serverUser_) return args;
    const std::string uid = std::to_string(serverUser_->first);
    const std::string gid = std::to_string(serverUser_->second);
    std::vector<std::string> prefixed = {"setpriv", "--reuid=" + uid, "--regid=" + gid,
                                         "--clear-groups", "--"};
    prefixed.insert(prefixed.end(), args.begin(), args.end());
    return prefixed;
  }

  ProgramRun Psql(const std::string& database, const std::string& sql) const {
    return RunProgram({std::string(kBin) + "/psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1",
                       "-h", SocketFolder(), "-U", kUser, "-d", database, "-c", sql},
                      Scratch());
  }

  // Makes the folders, starts the watchdog, makes the cluster and starts its server; the
  // reason it failed, or "".
  std::string Start() {
    namespace fs = std::filesystem;
    const fs::path socket = SocketFolder();
    // A socket's path has room for 107 bytes, its name ".s.PGSQL.5432" among them.
    if (socket.string().size() + 14 > 107)
      return "the socket folder's path is too long: " + socket.string();
    std::error_code ec;
    for (const fs::path& folder : {Data(), socket, Scratch()}) {
      fs::create_directory(folder, ec);
      if (ec) return "cannot make " + folder.string() + ": " + ec.message();
    }
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody)
        return "the tests run as root, and there is no user \"nobody\" to run the server";
      serverUser_.emplace(nobody->pw_uid, nobody->pw_gid);
      ::chmod(root_.path().c_str(), 0711);
      for (const fs::path& folder : {Data(), socket}) {
        if (::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
          return "cannot give " + folder.string() + " to \"nobody\"";
      }
    }
    for (const fs::path& folder : {Data(), socket})
      ::chmod(folder.c_str(), 0700);
    if (std::string failed = StartWatchdog(); !failed.empty()) return failed;

    const std::string bin = kBin;
    ProgramRun run =
        RunProgram(AsServer({bin + "/initdb", "-D", Data().string(), "-U", kUser, "--auth=trust",
                             "--no-sync", "--no-instructions", "-E", "UTF8", "--locale=C.UTF-8"}),
                   Scratch(), nullptr, root_.path());
    if (run.status != 0) return "initdb failed: " + run.out + run.err;
    {
      std::ofstream conf(Data() / "postgresql.conf", std::ios::app);
      conf << "listen_addresses = ''\n"
           << "unix_socket_directories = '" << socket.string() << "'\n"
           << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
           << "shared_buffers = 16MB\nmax_connections = 20\n";
      std::ofstream hba(Data() / "pg_hba.conf", std::ios::trunc);
      hba << "local all " << kUser << " trust\n"
          << "local all all scram-sha-256\n";
      if (!conf || !hba) return "cannot write the cluster's settings";
    }
    const std::string log = (Data() / "server.log").string();
    run = RunProgram(
        AsServer({bin + "/pg_ctl", "-D", Data().string(), "-l", log, "-w", "-t", "30", "start"}),
        Scratch(), nullptr, root_.path());
    if (run.status != 0) return "the server did not start: " + run.err + ReadWhole(log);
    run = Psql("postgres", std::string("CREATE DATABASE ") + kDatabase);
    if (run.status != 0) return "cannot make the database: " + run.err;
    run = Psql(kDatabase, "CREATE EXTENSION postgis");
    if (run.status != 0) return "cannot add PostGIS: " + run.err;
    return {};
  }

  // Starts the process that stops the server and removes the cluster's folder once the write
  // end of its pipe, which only this process holds, is closed.
  std::string StartWatchdog() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return "cannot make the watchdog's pipe";
    std::vector<std::string> args = {
        "/bin/sh", "-c",
        "root=$1; shift; read -r line; \"$@\" >/dev/null 2>&1; rm -rf -- \"$root\"", "sh",
        root_.path().string()};
    for (std::string& a : AsServer(
             {std::string(kBin) + "/pg_ctl", "-D", Data().string(), "-m", "fast", "-w", "stop"}))
      args.push_back(std::move(a));
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: a signal to the tests' process group leaves it to clean up.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int spawned =
        ::posix_spawn(&watchdog_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (spawned != 0) {
      ::close(ends[1]);
      watchdog_ = 0;
      return "cannot start the watchdog";
    }
    watchdogPipe_ = ends[1];
    return {};
  }

  TempFolder root_;                                    // data, socket and client folders
  std::optional<std::pair<uid_t, gid_t>> serverUser_;  // the server's user, when not this one
  std::string missing_;                                // what is not installed
  std::string failure_;                                // why the start failed
  double startSeconds_ = 0;                            // how long the start took
  pid_t watchdog_ = 0;                                 // the watchdog process
  int watchdogPipe_ = -1;                              // the write end of its pipe
};

}  // namespace vx::testing
