// vxhost: the search panel hosted in place beside the viewer's map on Windows (see
// host_program.h).
// Its options are those of app/options/option_table.cpp that vxhost offers.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/options/command_line.h"
#include "app/win/host_program.h"
#include "platform/win/text.h"

namespace {

using vx::host::Options;
using vx::options::OptionId;
constexpr vx::options::Program kProgram = vx::options::Program::kHost;

// Reads the arguments: the options to run with, or the status to end with at once, after
// printing the usage, the version or why the usage is bad.
std::variant<Options, int> Parse(const std::vector<std::string>& args) {
  const vx::options::Reading reading = vx::options::ReadCommandLine(kProgram, args);
  if (const std::optional<int> status =
          vx::options::Answer(kProgram, reading, std::cout, std::cerr))
    return *status;
  const vx::options::CommandLine& line = reading.line;
  Options o{vx::options::CommonOptionsOf(line)};
  o.interfaceLog = line.Value(OptionId::kInterfaceLog);
  return o;
}

// Whether the interface log at `path` can be appended to (creating it). The control writes
// it from inside its calls, where a failure cannot be reported, so it is tried first.
bool CanAppendTo(const std::string& path) {
  std::ofstream file(std::filesystem::path(vx::WideFromUtf8(path)),
                     std::ios::binary | std::ios::app);
  return file.good();
}

int Main(const std::vector<std::string>& args) {
  const std::variant<Options, int> parsed = Parse(args);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options* options = &std::get<Options>(parsed);
  if (options->interfaceLog && !CanAppendTo(*options->interfaceLog)) {
    std::cerr << "vxhost: --interface-log " << *options->interfaceLog
              << ": cannot write the file\n";
    return vx::host::kExitOutput;
  }
  try {
    vx::host::HostProgram program(*options, std::cout, std::cerr);
    return program.Run();
  } catch (const vx::host::LayerError& e) {
    std::cerr << "vxhost: " << e.message << '\n';
    return vx::host::kExitSource;
  } catch (const vx::RuntimeError& e) {
    vx::host::WriteError(std::cerr, e);
    return vx::host::kExitPanelError;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The twips of the panel are pixels at the screen's real dots per inch.
  SetProcessDPIAware();
  if (FAILED(OleInitialize(nullptr))) return vx::host::kExitPanelError;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(vx::Utf8FromWide(argv[i]));
  const int status = Main(args);
  std::cout.flush();
  OleUninitialize();
  return status;
}
