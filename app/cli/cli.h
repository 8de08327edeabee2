// The command-line program: loads a source into the reference viewer, assigns a layer to the
// panel and prints what the panel shows.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vx::cli {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitPanelError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitSource = 3;
inline constexpr int kExitOutput = 4;  // stdout or the call log file cannot be written

// Runs the program with `args` (without the program name). `errIsTerminal` turns on the
// progress line while a dataset loads.
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool errIsTerminal = false);

}  // namespace vx::cli
