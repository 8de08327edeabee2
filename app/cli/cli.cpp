#include "app/cli/cli.h"

#include <fstream>
#include <optional>

#include "app/cli/eval_lines.h"
#include "app/cli/output.h"
#include "app/cli/perform_names.h"
#include "app/cli/script_runner.h"
#include "app/cli/session.h"
#include "platform/error.h"

namespace vx::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: vxsearch [--layer NAME|ID] [--annotate FIELD] [--fields] [--query TEXT]\n"
    "                [--select all|clear|invert]\n"
    "                [--perform show|hide|copy|group|export|edit|annotations|delete]\n"
    "                [--answer yes|no] [--output PATH] [--selected] [--print-tree]\n"
    "                [--script FILE|-] SOURCE\n"
    "       vxsearch --eval            (evaluates expressions from stdin, one per line)\n"
    "SOURCE is a scene file (.json with \"layers\") or any vector dataset GDAL opens.\n";

struct Options {
  std::string layer;
  std::optional<std::string> annotate;
  std::optional<std::string> query;
  std::optional<std::string> select;
  std::optional<std::string> perform;
  std::optional<std::string> output;
  std::optional<std::string> script;
  bool answerYes = false;
  bool selected = false;
  bool printTree = false;
  std::string source;
  bool fields = false;
  bool eval = false;
};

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
      err << "vxsearch: more than one SOURCE\n" << kUsage;
      return std::nullopt;
    }
  }
  if (!o.eval && o.source.empty()) {
    err << "vxsearch: no SOURCE given\n" << kUsage;
    return std::nullopt;
  }
  return o;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err, bool errIsTerminal) {
  const std::optional<Options> o = Parse(args, err);
  if (!o) return kExitUsage;
  if (o->eval) {
    EvalLines(in, out);
    return kExitOk;
  }
  std::optional<Session> session;
  int status = kExitOk;
  try {
    session.emplace(err);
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
      const auto errorBoxes = [&] {
        std::size_t n = 0;
        for (const HeadlessUi::Message& m : session->Ui().messages)
          if ((m.buttons & 0xF) == kMsgOkOnly) ++n;
        return n;
      };
      const std::size_t before = errorBoxes();
      (session->Panel().**FindPerformClick(*o->perform))();
      if (errorBoxes() > before) status = kExitPanelError;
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
  if (o->printTree) WriteTree(out, session->Host().Tree());
  err << "count: " << p.FoundObjects.Caption() << '\n';
  return status;
}

}  // namespace vx::cli
