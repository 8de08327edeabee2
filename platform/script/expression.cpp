#include "platform/script/expression.h"

#include "platform/script/errors.h"
#include "platform/script/evaluator.h"
#include "platform/script/lexer.h"
#include "platform/script/parser.h"

namespace vx::script {

Expression Expression::Parse(std::string_view text, const ParseOptions& options) {
  return Expression(ParseTree(text, options.slotNames, /*fold=*/true), options.slotKinds);
}

Variant Expression::Evaluate(std::span<const Variant> slots) const {
  switch (RunProgram(slots)) {
    case Truth::False:
      return Variant(false);
    case Truth::True:
      return Variant(true);
    case Truth::Null:
      return Variant::Null();
    case Truth::Other:
      break;
  }
  return EvaluateTree(tree_, slots).ToVariant();
}

bool Expression::IsTrue(std::span<const Variant> slots) const {
  switch (RunProgram(slots)) {
    case Truth::False:
    case Truth::Null:
      return false;
    case Truth::True:
      return true;
    case Truth::Other:
      break;
  }
  return ComparesEqualToTrue(EvaluateTree(tree_, slots));
}

bool ReadNumberLiteral(std::string_view text, bool negate, Variant& out) {
  const auto scan = ScanNumber(text, 0);
  if (!scan || !scan->valid || scan->end != text.size()) return false;
  const double v = negate ? -scan->number.value : scan->number.value;
  switch (scan->number.type) {
    case VarType::Integer:
      out = Variant(static_cast<std::int16_t>(v));
      break;
    case VarType::Long:
      out = Variant(static_cast<std::int32_t>(v));
      break;
    default:
      out = Variant(v);
  }
  return true;
}

}  // namespace vx::script
