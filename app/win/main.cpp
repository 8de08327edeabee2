// vxhost: the search panel hosted in place beside the viewer's map on Windows (see
// host_program.h).
//   vxhost [--layer NAME|ID] [--query TEXT] [--select all|clear|invert] [--perform NAME]
//          [--answer yes|no] [--output PATH] [--script FILE|-] [--screenshot FILE]
//          [--interface-log FILE] SCENE
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/win/host_program.h"
#include "platform/win/text.h"

namespace {

using vx::host::kUsage;
using vx::host::Options;

// Parses the arguments; nullopt (after printing why) for bad usage.
std::optional<Options> Parse(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        std::cerr << "vxhost: " << a << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      return args[++i];
    };
    std::optional<std::string>* slot = nullptr;
    if (a == "--layer") {
      const auto v = value();
      if (!v) return std::nullopt;
      o.layer = *v;
      continue;
    }
    if (a == "--answer") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (*v != "yes" && *v != "no") {
        std::cerr << "vxhost: --answer takes yes or no\n" << kUsage;
        return std::nullopt;
      }
      o.answerYes = *v == "yes";
      continue;
    }
    if (a == "--query") slot = &o.query;
    if (a == "--select") slot = &o.select;
    if (a == "--perform") slot = &o.perform;
    if (a == "--output") slot = &o.output;
    if (a == "--script") slot = &o.script;
    if (a == "--screenshot") slot = &o.screenshot;
    if (a == "--interface-log") slot = &o.interfaceLog;
    if (slot) {
      if (!(*slot = value())) return std::nullopt;
      continue;
    }
    if (a == "--help" || a == "-h") {
      std::cerr << kUsage;
      return std::nullopt;
    }
    if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::cerr << "vxhost: unknown option " << a << '\n' << kUsage;
      return std::nullopt;
    }
    if (!o.scene.empty()) {
      std::cerr << "vxhost: unexpected argument " << a << " (more than one SCENE)\n" << kUsage;
      return std::nullopt;
    }
    o.scene = a;
  }
  if (o.select && *o.select != "all" && *o.select != "clear" && *o.select != "invert") {
    std::cerr << "vxhost: --select takes all, clear or invert\n" << kUsage;
    return std::nullopt;
  }
  if (o.perform && !vx::host::PerformCaption(*o.perform)) {
    std::cerr << "vxhost: --perform takes show|hide|copy|group|export|edit|annotations|delete\n"
              << kUsage;
    return std::nullopt;
  }
  std::error_code ec;
  if (o.script && *o.script != "-" &&
      std::filesystem::is_directory(vx::WideFromUtf8(*o.script), ec)) {
    std::cerr << "vxhost: --script " << *o.script << ": is a directory, not a script\n" << kUsage;
    return std::nullopt;
  }
  if (o.scene.empty()) {
    std::cerr << "vxhost: no SCENE given\n" << kUsage;
    return std::nullopt;
  }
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
  const std::optional<Options> options = Parse(args);
  if (!options) return vx::host::kExitUsage;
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
