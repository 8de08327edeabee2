#include "app/cli/eval_lines.h"

#include <istream>
#include <ostream>
#include <string>

#include "app/cli/output.h"
#include "platform/error.h"
#include "platform/script/script_control.h"

namespace vx::cli {

void EvalLines(std::istream& in, std::ostream& out) {
  script::ScriptControl control;
  control.SetLanguage("vbscript");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      const Variant v = control.Eval(line);
      out << TypeName(v) << '\t';
      if (!v.IsNull() && v.type() != VarType::Object) WriteEscaped(out, ToText(v));
      out << '\n';
    } catch (const RuntimeError& e) {
      out << "error\t" << e.number() << '\t';
      WriteEscaped(out, e.description());
      out << '\n';
    }
  }
}

}  // namespace vx::cli
