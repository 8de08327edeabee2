#include "platform/script/operators.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/script/errors.h"
#include "platform/text.h"

namespace vx::script {

namespace {

// Numeric ranks for arithmetic: the result takes the wider operand's rank.
enum class Rank { Integer, Long, Single, Double };

struct Number {
  Rank rank;
  double value;
};

// An operand of arithmetic: Empty and Boolean count as Integer, text as Double.
Number ToArithmetic(const Value& v) {
  switch (v.type()) {
    case VarType::Empty:
      return {Rank::Integer, 0};
    case VarType::Boolean:
      return {Rank::Integer, v.AsBoolean() ? -1.0 : 0.0};
    case VarType::Integer:
      return {Rank::Integer, double(v.AsInteger())};
    case VarType::Long:
      return {Rank::Long, double(v.AsLong())};
    case VarType::Single:
      return {Rank::Single, double(v.AsSingle())};
    case VarType::Double:
      return {Rank::Double, v.AsDouble()};
    default:
      return {Rank::Double, ToNumber(v)};
  }
}

Rank Wider(Rank a, Rank b) {
  if ((a == Rank::Long && b == Rank::Single) || (a == Rank::Single && b == Rank::Long))
    return Rank::Double;  // a Single cannot hold every Long
  return a > b ? a : b;
}

// A floating result: a Single when `rank` is Single and it fits, else a Double.
Value FromFloating(double r, Rank rank) {
  if (rank == Rank::Single && std::isfinite(r) &&
      std::fabs(r) <= double(std::numeric_limits<float>::max()))
    return Value::Single(float(r));
  return Value::Double(r);
}

std::string_view TextOrEmpty(const Value& v, std::string& scratch) {
  return v.IsNull() ? std::string_view() : ToText(v, scratch);
}

Value Concatenate(const Value& a, const Value& b) {
  if (a.IsNull() && b.IsNull()) return Value::Null();
  std::string sa, sb;
  const std::string_view ta = TextOrEmpty(a, sa), tb = TextOrEmpty(b, sb);
  if (ta.size() + tb.size() > kMaxStringBytes) RaiseRuntime(err::kOutOfStringSpace);
  std::string out;
  out.reserve(ta.size() + tb.size());
  out.append(ta);
  out.append(tb);
  return Value::Text(std::move(out));
}

Value Arithmetic(BinaryOp op, const Value& a, const Value& b) {
  if (a.IsNull() || b.IsNull()) return Value::Null();
  if (a.type() == VarType::Object) RaiseObjectValue(a);
  if (b.type() == VarType::Object) RaiseObjectValue(b);
  if (op == BinaryOp::Add) {
    // + joins two texts, and Empty + text is the text.
    if (a.IsString() && (b.IsString() || b.IsEmpty())) return Concatenate(a, b);
    if (b.IsString() && a.IsEmpty()) return Concatenate(a, b);
  }
  const Number x = ToArithmetic(a), y = ToArithmetic(b);
  const Rank rank = Wider(x.rank, y.rank);
  switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract:
    case BinaryOp::Multiply: {
      if (rank == Rank::Integer || rank == Rank::Long) {
        const auto l = std::int64_t(x.value), r = std::int64_t(y.value);
        const std::int64_t v = op == BinaryOp::Add        ? l + r
                               : op == BinaryOp::Subtract ? l - r
                                                          : l * r;
        return NarrowestWhole(v, rank == Rank::Integer);
      }
      const double v = op == BinaryOp::Add        ? x.value + y.value
                       : op == BinaryOp::Subtract ? x.value - y.value
                                                  : x.value * y.value;
      return FromFloating(rank == Rank::Single ? double(float(v)) : v, rank);
    }
    case BinaryOp::Divide: {
      if (y.value == 0) RaiseRuntime(x.value == 0 ? err::kOverflow : err::kDivisionByZero);
      const double v = x.value / y.value;
      return FromFloating(rank == Rank::Single ? double(float(v)) : v, rank);
    }
    case BinaryOp::Power: {
      if (x.value == 0 && y.value < 0) RaiseRuntime(err::kInvalidProcedureCall);
      return Value::Double(std::pow(x.value, y.value));
    }
    default:
      break;
  }
  RaiseRuntime(err::kTypeMismatch);
}

// \ and Mod: both operands rounded to Long; Integer when both were Integer-sized.
Value IntegerDivision(BinaryOp op, const Value& a, const Value& b) {
  if (a.IsNull() || b.IsNull()) return Value::Null();
  const std::int64_t l = ToLong(a), r = ToLong(b);
  if (r == 0) RaiseRuntime(err::kDivisionByZero);
  const auto small = [](const Value& v) {
    return v.IsEmpty() || v.type() == VarType::Boolean || v.type() == VarType::Integer;
  };
  const Rank rank = small(a) && small(b) ? Rank::Integer : Rank::Long;
  const std::int64_t v = op == BinaryOp::IntDivide ? l / r : l % r;
  if (rank == Rank::Long && v > std::numeric_limits<std::int32_t>::max())
    RaiseRuntime(err::kOverflow);  // -2147483648 \ -1
  return NarrowestWhole(v, rank == Rank::Integer);
}

// An operand of the logical operators.
struct Bits {
  bool null = false;
  int width = 0;  // 0 Boolean, 1 Integer, 2 Long
  std::int32_t value = 0;
};

Bits ToBits(const Value& v) {
  switch (v.type()) {
    case VarType::Null:
      return {true, 0, 0};
    case VarType::Boolean:
      return {false, 0, v.AsBoolean() ? -1 : 0};
    case VarType::Empty:
      return {false, 1, 0};
    case VarType::Integer:
      return {false, 1, v.AsInteger()};
    case VarType::Long:
      return {false, 2, v.AsLong()};
    case VarType::String:
      // Text reads as a Boolean when it says True or False, else as a number (a choice: the
      // documentation does not say).
      if (EqualsIgnoringAsciiCase(v.AsString(), "true")) return {false, 0, -1};
      if (EqualsIgnoringAsciiCase(v.AsString(), "false")) return {false, 0, 0};
      return {false, 2, ToLong(v)};
    case VarType::Object:
      RaiseObjectValue(v);
    default:
      return {false, 2, ToLong(v)};
  }
}

Value FromBits(std::int32_t v, int width) {
  if (width == 0) return Value::Boolean(v != 0);
  if (width == 1) return Value::Integer(std::int16_t(v));
  return Value::Long(v);
}

// All bits set: True, or -1.
bool AllOnes(const Bits& b) {
  return b.value == -1;
}

Value Logical(BinaryOp op, const Value& a, const Value& b) {
  const Bits x = ToBits(a), y = ToBits(b);
  if (x.null || y.null) {
    // Three-valued logic: a known operand decides where it can, else the result is Null.
    if (x.null && y.null) return Value::Null();
    const Bits& known = x.null ? y : x;
    switch (op) {
      case BinaryOp::And:
        if (known.value == 0) return FromBits(0, known.width);
        return Value::Null();
      case BinaryOp::Or:
        if (AllOnes(known)) return FromBits(-1, known.width);
        return Value::Null();
      case BinaryOp::Imp:
        if (x.null && AllOnes(y)) return FromBits(-1, y.width);    // Null Imp True
        if (y.null && x.value == 0) return FromBits(-1, x.width);  // False Imp Null
        return Value::Null();
      default:
        return Value::Null();
    }
  }
  const int width = x.width > y.width ? x.width : y.width;
  std::int32_t v = 0;
  switch (op) {
    case BinaryOp::And:
      v = x.value & y.value;
      break;
    case BinaryOp::Or:
      v = x.value | y.value;
      break;
    case BinaryOp::Xor:
      v = x.value ^ y.value;
      break;
    case BinaryOp::Eqv:
      v = ~(x.value ^ y.value);
      break;
    case BinaryOp::Imp:
      v = ~x.value | y.value;
      break;
    default:
      break;
  }
  return FromBits(v, width);
}

int Sign(double d) {
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int CompareNumbers(double a, double b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareNumberWithText(const Value& number, const Value& text) {
  const std::string_view s = text.AsString();
  if (number.literal()) {
    // A literal number makes the text a number: 13 when it is none.
    const auto d = ParseNumber(s);
    if (!d) RaiseRuntime(err::kTypeMismatch);
    return CompareNumbers(ToNumber(number), *d);
  }
  if (text.literal()) {
    // Literal text makes the computed number text.
    std::string scratch;
    return Sign(CompareUtf16(ToText(number, scratch), s));
  }
  return -1;  // computed number against computed text: the number is less
}

Value Comparison(BinaryOp op, const Value& a, const Value& b) {
  if (a.IsNull() || b.IsNull()) return Value::Null();
  const int c = CompareValues(a, b);
  switch (op) {
    case BinaryOp::Equal:
      return Value::Boolean(c == 0);
    case BinaryOp::NotEqual:
      return Value::Boolean(c != 0);
    case BinaryOp::Less:
      return Value::Boolean(c < 0);
    case BinaryOp::Greater:
      return Value::Boolean(c > 0);
    case BinaryOp::LessEqual:
      return Value::Boolean(c <= 0);
    default:
      return Value::Boolean(c >= 0);
  }
}

}  // namespace

int CompareValues(const Value& a, const Value& b) {
  if (a.type() == VarType::Object) RaiseObjectValue(a);
  if (b.type() == VarType::Object) RaiseObjectValue(b);
  if (a.IsEmpty() && b.IsEmpty()) return 0;
  if (a.IsString() && b.IsString()) return Sign(CompareUtf16(a.AsString(), b.AsString()));
  // Empty is "" against text and 0 against numbers.
  if (a.IsEmpty())
    return b.IsString() ? (b.AsString().empty() ? 0 : -1) : CompareNumbers(0, ToNumber(b));
  if (b.IsEmpty())
    return a.IsString() ? (a.AsString().empty() ? 0 : 1) : CompareNumbers(ToNumber(a), 0);
  if (a.IsNumeric() && b.IsNumeric()) return CompareNumbers(ToNumber(a), ToNumber(b));
  if (a.IsNumeric() && b.IsString()) return CompareNumberWithText(a, b);
  if (a.IsString() && b.IsNumeric()) return -CompareNumberWithText(b, a);
  RaiseRuntime(err::kTypeMismatch);
}

Value Negate(const Value& v) {
  switch (v.type()) {
    case VarType::Null:
      return Value::Null();
    case VarType::Empty:
      return Value::Integer(0);
    case VarType::Boolean:
      return Value::Integer(v.AsBoolean() ? 1 : 0);
    case VarType::Integer:
      return NarrowestWhole(-std::int64_t(v.AsInteger()), true);
    case VarType::Long:
      return NarrowestWhole(-std::int64_t(v.AsLong()), false);
    case VarType::Single:
      return Value::Single(-v.AsSingle());
    case VarType::Double:
      return Value::Double(-v.AsDouble());
    case VarType::Object:
      RaiseObjectValue(v);
    default:
      return Value::Double(-ToNumber(v));
  }
}

Value Not(const Value& v) {
  const Bits b = ToBits(v);
  if (b.null) return Value::Null();
  return FromBits(~b.value, b.width);
}

Value Apply(BinaryOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinaryOp::Power:
    case BinaryOp::Multiply:
    case BinaryOp::Divide:
    case BinaryOp::Add:
    case BinaryOp::Subtract:
      return Arithmetic(op, a, b);
    case BinaryOp::IntDivide:
    case BinaryOp::Mod:
      return IntegerDivision(op, a, b);
    case BinaryOp::Concat:
      return Concatenate(a, b);
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::Greater:
    case BinaryOp::LessEqual:
    case BinaryOp::GreaterEqual:
      return Comparison(op, a, b);
    case BinaryOp::Is:
      if (a.type() != VarType::Object || b.type() != VarType::Object)
        RaiseRuntime(code::kObjectRequired);
      return Value::Boolean(a.AsObject() == b.AsObject());
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp:
      return Logical(op, a, b);
  }
  RaiseRuntime(err::kSyntaxError);
}

}  // namespace vx::script
