#include "platform/script/value.h"

#include <cmath>
#include <limits>

#include "platform/script/errors.h"
#include "platform/text.h"

namespace vx::script {

Value Value::Null() {
  Value v;
  v.type_ = VarType::Null;
  return v;
}

Value Value::Boolean(bool b) {
  Value v;
  v.type_ = VarType::Boolean;
  v.n_.b = b;
  return v;
}

Value Value::Integer(std::int16_t i) {
  Value v;
  v.type_ = VarType::Integer;
  v.n_.i = i;
  return v;
}

Value Value::Long(std::int32_t l) {
  Value v;
  v.type_ = VarType::Long;
  v.n_.l = l;
  return v;
}

Value Value::Single(float f) {
  if (std::isnan(f)) RaiseRuntime(err::kInvalidProcedureCall);
  if (std::isinf(f)) RaiseRuntime(err::kOverflow);
  Value v;
  v.type_ = VarType::Single;
  v.n_.f = f;
  return v;
}

Value Value::Double(double d) {
  if (std::isnan(d)) RaiseRuntime(err::kInvalidProcedureCall);
  if (std::isinf(d)) RaiseRuntime(err::kOverflow);
  Value v;
  v.type_ = VarType::Double;
  v.n_.d = d;
  return v;
}

Value Value::View(std::string_view text) {
  Value v;
  v.type_ = VarType::String;
  v.view_ = text;
  return v;
}

Value Value::Text(std::string text) {
  if (text.size() > kMaxStringBytes) RaiseRuntime(err::kOutOfStringSpace);
  Value v;
  v.type_ = VarType::String;
  v.own_ = std::make_unique<std::string>(std::move(text));
  v.view_ = *v.own_;
  return v;
}

Value Value::Object(const std::shared_ptr<vx::Object>* object) {
  Value v;
  v.type_ = VarType::Object;
  v.object_ = object && *object ? object : nullptr;
  return v;
}

Value Value::Of(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return Value();
    case VarType::Null:
      return Null();
    case VarType::Boolean:
      return Boolean(v.AsBoolean());
    case VarType::Integer:
      return Integer(v.AsInteger());
    case VarType::Long:
      return Long(v.AsLong());
    case VarType::Single:
      return Single(v.AsSingle());
    case VarType::Double:
      return Double(v.AsDouble());
    case VarType::String:
      return View(v.AsString());
    case VarType::Object:
      return Object(&v.AsObject());
    case VarType::Array:
      break;
  }
  RaiseRuntime(err::kTypeMismatch);  // arrays have no place in an expression
}

bool Value::IsNumeric() const noexcept {
  switch (type_) {
    case VarType::Boolean:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
      return true;
    default:
      return false;
  }
}

Variant Value::ToVariant() const {
  switch (type_) {
    case VarType::Empty:
      return Variant();
    case VarType::Null:
      return Variant::Null();
    case VarType::Boolean:
      return Variant(n_.b);
    case VarType::Integer:
      return Variant(n_.i);
    case VarType::Long:
      return Variant(n_.l);
    case VarType::Single:
      return Variant(n_.f);
    case VarType::Double:
      return Variant(n_.d);
    case VarType::String:
      return Variant(std::string(AsString()));
    case VarType::Object:
      return Variant(object_ ? *object_ : Variant::ObjectRef());
    case VarType::Array:
      break;
  }
  return Variant();
}

Value NarrowestWhole(std::int64_t r, bool mayBeInteger) {
  if (mayBeInteger && r >= std::numeric_limits<std::int16_t>::min() &&
      r <= std::numeric_limits<std::int16_t>::max())
    return Value::Integer(static_cast<std::int16_t>(r));
  if (r >= std::numeric_limits<std::int32_t>::min() &&
      r <= std::numeric_limits<std::int32_t>::max())
    return Value::Long(static_cast<std::int32_t>(r));
  return Value::Double(static_cast<double>(r));
}

void RaiseObjectValue(const Value& v) {
  RaiseRuntime(v.AsObject() ? err::kNoSuchMember : err::kObjectNotSet);
}

double ToNumber(const Value& v) {
  if (const auto d = PlainNumber(v)) return *d;
  switch (v.type()) {
    case VarType::Null:
      RaiseRuntime(err::kInvalidUseOfNull);
    case VarType::String: {
      const auto d = ParseNumber(v.AsString());
      if (!d) RaiseRuntime(err::kTypeMismatch);
      if (std::isinf(*d)) RaiseRuntime(err::kOverflow);
      return *d;
    }
    case VarType::Object:
      RaiseObjectValue(v);
    default:
      break;
  }
  RaiseRuntime(err::kTypeMismatch);
}

std::int32_t ToLong(const Value& v) {
  if (v.type() == VarType::Long) return v.AsLong();
  const double r = RoundHalfEven(ToNumber(v));
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseRuntime(err::kOverflow);
  return static_cast<std::int32_t>(r);
}

std::int16_t ToInteger(const Value& v) {
  if (v.type() == VarType::Integer) return v.AsInteger();
  const double r = RoundHalfEven(ToNumber(v));
  if (!(r >= -32768.0 && r <= 32767.0)) RaiseRuntime(err::kOverflow);
  return static_cast<std::int16_t>(r);
}

bool ToBoolean(const Value& v) {
  if (v.type() == VarType::Boolean) return v.AsBoolean();
  if (v.IsString()) {
    if (EqualsIgnoringAsciiCase(v.AsString(), "true")) return true;
    if (EqualsIgnoringAsciiCase(v.AsString(), "false")) return false;
  }
  return ToNumber(v) != 0;
}

std::string_view ToText(const Value& v, std::string& scratch) {
  switch (v.type()) {
    case VarType::Empty:
      return {};
    case VarType::Null:
      RaiseRuntime(err::kInvalidUseOfNull);
    case VarType::Boolean:
      return v.AsBoolean() ? "True" : "False";
    case VarType::Integer:
      scratch = std::to_string(v.AsInteger());
      return scratch;
    case VarType::Long:
      scratch = std::to_string(v.AsLong());
      return scratch;
    case VarType::Single:
      scratch = FormatDouble(v.AsSingle(), 7);
      return scratch;
    case VarType::Double:
      scratch = FormatDouble(v.AsDouble(), 15);
      return scratch;
    case VarType::String:
      return v.AsString();
    case VarType::Object:
      RaiseObjectValue(v);
    case VarType::Array:
      break;
  }
  RaiseRuntime(err::kTypeMismatch);
}

}  // namespace vx::script
