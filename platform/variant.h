// A tagged value with the Basic subtypes the panel, the host interfaces and the script engine
// exchange, and the Basic conversions between them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx {

class Object;

// Subtype numbers as Basic's VarType reports them.
enum class VarType : int {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  String = 8,
  Object = 9,
  Boolean = 11,
  Array = 0x200C,  // array of variants
};

// A Basic variant: Empty, Null, Boolean, Integer (16-bit), Long (32-bit), Single, Double,
// String (UTF-8), an object reference (null for Nothing) or an array of variants.
class Variant {
 public:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
  };
  using Array = std::vector<Variant>;
  using ObjectRef = std::shared_ptr<Object>;

  Variant() = default;
  Variant(NullTag) : value_(NullTag{}) {}
  Variant(bool b) : value_(b) {}
  Variant(std::int16_t i) : value_(i) {}
  Variant(std::int32_t l) : value_(l) {}
  Variant(float f) : value_(f) {}
  Variant(double d) : value_(d) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(std::string_view s) : value_(std::string(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}
  Variant(Array a) : value_(std::move(a)) {}
  Variant(ObjectRef o) : value_(std::move(o)) {}

  // The Null value.
  static Variant Null() { return Variant(NullTag{}); }

  // The subtype held.
  VarType type() const noexcept {
    static constexpr VarType kTypes[] = {
        VarType::Empty,  VarType::Null,   VarType::Boolean, VarType::Integer, VarType::Long,
        VarType::Single, VarType::Double, VarType::String,  VarType::Object,  VarType::Array};
    return kTypes[value_.index()];
  }
  bool IsEmpty() const noexcept { return value_.index() == 0; }
  bool IsNull() const noexcept { return value_.index() == 1; }
  bool IsString() const noexcept { return std::holds_alternative<std::string>(value_); }
  bool IsBoolean() const noexcept { return std::holds_alternative<bool>(value_); }
  // Integer, Long, Single or Double.
  bool IsNumber() const noexcept;

  // Unchecked access to the held value; the caller has asked type() first.
  bool AsBoolean() const { return std::get<bool>(value_); }
  std::int16_t AsInteger() const { return std::get<std::int16_t>(value_); }
  std::int32_t AsLong() const { return std::get<std::int32_t>(value_); }
  float AsSingle() const { return std::get<float>(value_); }
  double AsDouble() const { return std::get<double>(value_); }
  const std::string& AsString() const { return std::get<std::string>(value_); }
  std::string& AsString() { return std::get<std::string>(value_); }
  const Array& AsArray() const { return std::get<Array>(value_); }
  Array& AsArray() { return std::get<Array>(value_); }
  const ObjectRef& AsObject() const { return std::get<ObjectRef>(value_); }

  // Same subtype and same value (structural; not Basic's comparison rules).
  friend bool operator==(const Variant& a, const Variant& b) { return a.value_ == b.value_; }

 private:
  std::variant<std::monostate, NullTag, bool, std::int16_t, std::int32_t, float, double,
               std::string, ObjectRef, Array>
      value_;
};

// The subtype's name as Basic's TypeName writes it ("Integer", "String", "Empty", ...).
std::string_view TypeName(const Variant& v);

// Reads a number written in the fixed US form Basic accepts: surrounding blanks, an optional
// sign, digits with optional thousands commas after the first digit, an optional decimal point
// and fraction, an optional exponent (E or D), or the &H / &O forms. Locale-independent.
std::optional<double> ParseNumber(std::string_view text);

// Writes a double as Basic's default conversion does in the US locale: up to `significant`
// digits, '.' as decimal point, exponent form ("1E+15", "1.5E-05") outside the fixed range.
std::string FormatDouble(double value, int significant = 15);
// The same, appended to `out`.
void AppendDouble(std::string& out, double value, int significant = 15);

// Rounds half to even, as Basic's integer conversions do.
double RoundHalfEven(double value);

// CInt: to a 16-bit integer with banker's rounding. Errors: 6 overflow, 13 type mismatch
// (text that is no number, arrays, objects), 94 invalid use of Null.
std::int16_t ToInteger(const Variant& v);
// CLng: as ToInteger, to 32 bits.
std::int32_t ToLong(const Variant& v);
// CDbl: to a double. Errors: 13, 94.
double ToDouble(const Variant& v);
// CBool: numbers are true when nonzero; text "True"/"False" (any case) or a number. Errors: 13, 94.
bool ToBoolean(const Variant& v);
// CStr: to text ("True"/"False", numbers by FormatDouble, Empty as ""). Errors: 13, 94.
std::string ToText(const Variant& v);
// The same, appended to `out` (for loops that reuse one buffer).
void AppendText(std::string& out, const Variant& v);

// The value of the subtypes that hold a number as they are: Empty 0, Boolean -1 or 0, Integer,
// Long, Single and Double; nullopt for the others. Written for any value type with Variant's
// type() and As...() accessors, so that the script engine's working value shares it.
template <typename V>
std::optional<double> PlainNumber(const V& v) noexcept {
  switch (v.type()) {
    case VarType::Empty:
      return 0.0;
    case VarType::Boolean:
      return v.AsBoolean() ? -1.0 : 0.0;
    case VarType::Integer:
      return v.AsInteger();
    case VarType::Long:
      return v.AsLong();
    case VarType::Single:
      return v.AsSingle();
    case VarType::Double:
      return v.AsDouble();
    default:
      return std::nullopt;
  }
}

// Whether `v` compares equal to the Boolean True under variant comparison: True itself, or a
// number equal to -1. For any value type PlainNumber takes.
template <typename V>
bool EqualsTrue(const V& v) noexcept {
  const std::optional<double> d = PlainNumber(v);
  return d && *d == -1.0;
}

// Whether the text, read as a number the way CDbl reads it, is -1. Raises 13 (Type mismatch)
// for text that is no number and 6 (Overflow) for one beyond a Double.
bool TextEqualsTrue(std::string_view text);

// What `v = True` gives in Basic where `v` is a Variant and True the typed constant: a value
// EqualsTrue takes is compared as it is, and text is read as a number and compared as one
// ("-1" and " -1 " are equal, "1" is not), raising 13 when it is no number ("True", "abc", "").
// Null, Empty, arrays and objects are not equal. For any value type PlainNumber takes.
template <typename V>
bool ComparesEqualToTrue(const V& v) {
  if (v.type() == VarType::String) return TextEqualsTrue(v.AsString());
  return EqualsTrue(v);
}

}  // namespace vx
