// Operands of the truth program read without building the evaluator's values: plain numbers,
// views of text, Null, or Other where only the generic evaluator knows what they give; and
// the comparisons and three-valued And / Or / Not on them, exact to the generic operators.
// The per-row functions are defined here so that they inline into the loops that run them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/script/nodes.h"
#include "platform/text.h"
#include "platform/variant.h"

namespace vx::script {

// The outcome of a fast evaluation: a Boolean, Null, or some other value given separately.
enum class Truth : std::uint8_t { False, True, Null, Other };

// An operand as the truth program reads it.
struct Scalar {
  enum class Kind : std::uint8_t { Number, Text, Null, Other };
  Kind kind = Kind::Other;
  double number = 0;      // for Number: the value ToNumber gives
  std::string_view text;  // for Text

  // A number.
  static Scalar Of(double d) { return {Kind::Number, d, {}}; }
  // A number the evaluator holds without raising (it raises 5 or 6 for the others).
  static Scalar Finite(double d) { return std::isfinite(d) ? Of(d) : Scalar{}; }
  // Text.
  static Scalar Text(std::string_view s) { return {Kind::Text, 0, s}; }
  // Null.
  static Scalar Null() { return {Kind::Null, 0, {}}; }
};

// instr(hay, needle), two arguments: Null if either is Null, Other unless both are text of
// well-formed UTF-8.
Scalar Instr(const Scalar& hay, const Scalar& needle);

// A constant of a tree whose string pool is `pool`, as the evaluator reads it.
inline Scalar ScalarOf(const Constant& c, std::string_view pool) {
  switch (c.type) {
    case VarType::Null:
      return Scalar::Null();
    case VarType::Boolean:
      return Scalar::Of(c.number != 0 ? -1 : 0);
    case VarType::Integer:
      return Scalar::Of(std::int16_t(c.number));
    case VarType::Long:
      return Scalar::Of(std::int32_t(c.number));
    case VarType::Single:
      return Scalar::Finite(float(c.number));
    case VarType::Double:
      return Scalar::Finite(c.number);
    case VarType::String:
      return Scalar::Text(pool.substr(c.offset, c.length));
    default:
      return {};
  }
}

// A bound slot value, as the evaluator reads it (Other for values it rejects or that compare
// by rules of their own: Empty, objects, arrays, NaN and infinities).
inline Scalar ScalarOf(const Variant& v) {
  switch (v.type()) {
    case VarType::Null:
      return Scalar::Null();
    case VarType::Boolean:
      return Scalar::Of(v.AsBoolean() ? -1 : 0);
    case VarType::Integer:
      return Scalar::Of(v.AsInteger());
    case VarType::Long:
      return Scalar::Of(v.AsLong());
    case VarType::Single:
      return Scalar::Finite(v.AsSingle());
    case VarType::Double:
      return Scalar::Finite(v.AsDouble());
    case VarType::String:
      return Scalar::Text(v.AsString());
    default:
      return {};
  }
}

// The outcome of comparison `op` (= <> < > <= >=) for operands ordered -1, 0 or 1.
inline Truth ByOrder(BinaryOp op, int order) {
  constexpr Truth T = Truth::True, F = Truth::False;
  constexpr Truth kByOrder[6][3] = {
      {F, T, F},  // =
      {T, F, T},  // <>
      {T, F, F},  // <
      {F, F, T},  // >
      {T, T, F},  // <=
      {F, T, T},  // >=
  };
  static_assert(int(BinaryOp::GreaterEqual) - int(BinaryOp::Equal) == 5 &&
                int(BinaryOp::Less) - int(BinaryOp::Equal) == 2);
  return kByOrder[int(op) - int(BinaryOp::Equal)][order + 1];
}

// Comparison `op` of two operands: Other where a number meets text (the literal rules decide)
// or an operand is Other.
inline Truth Compare(BinaryOp op, const Scalar& a, const Scalar& b) {
  using K = Scalar::Kind;
  if (a.kind == K::Number && b.kind == K::Number)
    return ByOrder(op, (a.number > b.number) - (a.number < b.number));
  if (a.kind == K::Other || b.kind == K::Other) return Truth::Other;
  if (a.kind == K::Null || b.kind == K::Null) return Truth::Null;
  if (a.kind == K::Text && b.kind == K::Text) {
    const int c = CompareUtf16(a.text, b.text);
    return ByOrder(op, (c > 0) - (c < 0));
  }
  return Truth::Other;
}

// And / Or of two truths other than Other, three-valued as the logical operators give it.
inline Truth Combine(BinaryOp op, Truth a, Truth b) {
  constexpr Truth T = Truth::True, F = Truth::False, N = Truth::Null;
  constexpr Truth kAnd[3][3] = {{F, F, F}, {F, T, N}, {F, N, N}};  // by False, True, Null
  constexpr Truth kOr[3][3] = {{F, T, N}, {T, T, T}, {N, T, N}};
  return op == BinaryOp::And ? kAnd[int(a)][int(b)] : kOr[int(a)][int(b)];
}

// Not of a truth other than Other.
inline Truth Negation(Truth t) {
  return t == Truth::Null ? Truth::Null : (t == Truth::True ? Truth::False : Truth::True);
}

}  // namespace vx::script
