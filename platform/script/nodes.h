// The parsed form of an expression: a flat array of nodes, one struct per construct, children
// referred to by index, plus the pool that holds the text of string literals.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/variant.h"

namespace vx::script {

struct Builtin;

using NodeId = std::uint32_t;

// The most arguments a call node holds; no built-in function takes more.
inline constexpr std::size_t kMaxCallArgs = 6;

enum class UnaryOp : std::uint8_t { Negate, Plus, Not };

// What a caller binds to a slot, where it knows: any value, a finite number (Integer, Long or
// Double), or text (a String).
enum class SlotKind : std::uint8_t { Any, Number, Text };

enum class BinaryOp : std::uint8_t {
  Power,
  Multiply,
  Divide,
  IntDivide,
  Mod,
  Add,
  Subtract,
  Concat,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Is,
  And,
  Or,
  Xor,
  Eqv,
  Imp,
};

// A constant value. Numbers and Booleans (-1/0) are held in `number`; a String's text is the
// slice [offset, offset + length) of the tree's pool. Object is Nothing.
struct Constant {
  VarType type = VarType::Empty;
  double number = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  // Written as a literal (a sign before a numeric literal included), rather than computed
  // from constants: the comparison rules tell the two apart.
  bool literal = true;
};

// A constant: written in the text, or computed once from constant operands.
struct LiteralNode {
  Constant value;
};
// A value bound at evaluation; it behaves as a literal of that value.
struct SlotNode {
  std::uint32_t slot;
};
// A name that is neither a slot, a constant nor a function: error 500 when evaluated.
struct UndefinedNode {};
struct UnaryNode {
  UnaryOp op;
  NodeId operand;
};
struct BinaryNode {
  BinaryOp op;
  NodeId left;
  NodeId right;
};
// A call of a built-in function; arguments beyond kMaxCallArgs are counted, not kept.
struct CallNode {
  const Builtin* function;
  std::uint32_t argc;
  std::array<NodeId, kMaxCallArgs> args;
};

struct Node {
  std::variant<LiteralNode, SlotNode, UndefinedNode, UnaryNode, BinaryNode, CallNode> data;
  std::uint32_t position;  // byte offset in the text where the construct starts
};

// A whole parsed expression.
struct Tree {
  std::vector<Node> nodes;
  std::string pool;  // text of the string literals
  NodeId root = 0;
};

}  // namespace vx::script
