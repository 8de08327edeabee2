#include "platform/script/evaluator.h"

#include <array>
#include <memory>
#include <new>

#include "platform/script/builtins.h"
#include "platform/script/errors.h"
#include "platform/script/operators.h"

namespace vx::script {

namespace {

// The subtypes a numeric literal can have.
bool IsNumericLiteral(VarType t) {
  return t == VarType::Integer || t == VarType::Long || t == VarType::Double;
}

// The evaluated arguments of one call, built in place: only as many values as there are
// arguments are constructed.
class Arguments {
 public:
  Arguments() = default;
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments() { std::destroy_n(data(), count_); }
  void Push(Value&& v) { std::construct_at(data() + count_++, std::move(v)); }
  std::span<Value> span() { return {data(), count_}; }

 private:
  Value* data() { return std::launder(reinterpret_cast<Value*>(storage_)); }
  alignas(Value) unsigned char storage_[sizeof(Value) * kMaxCallArgs];
  std::size_t count_ = 0;
};

class Evaluator {
 public:
  Evaluator(const Tree& tree, std::span<const Variant> slots) : tree_(tree), slots_(slots) {}

  Value Eval(NodeId id) const {
    const Node& node = tree_.nodes[id];
    try {
      return EvalNode(node);
    } catch (ScriptError& e) {
      if (e.position() == ScriptError::kNoPosition) e.set_position(node.position);
      throw;
    }
  }

 private:
  Value EvalNode(const Node& node) const {
    switch (node.data.index()) {
      case 0:
        return Literal(std::get<LiteralNode>(node.data).value);
      case 1: {
        const std::uint32_t slot = std::get<SlotNode>(node.data).slot;
        if (slot >= slots_.size()) RaiseRuntime(err::kSubscriptOutOfRange);
        Value v = Value::Of(slots_[slot]);
        v.MarkLiteral();
        return v;
      }
      case 2:
        RaiseRuntime(err::kVariableUndefined);
      case 3: {
        const auto& u = std::get<UnaryNode>(node.data);
        Value operand = Eval(u.operand);
        if (u.op == UnaryOp::Not) return Not(operand);
        // A sign before a numeric literal gives a literal, as the parser folds "-5"; this
        // keeps "-slot" the same as "-" followed by the slot's literal text.
        const bool literal = operand.literal() && IsNumericLiteral(operand.type());
        Value result = u.op == UnaryOp::Negate ? Negate(operand) : std::move(operand);
        if (literal) {
          result.MarkLiteral();
        } else {
          result.ClearLiteral();
        }
        return result;
      }
      case 4: {
        const auto& b = std::get<BinaryNode>(node.data);
        const Value left = Eval(b.left);
        const Value right = Eval(b.right);
        return Apply(b.op, left, right);
      }
      case 5: {
        const auto& c = std::get<CallNode>(node.data);
        Arguments args;
        const std::size_t kept = c.argc < kMaxCallArgs ? c.argc : kMaxCallArgs;
        for (std::size_t i = 0; i < kept; ++i)
          args.Push(Eval(c.args[i]));
        if (c.argc < c.function->minArgs || c.argc > c.function->maxArgs)
          RaiseRuntime(err::kWrongArgumentCount);
        return c.function->call(args.span());
      }
    }
    RaiseRuntime(err::kSyntaxError);
  }

  Value Literal(const Constant& c) const {
    Value v = ConstantValue(c);
    if (c.literal) v.MarkLiteral();
    return v;
  }

  Value ConstantValue(const Constant& c) const {
    switch (c.type) {
      case VarType::Empty:
        return Value();
      case VarType::Null:
        return Value::Null();
      case VarType::Boolean:
        return Value::Boolean(c.number != 0);
      case VarType::Integer:
        return Value::Integer(std::int16_t(c.number));
      case VarType::Long:
        return Value::Long(std::int32_t(c.number));
      case VarType::Single:
        return Value::Single(float(c.number));
      case VarType::String:
        return Value::View(std::string_view(tree_.pool).substr(c.offset, c.length));
      case VarType::Object:
        return Value::Object(nullptr);
      default:
        return Value::Double(c.number);
    }
  }

  const Tree& tree_;
  std::span<const Variant> slots_;
};

}  // namespace

std::optional<Constant> FoldConstant(Tree& tree, NodeId id) {
  // Folded text is kept only while short, so that the pool stays near the text's size.
  constexpr std::size_t kMaxFoldedText = 4096;
  try {
    const Value v = Evaluator(tree, {}).Eval(id);
    Constant c;
    c.type = v.type();
    c.literal = v.literal();
    switch (v.type()) {
      case VarType::Boolean:
        c.number = v.AsBoolean() ? -1 : 0;
        break;
      case VarType::Integer:
        c.number = v.AsInteger();
        break;
      case VarType::Long:
        c.number = v.AsLong();
        break;
      case VarType::Single:
        c.number = v.AsSingle();
        break;
      case VarType::Double:
        c.number = v.AsDouble();
        break;
      case VarType::String: {
        if (v.AsString().size() > kMaxFoldedText) return std::nullopt;
        const std::string text(v.AsString());  // may view the pool itself
        c.offset = static_cast<std::uint32_t>(tree.pool.size());
        c.length = static_cast<std::uint32_t>(text.size());
        tree.pool += text;
        break;
      }
      case VarType::Object:
        if (v.AsObject()) return std::nullopt;
        break;
      default:
        break;
    }
    return c;
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

Value EvaluateTree(const Tree& tree, std::span<const Variant> slots) {
  if (tree.nodes.empty()) RaiseRuntime(err::kSyntaxError);
  return Evaluator(tree, slots).Eval(tree.root);
}

}  // namespace vx::script
