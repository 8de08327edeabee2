// The command-line arguments of a COM test program that GoogleTest did not take.
#pragma once

#include <string>
#include <vector>

namespace vx::testing {

std::vector<std::string>& TestArguments();

}  // namespace vx::testing
