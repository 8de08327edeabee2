// vxsearch on a table of the test cluster: the rows in the order of the table's key whatever
// order the table stores them in, and a password given in the source found in nothing the
// program writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "tests/postgres_test.h"
#include "tests/run_program.h"
#include "tests/temp_folder.h"

namespace vx::cli {
namespace {

class DatabaseCliTest : public vx::testing::WithPostgres<> {
 protected:
  void SetUp() override {
    WithPostgres::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const auto file = dir_ / "towns.geojson";
    std::ofstream(file) << R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "id": 1, "properties": {"name": "Aa", "pop": 30},
       "geometry": {"type": "Point", "coordinates": [1, 2]}},
      {"type": "Feature", "id": 2, "properties": {"name": "Bb", "pop": 10},
       "geometry": {"type": "Point", "coordinates": [3, 4]}},
      {"type": "Feature", "id": 3, "properties": {"name": "Cc", "pop": 20},
       "geometry": {"type": "Point", "coordinates": [5, 6]}}]})";
    Pg().Load(file, {"-nln", "towns", "-preserve_fid", "-overwrite"});
  }
  int Run(const std::vector<std::string>& args) {
    std::istringstream in;
    out.str({});
    err.str({});
    return cli::Run(args, in, out, err);
  }
  std::ostringstream out, err;
  vx::testing::TempFolder folder_{"vxsearch_database"};
  const std::filesystem::path dir_ = folder_.path();
};

TEST_F(DatabaseCliTest, ListsATablesRowsInKeyOrderAfterAnUpdateMovedOne) {
  // The update leaves row 1 last in the table's storage.
  Pg().Sql("UPDATE towns SET pop = pop + 1 WHERE ogc_fid = 1");
  const std::string log = (dir_ / "calls.log").string();
  const std::string source = Pg().Source(vx::testing::PostgresCluster::kUser, "password=s3cret");
  ASSERT_EQ(Run({"--layer", "towns", "--query", "[pop] >= 20", "--log-calls", log, "--print-tree",
                 "--print-state", source}),
            kExitOk)
      << err.str();
  const std::string table = out.str().substr(0, out.str().find("RenderLockDepth"));
  EXPECT_EQ(table.substr(0, table.find('\n', table.find("Cc"))),
            "Selected\tObjID\tAnnotationID\tX\tY\tname\tpop\n"
            "1\ttowns:1\t\t1\t2\tAa\t31\n"
            "0\ttowns:2\t\t3\t4\tBb\t10\n"
            "1\ttowns:3\t\t5\t6\tCc\t20");
  for (const std::string& written : {out.str(), err.str(), vx::testing::ReadWhole(log)})
    EXPECT_EQ(written.find("s3cret"), std::string::npos) << written;

  // A layer that is not there: told with the source, its password masked.
  EXPECT_EQ(Run({"--layer", "nosuch", source}), kExitSource);
  EXPECT_NE(err.str().find("password=***'"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find("s3cret"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace vx::cli
