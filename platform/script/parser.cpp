#include "platform/script/parser.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/script/builtins.h"
#include "platform/script/constants.h"
#include "platform/script/errors.h"
#include "platform/script/evaluator.h"
#include "platform/script/lexer.h"
#include "platform/text.h"

namespace vx::script {

namespace {

// Binding powers, loosest first. Unary minus binds tighter than ^, so -3^2 is 9; Not sits
// below the comparisons, so Not a = b is Not (a = b).
enum Power : int {
  kNone = 0,
  kImp,
  kEqv,
  kXor,
  kOr,
  kAnd,
  kNot,
  kCompare,
  kConcat,
  kAdd,
  kMod,
  kIntDivide,
  kMultiply,
  kPower,
  kUnary,
};

struct InfixRule {
  int power = kNone;
  BinaryOp op = BinaryOp::Add;
};

// The infix rule of every token kind: one row per operator.
constexpr auto kInfix = [] {
  std::array<InfixRule, 64> t{};
  auto row = [&](TokenKind k, int power, BinaryOp op) { t[std::size_t(k)] = {power, op}; };
  row(TokenKind::Caret, kPower, BinaryOp::Power);
  row(TokenKind::Star, kMultiply, BinaryOp::Multiply);
  row(TokenKind::Slash, kMultiply, BinaryOp::Divide);
  row(TokenKind::Backslash, kIntDivide, BinaryOp::IntDivide);
  row(TokenKind::Mod, kMod, BinaryOp::Mod);
  row(TokenKind::Plus, kAdd, BinaryOp::Add);
  row(TokenKind::Minus, kAdd, BinaryOp::Subtract);
  row(TokenKind::Ampersand, kConcat, BinaryOp::Concat);
  row(TokenKind::Equal, kCompare, BinaryOp::Equal);
  row(TokenKind::NotEqual, kCompare, BinaryOp::NotEqual);
  row(TokenKind::Less, kCompare, BinaryOp::Less);
  row(TokenKind::Greater, kCompare, BinaryOp::Greater);
  row(TokenKind::LessEqual, kCompare, BinaryOp::LessEqual);
  row(TokenKind::GreaterEqual, kCompare, BinaryOp::GreaterEqual);
  row(TokenKind::Is, kCompare, BinaryOp::Is);
  row(TokenKind::And, kAnd, BinaryOp::And);
  row(TokenKind::Or, kOr, BinaryOp::Or);
  row(TokenKind::Xor, kXor, BinaryOp::Xor);
  row(TokenKind::Eqv, kEqv, BinaryOp::Eqv);
  row(TokenKind::Imp, kImp, BinaryOp::Imp);
  return t;
}();

class Parser {
 public:
  Parser(std::string_view text, std::span<const std::string> slotNames, bool fold)
      : lexer_(text), slotNames_(slotNames), fold_(fold) {
    tree_.nodes.reserve(text.size() / 3 + 4);
    depths_.reserve(text.size() / 3 + 4);
    tree_.pool.reserve(text.size());
  }

  // whole := expression { line-break } end
  Tree Parse() {
    Advance();
    tree_.root = ParseExpression(kImp);
    while (token_.kind == TokenKind::EndOfLine)
      Advance();
    if (token_.kind != TokenKind::End) RaiseCompile(code::kExpectedEndOfStatement, token_.position);
    return std::move(tree_);
  }

 private:
  // Counts one level of recursion; deeper than kMaxDepth raises 28.
  struct DepthGuard {
    explicit DepthGuard(Parser& p) : parser(p) {
      if (++parser.recursion_ > kMaxDepth) RaiseRuntime(err::kStackOverflow, p.token_.position);
    }
    ~DepthGuard() { --parser.recursion_; }
    Parser& parser;
  };

  void Advance() { token_ = lexer_.Next(); }

  NodeId Add(Node node, std::size_t depth) {
    if (depth > kMaxDepth) RaiseRuntime(err::kStackOverflow, node.position);
    tree_.nodes.push_back(std::move(node));
    depths_.push_back(static_cast<std::uint16_t>(depth));
    return static_cast<NodeId>(tree_.nodes.size() - 1);
  }
  std::size_t DepthOf(NodeId id) const { return depths_[id]; }

  bool IsLiteral(NodeId id) const {
    return std::holds_alternative<LiteralNode>(tree_.nodes[id].data);
  }

  // Folds a node whose operands are all literals into the literal of its value, computed once
  // here instead of at every evaluation. A node whose evaluation raises an error stays, so
  // that the error is raised when the expression is evaluated.
  NodeId Fold(NodeId id) {
    const Node& node = tree_.nodes[id];
    bool constant = false;
    if (const auto* u = std::get_if<UnaryNode>(&node.data)) {
      constant = IsLiteral(u->operand);
    } else if (const auto* b = std::get_if<BinaryNode>(&node.data)) {
      constant = IsLiteral(b->left) && IsLiteral(b->right);
    } else if (const auto* c = std::get_if<CallNode>(&node.data)) {
      constant = c->argc <= kMaxCallArgs;
      for (std::uint32_t i = 0; constant && i < c->argc; ++i)
        constant = IsLiteral(c->args[i]);
    }
    if (!constant || !fold_) return id;
    if (auto folded = FoldConstant(tree_, id)) {
      tree_.nodes[id].data = LiteralNode{*folded};
      depths_[id] = 1;
    }
    return id;
  }

  NodeId AddLiteral(Constant c, std::size_t position) {
    return Add(Node{LiteralNode{c}, std::uint32_t(position)}, 1);
  }

  // expression(p) := prefix { infix-operator expression(power of the operator + 1) }
  NodeId ParseExpression(int minPower) {
    DepthGuard guard(*this);
    NodeId left = ParsePrefix(minPower);
    for (;;) {
      const InfixRule rule = kInfix[std::size_t(token_.kind)];
      if (rule.power == kNone || rule.power < minPower) return left;
      const std::size_t position = token_.position;
      Advance();
      const NodeId right = ParseExpression(rule.power + 1);
      const std::size_t depth = 1 + std::max(DepthOf(left), DepthOf(right));
      left = Fold(Add(Node{BinaryNode{rule.op, left, right}, std::uint32_t(position)}, depth));
    }
  }

  // prefix := "not" expression(Not) | ("-" | "+") prefix | primary
  NodeId ParsePrefix(int minPower) {
    DepthGuard guard(*this);
    const std::size_t position = token_.position;
    if (token_.kind == TokenKind::Not) {
      // Not binds looser than the comparisons; it cannot stand as an operand of a tighter
      // operator ("1 + Not 0").
      if (minPower > kNot) RaiseCompile(err::kSyntaxError, position);
      Advance();
      const NodeId operand = ParseExpression(kNot);
      return Fold(Add(Node{UnaryNode{UnaryOp::Not, operand}, std::uint32_t(position)},
                      1 + DepthOf(operand)));
    }
    if (token_.kind == TokenKind::Minus || token_.kind == TokenKind::Plus) {
      const bool minus = token_.kind == TokenKind::Minus;
      Advance();
      const NodeId operand = ParsePrefix(kUnary);
      return Fold(Add(Node{UnaryNode{minus ? UnaryOp::Negate : UnaryOp::Plus, operand},
                           std::uint32_t(position)},
                      1 + DepthOf(operand)));
    }
    return ParsePrimary();
  }

  // primary := number | string | keyword-literal | name [ arguments ] | "(" expression ")"
  NodeId ParsePrimary() {
    const Token t = token_;
    Constant c;
    switch (t.kind) {
      case TokenKind::Number:
        c.type = t.number.type;
        c.number = t.number.value;
        Advance();
        return AddLiteral(c, t.position);
      case TokenKind::String:
        c.type = VarType::String;
        AddText(c, t);
        Advance();
        return AddLiteral(c, t.position);
      case TokenKind::True:
      case TokenKind::False:
        c.type = VarType::Boolean;
        c.number = t.kind == TokenKind::True ? -1 : 0;
        Advance();
        return AddLiteral(c, t.position);
      case TokenKind::Empty:
        Advance();
        return AddLiteral(c, t.position);
      case TokenKind::Null:
        c.type = VarType::Null;
        Advance();
        return AddLiteral(c, t.position);
      case TokenKind::Nothing:
        c.type = VarType::Object;
        Advance();
        return AddLiteral(c, t.position);
      case TokenKind::Identifier:
        return ParseName();
      case TokenKind::LeftParen: {
        Advance();
        const NodeId inner = ParseExpression(kImp);
        if (token_.kind != TokenKind::RightParen)
          RaiseCompile(code::kExpectedCloseParen, token_.position);
        Advance();
        return inner;
      }
      default:
        RaiseCompile(err::kSyntaxError, t.position);
    }
  }

  // The text of a string literal: a view of the source copy when it has no doubled quotes,
  // else undoubled into the pool.
  void AddText(Constant& c, const Token& t) {
    c.offset = static_cast<std::uint32_t>(tree_.pool.size());
    if (!t.doubledQuotes) {
      tree_.pool.append(t.text);
    } else {
      for (std::size_t i = 0; i < t.text.size(); ++i) {
        tree_.pool.push_back(t.text[i]);
        if (t.text[i] == '"') ++i;  // skip the second quote of a pair
      }
    }
    c.length = static_cast<std::uint32_t>(tree_.pool.size() - c.offset);
  }

  // name := slot | constant | function [ "(" [ expression { "," expression } ] ")" ]
  NodeId ParseName() {
    const Token t = token_;
    Advance();
    for (std::size_t i = 0; i < slotNames_.size(); ++i) {
      if (EqualsIgnoringAsciiCase(t.text, slotNames_[i]))
        return Add(Node{SlotNode{std::uint32_t(i)}, std::uint32_t(t.position)}, 1);
    }
    if (const NamedConstant* k = FindConstant(t.text)) {
      Constant c;
      c.type = k->type;
      c.number = k->number;
      if (k->type == VarType::String) {
        c.offset = static_cast<std::uint32_t>(tree_.pool.size());
        tree_.pool.append(k->text);
        c.length = static_cast<std::uint32_t>(k->text.size());
      }
      return AddLiteral(c, t.position);
    }
    const Builtin* function = FindBuiltin(t.text);
    CallNode call{function, 0, {}};
    std::size_t depth = 0;
    if (token_.kind == TokenKind::LeftParen) {
      Advance();
      if (token_.kind != TokenKind::RightParen) {
        for (;;) {
          const NodeId arg = ParseExpression(kImp);
          if (call.argc < kMaxCallArgs) call.args[call.argc] = arg;
          ++call.argc;
          depth = std::max(depth, DepthOf(arg));
          if (token_.kind != TokenKind::Comma) break;
          Advance();
        }
      }
      if (token_.kind != TokenKind::RightParen)
        RaiseCompile(code::kExpectedCloseParen, token_.position);
      Advance();
    }
    // A name that is neither a slot, a constant nor a function is an error here, although
    // VBScript would read an undeclared variable as Empty: Empty would make "Not [name]" or
    // "[name] = Empty" select every row, where the error sends the user to the syntax message.
    if (!function) return Add(Node{UndefinedNode{}, std::uint32_t(t.position)}, 1 + depth);
    return Fold(Add(Node{call, std::uint32_t(t.position)}, 1 + depth));
  }

  Lexer lexer_;
  std::span<const std::string> slotNames_;
  bool fold_;
  Token token_;
  Tree tree_;
  std::vector<std::uint16_t> depths_;
  std::size_t recursion_ = 0;
};

}  // namespace

Tree ParseTree(std::string_view text, std::span<const std::string> slotNames, bool fold) {
  if (text.size() > kMaxTextBytes) RaiseRuntime(err::kOutOfMemory);
  return Parser(text, slotNames, fold).Parse();
}

}  // namespace vx::script
