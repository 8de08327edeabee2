#include "app/cli/cli.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "app/cli/eval_lines.h"
#include "app/cli/output.h"
#include "app/cli/perform_names.h"
#include "app/cli/script_runner.h"
#include "app/cli/session.h"
#include "platform/error.h"
#include "viewer/host/fault_injector.h"
#include "viewer/tree/tree_text.h"

namespace vx::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: vxsearch [--layer NAME|ID] [--annotate FIELD] [--fields] [--query TEXT]\n"
    "                [--select all|clear|invert]\n"
    "                [--perform show|hide|copy|group|export|edit|annotations|delete]\n"
    "                [--answer yes|no] [--output PATH] [--selected] [--print-tree]\n"
    "                [--script FILE|-] [--fail OPERATION[:N]]... [--log-calls FILE]\n"
    "                [--print-state] SOURCE\n"
    "       vxsearch --eval            (evaluates expressions from stdin, one per line)\n"
    "SOURCE is a scene file (.json with \"layers\") or any vector dataset GDAL opens.\n";

// A fault armed from the command line: every call of `operation`, or only its `call`th.
struct Fault {
  std::string operation;
  std::optional<std::uint64_t> call;
};

struct Options {
  std::string layer;
  std::optional<std::string> annotate;
  std::optional<std::string> query;
  std::optional<std::string> select;
  std::optional<std::string> perform;
  std::optional<std::string> output;
  std::optional<std::string> script;
  std::optional<std::string> logCalls;
  std::vector<Fault> faults;
  bool answerYes = false;
  bool selected = false;
  bool printTree = false;
  std::string source;
  bool fields = false;
  bool eval = false;
  bool printState = false;
  bool viewerOptions = false;  // any option that needs a SOURCE
};

// The host operations, for the message about an unknown one.
std::string OperationList() {
  std::string list;
  for (const std::string_view op : viewer::kHostOperations)
    list.append(list.empty() ? "" : ", ").append(op);
  return list;
}

// Reads the value of --fail: OPERATION or OPERATION:N with N >= 1; nullopt (after printing
// why) when it is malformed.
std::optional<Fault> ParseFault(const std::string& value, std::ostream& err) {
  Fault fault{value, std::nullopt};
  if (const auto colon = value.rfind(':'); colon != std::string::npos) {
    fault.operation = value.substr(0, colon);
    const std::string_view n = std::string_view(value).substr(colon + 1);
    std::uint64_t call = 0;
    const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), call);
    if (ec != std::errc() || end != n.data() + n.size() || n.empty() || call == 0) {
      err << "vxsearch: --fail " << value << ": N must be a whole number from 1 to "
          << std::numeric_limits<std::uint64_t>::max() << '\n'
          << kUsage;
      return std::nullopt;
    }
    fault.call = call;
  }
  if (!viewer::IsHostOperation(fault.operation)) {
    err << "vxsearch: --fail " << value << ": \"" << fault.operation
        << "\" is not a host operation (one of " << OperationList() << ")\n"
        << kUsage;
    return std::nullopt;
  }
  return fault;
}

// Parses `args`; nullopt (after printing why) for bad usage.
std::optional<Options> Parse(const std::vector<std::string>& args, std::ostream& err) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        err << "vxsearch: " << a << " needs a value\n" << kUsage;
        return std::nullopt;
      }
      return args[++i];
    };
    const bool viewerOption = a != "--eval" && a != "--help" && a != "-h" && a.starts_with("--");
    if (viewerOption) o.viewerOptions = true;
    if (a == "--layer") {
      auto v = value();
      if (!v) return std::nullopt;
      o.layer = *v;
    } else if (a == "--annotate") {
      if (!(o.annotate = value())) return std::nullopt;
    } else if (a == "--query") {
      if (!(o.query = value())) return std::nullopt;
    } else if (a == "--select") {
      if (!(o.select = value())) return std::nullopt;
      if (!FindSelectClick(*o.select)) {
        err << "vxsearch: --select takes all, clear or invert\n" << kUsage;
        return std::nullopt;
      }
    } else if (a == "--perform") {
      if (!(o.perform = value())) return std::nullopt;
      if (!FindPerformClick(*o.perform)) {
        err << "vxsearch: --perform takes one of " << kPerformNames << '\n' << kUsage;
        return std::nullopt;
      }
    } else if (a == "--answer") {
      const auto v = value();
      if (!v) return std::nullopt;
      if (*v != "yes" && *v != "no") {
        err << "vxsearch: --answer takes yes or no\n" << kUsage;
        return std::nullopt;
      }
      o.answerYes = *v == "yes";
    } else if (a == "--output") {
      if (!(o.output = value())) return std::nullopt;
    } else if (a == "--selected") {
      o.selected = true;
    } else if (a == "--print-tree") {
      o.printTree = true;
    } else if (a == "--script") {
      if (!(o.script = value())) return std::nullopt;
      std::error_code ec;
      if (*o.script != "-" && std::filesystem::is_directory(*o.script, ec)) {
        err << "vxsearch: --script " << *o.script << ": is a directory, not a script\n" << kUsage;
        return std::nullopt;
      }
    } else if (a == "--fail") {
      const auto v = value();
      if (!v) return std::nullopt;
      const auto fault = ParseFault(*v, err);
      if (!fault) return std::nullopt;
      o.faults.push_back(*fault);
    } else if (a == "--log-calls") {
      if (!(o.logCalls = value())) return std::nullopt;
    } else if (a == "--print-state") {
      o.printState = true;
    } else if (a == "--fields") {
      o.fields = true;
    } else if (a == "--eval") {
      o.eval = true;
    } else if (a == "--help" || a == "-h") {
      err << kUsage;
      return std::nullopt;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      err << "vxsearch: unknown option " << a << '\n' << kUsage;
      return std::nullopt;
    } else if (o.source.empty()) {
      o.source = a;
    } else {
      err << "vxsearch: unexpected argument " << a << " (more than one SOURCE)\n" << kUsage;
      return std::nullopt;
    }
  }
  if (o.eval && (!o.source.empty() || o.viewerOptions)) {
    err << "vxsearch: --eval takes no SOURCE and no other option\n" << kUsage;
    return std::nullopt;
  }
  if (!o.eval && o.source.empty()) {
    err << "vxsearch: no SOURCE given\n" << kUsage;
    return std::nullopt;
  }
  return o;
}

// Writes the host's call log to `path`, one call per line; false (after printing why) when the
// file cannot be written.
bool WriteCallLog(const std::string& path, const viewer::FaultInjector& faults, std::ostream& err) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : faults.CallLog()) {
    WriteEscaped(file, line);
    file << '\n';
  }
  file.flush();
  if (file) return true;
  err << "vxsearch: --log-calls " << path << ": cannot write the file\n";
  return false;
}

// Flushes `out`; false (after printing why) when what was written did not all reach it.
bool Flushed(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return true;
  err << "vxsearch: cannot write the output\n";
  return false;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool errIsTerminal) {
  const std::optional<Options> o = Parse(args, err);
  if (!o) return kExitUsage;
  if (o->eval) {
    EvalLines(in, out);
    return Flushed(out, err) ? kExitOk : kExitOutput;
  }
  std::optional<Session> session;
  int status = kExitOk;
  // Faults and the call log are set up before the panel is created, so that its creation can
  // fail and shows in the log.
  const auto prepare = [&o](viewer::ViewerHost& host) {
    for (const Fault& f : o->faults) {
      if (f.call)
        host.Faults().FailOnCall(f.operation, *f.call);
      else
        host.Faults().FailAlways(f.operation);
    }
    if (o->logCalls) host.Faults().EnableCallLog(true);
  };
  try {
    session.emplace(err, prepare);
    // Questions are answered No unless --answer yes; the save dialog returns --output, or is
    // cancelled without it.
    session->Ui().defaultAnswer = o->answerYes ? kAnswerYes : kAnswerNo;
    if (o->output) session->Ui().defaultSavePath = *o->output;
    // A layer given by name also chooses which layer of a dataset is loaded.
    const bool byName =
        !o->layer.empty() && o->layer.find_first_not_of("0123456789") != std::string::npos;
    session->Load(o->source, {byName ? o->layer : std::string(), o->annotate, errIsTerminal});
    const ItemId layer = session->FindLayer(o->layer);
    session->Panel().SetLayerID(std::to_string(layer));
    if (o->query) {
      session->Panel().Query.SetText(*o->query);
      session->Panel().NewSearch_Click();
    }
    if (o->select) (session->Panel().**FindSelectClick(*o->select))();
    if (o->perform) {
      // An action reports its failures in a message box (OK only); the run then fails too.
      // As from the menu: only an entry the user could choose.
      if (const auto refused = RefusedPerformEntry(session->Panel(), *o->perform)) {
        err << "vxsearch: " << *refused << '\n';
        return kExitUsage;
      }
      const std::size_t before = session->FailureBoxes();
      (session->Panel().**FindPerformClick(*o->perform))();
      if (session->FailureBoxes() > before) status = kExitPanelError;
    }
    if (o->script) {
      std::ifstream file;
      std::istream* script = &in;
      if (*o->script != "-") {
        file.open(*o->script);
        if (!file) {
          err << "vxsearch: cannot read script " << *o->script << '\n';
          return kExitSource;
        }
        script = &file;
      }
      if (!RunScript(*session, *script, out, err)) status = kExitPanelError;
      if (script->bad()) {
        err << "vxsearch: cannot read script " << *o->script << '\n';
        return kExitSource;
      }
    }
  } catch (const SourceError& e) {
    err << "vxsearch: " << e.what() << '\n';
    return kExitSource;
  } catch (const ScriptUsageError& e) {
    err << "vxsearch: " << e.what() << '\n';
    return kExitUsage;
  } catch (const RuntimeError& e) {
    WriteError(err, e);
    status = kExitPanelError;
  }
  if (!session) return status;
  VXSearch& p = session->Panel();
  if (o->fields)
    WriteFields(out, p.SearchAttribute);
  else
    WriteTable(out, p.ListView1, o->selected);
  if (o->printTree) out << viewer::TreeText(session->Host().Tree());
  if (o->printState) WriteState(out, *session);
  err << "count: " << p.FoundObjects.Caption() << '\n';
  const bool logged = !o->logCalls || WriteCallLog(*o->logCalls, session->Host().Faults(), err);
  const bool written = Flushed(out, err);
  return logged && written ? status : kExitOutput;
}

}  // namespace vx::cli
