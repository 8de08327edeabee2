// The test cluster (tests/postgres_cluster.h) for GoogleTest suites: a fixture whose tests are
// skipped where PostgreSQL is not installed and fail where the cluster did not start.
#pragma once

#include <gtest/gtest.h>

#include "tests/postgres_cluster.h"

namespace vx::testing {

// A fixture over `Base` whose tests need the cluster: skipped where PostgreSQL is not installed,
// failed where the cluster did not start.
template <typename Base = ::testing::Test>
class WithPostgres : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    PostgresCluster& cluster = PostgresCluster::Shared();
    if (!cluster.Missing().empty()) GTEST_SKIP() << cluster.Missing();
    ASSERT_EQ(cluster.Failure(), "") << "the test cluster did not start";
  }
  // The cluster.
  static PostgresCluster& Pg() { return PostgresCluster::Shared(); }
};

}  // namespace vx::testing
