#include "app/cli/cli.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/cli/eval_lines.h"
#include "app/cli/output.h"
#include "app/cli/panel_commands.h"
#include "app/cli/script_runner.h"
#include "app/cli/session.h"
#include "app/options/command_line.h"
#include "app/options/common_options.h"
#include "control/event_handlers.h"
#include "platform/error.h"
#include "viewer/host/fault_injector.h"
#include "viewer/tree/tree_text.h"

namespace vx::cli {

namespace {

constexpr options::Program kProgram = options::Program::kSearch;
using options::OptionId;

// A fault armed from the command line: every call of `operation`, or only its `call`th.
struct Fault {
  std::string operation;
  std::optional<std::uint64_t> call;
};

// What the command line asks for.
struct Options : options::CommonOptions {
  std::optional<std::string> logCalls = {};  // --log-calls: where the call log goes
  std::vector<Fault> faults = {};            // --fail: the faults armed
  bool selected = false;                     // --selected: only the selected rows printed
  bool printTree = false;                    // --print-tree
  bool fields = false;                       // --fields: the field list instead of the table
  bool eval = false;                         // --eval: expressions from stdin
  bool printState = false;                   // --print-state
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
      options::ReportBadUsage(kProgram,
                              "--fail " + value + ": N must be a whole number from 1 to " +
                                  std::to_string(std::numeric_limits<std::uint64_t>::max()),
                              err);
      return std::nullopt;
    }
    fault.call = call;
  }
  if (!viewer::IsHostOperation(fault.operation)) {
    options::ReportBadUsage(kProgram,
                            "--fail " + value + ": \"" + fault.operation +
                                "\" is not a host operation (one of " + OperationList() + ")",
                            err);
    return std::nullopt;
  }
  return fault;
}

// Reads `args`: the options to run with, or the status to end with at once, after printing
// the usage, the version or why the usage is bad.
std::variant<Options, int> Parse(const std::vector<std::string>& args, std::ostream& out,
                                 std::ostream& err) {
  const options::Reading reading = options::ReadCommandLine(kProgram, args);
  if (const std::optional<int> status = options::Answer(kProgram, reading, out, err))
    return *status;
  const options::CommandLine& line = reading.line;
  Options o{options::CommonOptionsOf(line)};
  o.selected = line.Has(OptionId::kSelected);
  o.printTree = line.Has(OptionId::kPrintTree);
  for (const std::string& value : line.Values(OptionId::kFail)) {
    const std::optional<Fault> fault = ParseFault(value, err);
    if (!fault) return kExitUsage;
    o.faults.push_back(*fault);
  }
  o.logCalls = line.Value(OptionId::kLogCalls);
  o.printState = line.Has(OptionId::kPrintState);
  o.fields = line.Has(OptionId::kFields);
  o.eval = line.Has(OptionId::kEval);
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
  const std::variant<Options, int> parsed = Parse(args, out, err);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options* o = &std::get<Options>(parsed);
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
    session->Ui().defaultAnswer = o->answerYes.value_or(false) ? kAnswerYes : kAnswerNo;
    if (o->output) session->Ui().defaultSavePath = *o->output;
    session->Load(o->operand, {o->LayerName(), o->annotate, errIsTerminal});
    const ItemId layer = session->FindLayer(o->layer);
    session->Panel().SetLayerID(std::to_string(layer));
    if (o->query) {
      session->Panel().Query.SetText(*o->query);
      session->Panel().NewSearch_Click();
    }
    if (o->select) ClickHandlerNamed(o->select->button)(session->Panel());
    if (o->perform) {
      // An action reports its failures in a message box (OK only); the run then fails too.
      // As from the menu: only an entry the user could choose.
      if (const auto refused = RefusedPerformEntry(session->Panel(), o->perform->name)) {
        err << "vxsearch: " << *refused << '\n';
        return kExitUsage;
      }
      const std::size_t before = FailureBoxes(session->Ui());
      session->Panel().PerformMenuEntry_Click(o->perform->code);
      if (FailureBoxes(session->Ui()) > before) status = kExitPanelError;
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
