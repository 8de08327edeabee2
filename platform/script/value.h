// The evaluator's working value: a variant whose text is a view (into the expression's literal
// pool, a bound slot, or its own storage), so that reading literals allocates nothing; and the
// conversions between subtypes as VBScript applies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/objects.h"
#include "platform/variant.h"

namespace vx::script {

// Longest text, in bytes, that the engine builds; longer results raise 14 (Out of string space).
inline constexpr std::size_t kMaxStringBytes = std::size_t{1} << 24;

class Value {
 public:
  Value() = default;
  static Value Null();
  static Value Boolean(bool b);
  static Value Integer(std::int16_t i);
  static Value Long(std::int32_t l);
  static Value Single(float f);
  static Value Double(double d);  // raises 6 for infinities, 5 for NaN
  // Text viewed, not copied: the storage must outlive the value.
  static Value View(std::string_view text);
  // Text owned by the value; raises 14 beyond kMaxStringBytes.
  static Value Text(std::string text);
  // An object reference viewed, not copied (nullptr for Nothing): it must outlive the value.
  static Value Object(const std::shared_ptr<vx::Object>* object);
  // The value of a Variant, viewing its text.
  static Value Of(const Variant& v);

  VarType type() const noexcept { return type_; }
  bool IsNull() const noexcept { return type_ == VarType::Null; }
  bool IsEmpty() const noexcept { return type_ == VarType::Empty; }
  bool IsString() const noexcept { return type_ == VarType::String; }
  // Integer, Long, Single, Double or Boolean: what compares as a number.
  bool IsNumeric() const noexcept;

  bool AsBoolean() const noexcept { return n_.b; }
  std::int16_t AsInteger() const noexcept { return n_.i; }
  std::int32_t AsLong() const noexcept { return n_.l; }
  float AsSingle() const noexcept { return n_.f; }
  double AsDouble() const noexcept { return n_.d; }
  std::string_view AsString() const noexcept { return view_; }
  // The object referred to; nullptr for Nothing.
  vx::Object* AsObject() const noexcept { return object_ ? object_->get() : nullptr; }

  // Whether the value was written in the text as a literal (or bound to a slot): VBScript's
  // comparisons between numbers and text depend on it.
  bool literal() const noexcept { return literal_; }
  // Makes the value a literal one.
  void MarkLiteral() noexcept { literal_ = true; }
  // Makes the value a computed one.
  void ClearLiteral() noexcept { literal_ = false; }

  // The value as a Variant (copies text).
  Variant ToVariant() const;

 private:
  VarType type_ = VarType::Empty;
  bool literal_ = false;
  union {
    bool b;
    std::int16_t i;
    std::int32_t l;
    float f;
    double d;
  } n_{};
  std::string_view view_;             // the text; views *own_ when the value owns it
  std::unique_ptr<std::string> own_;  // text built by the engine (stays put when moved)
  const std::shared_ptr<vx::Object>* object_ = nullptr;
};

// An exact whole-number result in the narrowest of Integer (only when `mayBeInteger`), Long and
// Double that holds it.
Value NarrowestWhole(std::int64_t r, bool mayBeInteger);

// Conversions, with VBScript's errors (13 type mismatch, 94 Null, 6 overflow).

// The numeric value for arithmetic and the C* functions: Empty 0, Boolean -1/0, text parsed.
double ToNumber(const Value& v);
// CLng: rounded half to even, 6 beyond 32 bits.
std::int32_t ToLong(const Value& v);
// CInt: rounded half to even, 6 beyond 16 bits.
std::int16_t ToInteger(const Value& v);
// CBool: nonzero numbers, "True"/"False" in any case.
bool ToBoolean(const Value& v);
// CStr into `scratch` when the value is not already text; Empty is "". Raises 94 for Null.
std::string_view ToText(const Value& v, std::string& scratch);
// Raises the error an object gives where a plain value is needed: 91 for Nothing, 438 else.
[[noreturn]] void RaiseObjectValue(const Value& v);

}  // namespace vx::script
