// The main of the test programs that call COM objects: the thread is a single-threaded
// apartment, as a host's user-interface thread is. Arguments GoogleTest does not take are left
// in TestArguments() (files the tests work on).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/win32.h"
#include "tests/windows/test_arguments.h"

namespace vx::testing {

std::vector<std::string>& TestArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace vx::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    vx::testing::TestArguments().emplace_back(argv[i]);
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const int status = RUN_ALL_TESTS();
  CoUninitialize();
  return status;
}
