#include "platform/script/builtins.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "platform/script/errors.h"
#include "platform/script/nodes.h"
#include "platform/text.h"

namespace vx::script {

namespace {

// ---- Text as UTF-16 units ----------------------------------------------------------------
// String functions count and cut in UTF-16 units, as VBScript does. Pure ASCII text is worked
// on directly (one byte is one unit); other text is converted to UTF-16 and back. A cut
// through a surrogate pair leaves half a pair, which reads back as U+FFFD.

char LowerOf(char c) {
  return AsciiLower(c);
}
char16_t LowerOf(char16_t c) {
  return LowerUnit(c);
}

template <typename Ch>
std::basic_string<Ch> Lowered(std::basic_string_view<Ch> s) {
  std::basic_string<Ch> out(s);
  for (Ch& c : out)
    c = LowerOf(c);
  return out;
}

std::string FromUnits(std::string_view s) {
  return std::string(s);
}
std::string FromUnits(std::u16string_view s) {
  return ToUtf8(s);
}

template <typename F>
auto OnUnits(std::string_view a, F&& f) {
  if (IsAscii(a)) return f(a);
  const std::u16string ua = ToUtf16(a);
  return f(std::u16string_view(ua));
}

template <typename F>
auto OnUnits(std::string_view a, std::string_view b, F&& f) {
  if (IsAscii(a) && IsAscii(b)) return f(a, b);
  const std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
  return f(std::u16string_view(ua), std::u16string_view(ub));
}

// ---- Arguments -----------------------------------------------------------------------------

void CheckLength(std::size_t units) {
  if (units > kMaxStringBytes) RaiseRuntime(err::kOutOfStringSpace);
}

// The compare argument: 0 binary (false), 1 text (true); other values are 5.
bool TextCompare(const Value& v) {
  const std::int32_t mode = ToLong(v);
  if (mode != 0 && mode != 1) RaiseRuntime(err::kInvalidProcedureCall);
  return mode == 1;
}

// Windows-1252, which Chr and Asc use for codes 128..159 (a US system's code page).
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t FromCodePage(std::int32_t code) {
  return (code >= 0x80 && code < 0xA0) ? kCp1252High[code - 0x80] : char16_t(code);
}

std::string UnitText(char16_t unit, std::size_t count = 1) {
  return ToUtf8(std::u16string(count, unit));
}

char16_t FirstUnit(const Value& v) {
  std::string scratch;
  const std::string_view s = ToText(v, scratch);
  if (s.empty()) RaiseRuntime(err::kInvalidProcedureCall);
  return ToUtf16(s.substr(0, 4))[0];
}

// ---- String functions ----------------------------------------------------------------------

// InStr([start,] string1, string2[, compare])
Value InStr(std::span<Value> a) {
  std::int64_t start = 1;
  bool text = false;
  std::size_t first = 0;
  if (a.size() >= 3) {
    start = ToLong(a[0]);
    first = 1;
    if (a.size() == 4) text = TextCompare(a[3]);
  }
  if (start < 1) RaiseRuntime(err::kInvalidProcedureCall);
  if (a[first].IsNull() || a[first + 1].IsNull()) return Value::Null();
  std::string s1, s2;
  const std::string_view hay = ToText(a[first], s1), needle = ToText(a[first + 1], s2);
  const std::int64_t pos = OnUnits(hay, needle, [&](auto h, auto n) -> std::int64_t {
    if (h.empty() || start > std::int64_t(h.size()) + 1) return 0;
    if (n.empty()) return start;
    const std::size_t from = std::size_t(start - 1);
    const auto found = text ? decltype(h)(Lowered(h)).find(Lowered(n), from) : h.find(n, from);
    return found == decltype(h)::npos ? 0 : std::int64_t(found) + 1;
  });
  return Value::Long(std::int32_t(pos));
}

// InStrRev(string1, string2[, start[, compare]])
Value InStrRev(std::span<Value> a) {
  std::int64_t start = -1;
  bool text = false;
  if (a.size() >= 3) start = ToLong(a[2]);
  if (a.size() == 4) text = TextCompare(a[3]);
  if (start == 0 || start < -1) RaiseRuntime(err::kInvalidProcedureCall);
  if (a[0].IsNull() || a[1].IsNull()) return Value::Null();
  std::string s1, s2;
  const std::string_view hay = ToText(a[0], s1), needle = ToText(a[1], s2);
  const std::int64_t pos = OnUnits(hay, needle, [&](auto h, auto n) -> std::int64_t {
    const auto length = std::int64_t(h.size());
    if (length == 0) return 0;
    const std::int64_t end = start == -1 ? length : start;
    if (end > length) return 0;
    if (n.empty()) return end;
    if (std::int64_t(n.size()) > end) return 0;
    const std::size_t from = std::size_t(end - std::int64_t(n.size()));
    std::size_t found;
    if (text) {
      const auto lh = Lowered(h), ln = Lowered(n);
      found = decltype(h)(lh).rfind(ln, from);
    } else {
      found = h.rfind(n, from);
    }
    return found == decltype(h)::npos ? 0 : std::int64_t(found) + 1;
  });
  return Value::Long(std::int32_t(pos));
}

// StrComp(string1, string2[, compare]): -1, 0 or 1.
Value StrComp(std::span<Value> a) {
  const bool text = a.size() == 3 && TextCompare(a[2]);
  if (a[0].IsNull() || a[1].IsNull()) return Value::Null();
  std::string s1, s2;
  const std::string_view x = ToText(a[0], s1), y = ToText(a[1], s2);
  int c;
  if (!text) {
    c = CompareUtf16(x, y);
  } else {
    // Text compare: UTF-16 units after the simple lower-case mapping (a choice: Windows
    // compares by locale rules, which agree on equality ignoring case).
    c = OnUnits(x, y, [](auto l, auto r) {
      const auto ll = Lowered(l), lr = Lowered(r);
      const int k = decltype(l)(ll).compare(decltype(r)(lr));
      return k < 0 ? -1 : (k > 0 ? 1 : 0);
    });
  }
  return Value::Integer(std::int16_t(c));
}

Value Len(std::span<Value> a) {
  if (a[0].IsNull()) return Value::Null();
  std::string s;
  return Value::Long(std::int32_t(Utf16Length(ToText(a[0], s))));
}

std::int64_t CountArg(const Value& v) {
  const std::int32_t n = ToLong(v);
  if (n < 0) RaiseRuntime(err::kInvalidProcedureCall);
  return n;
}

Value Left(std::span<Value> a) {
  const std::int64_t n = CountArg(a[1]);
  if (a[0].IsNull()) return Value::Null();
  std::string s;
  return Value::Text(
      OnUnits(ToText(a[0], s), [&](auto u) { return FromUnits(u.substr(0, std::size_t(n))); }));
}

Value Right(std::span<Value> a) {
  const std::int64_t n = CountArg(a[1]);
  if (a[0].IsNull()) return Value::Null();
  std::string s;
  return Value::Text(OnUnits(ToText(a[0], s), [&](auto u) {
    const std::size_t keep = std::min(u.size(), std::size_t(n));
    return FromUnits(u.substr(u.size() - keep));
  }));
}

// Mid(string, start[, length])
Value Mid(std::span<Value> a) {
  const std::int64_t start = ToLong(a[1]);
  if (start < 1) RaiseRuntime(err::kInvalidProcedureCall);
  const std::int64_t length = a.size() == 3 ? CountArg(a[2]) : -1;
  if (a[0].IsNull()) return Value::Null();
  std::string s;
  return Value::Text(OnUnits(ToText(a[0], s), [&](auto u) {
    if (std::size_t(start - 1) >= u.size()) return std::string();
    const auto rest = u.substr(std::size_t(start - 1));
    return FromUnits(length < 0 ? rest : rest.substr(0, std::size_t(length)));
  }));
}

Value LCase(std::span<Value> a) {
  if (a[0].IsNull()) return Value::Null();
  std::string s;
  return Value::Text(LowerCase(ToText(a[0], s)));
}

Value UCase(std::span<Value> a) {
  if (a[0].IsNull()) return Value::Null();
  std::string s;
  return Value::Text(UpperCase(ToText(a[0], s)));
}

// Trim, LTrim, RTrim remove spaces (U+0020) only, as VBScript does.
Value TrimSpaces(const Value& v, bool left, bool right) {
  if (v.IsNull()) return Value::Null();
  std::string s;
  std::string_view t = ToText(v, s);
  if (left) t.remove_prefix(std::min(t.size(), t.find_first_not_of(' ')));
  if (right) {
    const auto last = t.find_last_not_of(' ');
    t = last == std::string_view::npos ? std::string_view() : t.substr(0, last + 1);
  }
  return Value::Text(std::string(t));
}
Value Trim(std::span<Value> a) {
  return TrimSpaces(a[0], true, true);
}
Value LTrim(std::span<Value> a) {
  return TrimSpaces(a[0], true, false);
}
Value RTrim(std::span<Value> a) {
  return TrimSpaces(a[0], false, true);
}

// Replace(expression, find, replacewith[, start[, count[, compare]]]): the text from `start`
// on, with up to `count` (-1 all) occurrences replaced.
Value Replace(std::span<Value> a) {
  for (const Value& v : a)
    if (v.IsNull()) RaiseRuntime(err::kInvalidUseOfNull);
  const std::int64_t start = a.size() >= 4 ? ToLong(a[3]) : 1;
  const std::int64_t count = a.size() >= 5 ? ToLong(a[4]) : -1;
  const bool text = a.size() == 6 && TextCompare(a[5]);
  if (start < 1 || count < -1) RaiseRuntime(err::kInvalidProcedureCall);
  std::string s0, s1, s2;
  const std::string_view expr = ToText(a[0], s0), find = ToText(a[1], s1);
  const std::string_view with = ToText(a[2], s2);
  auto run = [&](auto h, auto f, auto w) {
    using View = decltype(h);
    using String = std::basic_string<typename View::value_type>;
    if (std::size_t(start - 1) >= h.size()) return std::string();
    const View hay = h.substr(std::size_t(start - 1));
    if (f.empty() || count == 0) return FromUnits(hay);
    const String lowHay = text ? Lowered(hay) : String(), lowFind = text ? Lowered(f) : String();
    const View searchIn = text ? View(lowHay) : hay, searchFor = text ? View(lowFind) : f;
    String out;
    std::size_t pos = 0;
    std::int64_t done = 0;
    while (count < 0 || done < count) {
      const std::size_t found = searchIn.find(searchFor, pos);
      if (found == View::npos) break;
      out.append(hay.substr(pos, found - pos));
      out.append(w);
      CheckLength(out.size());
      pos = found + f.size();
      ++done;
    }
    out.append(hay.substr(pos));
    CheckLength(out.size());
    return FromUnits(out);
  };
  if (IsAscii(expr) && IsAscii(find) && IsAscii(with)) return Value::Text(run(expr, find, with));
  const std::u16string e = ToUtf16(expr), f = ToUtf16(find), w = ToUtf16(with);
  return Value::Text(run(std::u16string_view(e), std::u16string_view(f), std::u16string_view(w)));
}

Value Space(std::span<Value> a) {
  const std::int64_t n = CountArg(a[0]);
  CheckLength(std::size_t(n));
  return Value::Text(std::string(std::size_t(n), ' '));
}

// String(number, character): `character` is text (its first character) or a character code,
// taken modulo 256.
Value StringOf(std::span<Value> a) {
  if (a[0].IsNull() || a[1].IsNull()) return Value::Null();
  const std::int64_t n = CountArg(a[0]);
  char16_t unit;
  if (a[1].IsString()) {
    unit = FirstUnit(a[1]);
  } else {
    const std::int32_t code = ToLong(a[1]);
    unit = FromCodePage(((code % 256) + 256) % 256);
  }
  CheckLength(std::size_t(n) * 3);
  return Value::Text(UnitText(unit, std::size_t(n)));
}

// Asc: the Windows-1252 code of the first character; 63 ('?') for characters outside it.
Value Asc(std::span<Value> a) {
  const char16_t u = FirstUnit(a[0]);
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return Value::Integer(std::int16_t(u));
  for (std::size_t i = 0; i < kCp1252High.size(); ++i)
    if (kCp1252High[i] == u) return Value::Integer(std::int16_t(0x80 + i));
  return Value::Integer(63);
}

// AscW: the first UTF-16 unit, as a (signed) Integer.
Value AscW(std::span<Value> a) {
  return Value::Integer(std::int16_t(FirstUnit(a[0])));
}

Value Chr(std::span<Value> a) {
  const std::int32_t code = ToLong(a[0]);
  if (code < 0 || code > 255) RaiseRuntime(err::kInvalidProcedureCall);
  return Value::Text(UnitText(FromCodePage(code)));
}

Value ChrW(std::span<Value> a) {
  const std::int32_t code = ToLong(a[0]);
  if (code < -32768 || code > 65535) RaiseRuntime(err::kInvalidProcedureCall);
  return Value::Text(UnitText(char16_t(code & 0xFFFF)));
}

Value StrReverse(std::span<Value> a) {
  if (a[0].IsNull()) RaiseRuntime(err::kInvalidUseOfNull);
  std::string s;
  return Value::Text(OnUnits(ToText(a[0], s), [](auto u) {
    std::basic_string<typename decltype(u)::value_type> r(u.rbegin(), u.rend());
    return FromUnits(r);
  }));
}

// ---- Conversions ---------------------------------------------------------------------------

Value CInt(std::span<Value> a) {
  return Value::Integer(ToInteger(a[0]));
}
Value CLng(std::span<Value> a) {
  return Value::Long(ToLong(a[0]));
}
Value CDbl(std::span<Value> a) {
  return Value::Double(ToNumber(a[0]));
}
Value CSng(std::span<Value> a) {
  const double d = ToNumber(a[0]);
  if (std::fabs(d) > double(std::numeric_limits<float>::max())) RaiseRuntime(err::kOverflow);
  return Value::Single(float(d));
}
Value CStr(std::span<Value> a) {
  std::string s;
  return Value::Text(std::string(ToText(a[0], s)));
}
Value CBool(std::span<Value> a) {
  return Value::Boolean(ToBoolean(a[0]));
}

// Hex and Oct: a negative Integer-sized value is written in 16 bits, a Long in 32.
Value Radix(const Value& v, unsigned bits) {
  if (v.IsNull()) return Value::Null();
  const std::int32_t n = ToLong(v);
  const bool small = v.IsEmpty() || v.type() == VarType::Integer || v.type() == VarType::Boolean;
  std::uint32_t u = small ? std::uint16_t(n) : std::uint32_t(n);
  std::string out;
  const char* digits = "0123456789ABCDEF";
  do {
    out.insert(out.begin(), digits[u & ((1u << bits) - 1)]);
    u >>= bits;
  } while (u != 0);
  return Value::Text(std::move(out));
}
Value Hex(std::span<Value> a) {
  return Radix(a[0], 4);
}
Value Oct(std::span<Value> a) {
  return Radix(a[0], 3);
}

// ---- Math ----------------------------------------------------------------------------------

// Applies `integral` to Integer-sized and Long values and `floating` to the others, keeping
// the subtype (Empty and Boolean as Integer, text as Double); Null stays Null.
template <typename I, typename F>
Value Numeric(const Value& v, I integral, F floating) {
  switch (v.type()) {
    case VarType::Null:
      return Value::Null();
    case VarType::Empty:
      return integral(0, VarType::Integer);
    case VarType::Boolean:
      return integral(v.AsBoolean() ? -1 : 0, VarType::Integer);
    case VarType::Integer:
      return integral(v.AsInteger(), VarType::Integer);
    case VarType::Long:
      return integral(v.AsLong(), VarType::Long);
    case VarType::Single:
      return Value::Single(float(floating(double(v.AsSingle()))));
    default:
      return Value::Double(floating(ToNumber(v)));
  }
}

// A whole-number result of the subtype `type` had, widened where it does not fit.
Value Narrowest(std::int64_t r, VarType type) {
  return NarrowestWhole(r, type == VarType::Integer);
}

Value Abs(std::span<Value> a) {
  return Numeric(
      a[0], [](std::int64_t r, VarType t) { return Narrowest(r < 0 ? -r : r, t); },
      [](double d) { return std::fabs(d); });
}
Value Int(std::span<Value> a) {
  return Numeric(a[0], Narrowest, [](double d) { return std::floor(d); });
}
Value Fix(std::span<Value> a) {
  return Numeric(a[0], Narrowest, [](double d) { return std::trunc(d); });
}

// Round(number[, digits]): half to even.
Value Round(std::span<Value> a) {
  std::int32_t digits = 0;
  if (a.size() == 2) {
    digits = ToLong(a[1]);
    if (digits < 0) RaiseRuntime(err::kInvalidProcedureCall);
  }
  return Numeric(a[0], Narrowest, [&](double d) {
    if (digits == 0) return RoundHalfEven(d);
    if (digits > 15) return d;
    const double scale = std::pow(10.0, digits);
    const double scaled = d * scale;
    if (!std::isfinite(scaled)) return d;
    return RoundHalfEven(scaled) / scale;
  });
}

// Sgn and Sqr take a number; Null is 94 for them (a choice: the documentation is silent).
Value Sgn(std::span<Value> a) {
  const double d = ToNumber(a[0]);
  return Value::Integer(std::int16_t(d < 0 ? -1 : (d > 0 ? 1 : 0)));
}
Value Sqr(std::span<Value> a) {
  const double d = ToNumber(a[0]);
  if (d < 0) RaiseRuntime(err::kInvalidProcedureCall);
  return Value::Double(std::sqrt(d));
}

// ---- Inspection ----------------------------------------------------------------------------

Value IsNumeric(std::span<Value> a) {
  const Value& v = a[0];
  if (v.IsEmpty() || v.IsNumeric()) return Value::Boolean(true);
  if (v.IsString()) {
    const auto d = ParseNumber(v.AsString());
    return Value::Boolean(d.has_value() && std::isfinite(*d));
  }
  return Value::Boolean(false);
}
Value IsEmpty(std::span<Value> a) {
  return Value::Boolean(a[0].IsEmpty());
}
Value IsNull(std::span<Value> a) {
  return Value::Boolean(a[0].IsNull());
}

Value TypeNameOf(std::span<Value> a) {
  switch (a[0].type()) {
    case VarType::Empty:
      return Value::View("Empty");
    case VarType::Null:
      return Value::View("Null");
    case VarType::Boolean:
      return Value::View("Boolean");
    case VarType::Integer:
      return Value::View("Integer");
    case VarType::Long:
      return Value::View("Long");
    case VarType::Single:
      return Value::View("Single");
    case VarType::Double:
      return Value::View("Double");
    case VarType::String:
      return Value::View("String");
    case VarType::Object:
      return Value::View(a[0].AsObject() ? "Object" : "Nothing");
    case VarType::Array:
      break;
  }
  return Value::View("Variant()");
}
Value VarTypeOf(std::span<Value> a) {
  return Value::Integer(std::int16_t(a[0].type()));
}

constexpr std::array kBuiltins{
    Builtin{"instr", 2, 4, InStr},
    Builtin{"instrrev", 2, 4, InStrRev},
    Builtin{"strcomp", 2, 3, StrComp},
    Builtin{"len", 1, 1, Len},
    Builtin{"left", 2, 2, Left},
    Builtin{"right", 2, 2, Right},
    Builtin{"mid", 2, 3, Mid},
    Builtin{"lcase", 1, 1, LCase},
    Builtin{"ucase", 1, 1, UCase},
    Builtin{"trim", 1, 1, Trim},
    Builtin{"ltrim", 1, 1, LTrim},
    Builtin{"rtrim", 1, 1, RTrim},
    Builtin{"replace", 3, 6, Replace},
    Builtin{"space", 1, 1, Space},
    Builtin{"string", 2, 2, StringOf},
    Builtin{"asc", 1, 1, Asc},
    Builtin{"ascw", 1, 1, AscW},
    Builtin{"chr", 1, 1, Chr},
    Builtin{"chrw", 1, 1, ChrW},
    Builtin{"strreverse", 1, 1, StrReverse},
    Builtin{"cint", 1, 1, CInt},
    Builtin{"clng", 1, 1, CLng},
    Builtin{"cdbl", 1, 1, CDbl},
    Builtin{"csng", 1, 1, CSng},
    Builtin{"cstr", 1, 1, CStr},
    Builtin{"cbool", 1, 1, CBool},
    Builtin{"hex", 1, 1, Hex},
    Builtin{"oct", 1, 1, Oct},
    Builtin{"abs", 1, 1, Abs},
    Builtin{"int", 1, 1, Int},
    Builtin{"fix", 1, 1, Fix},
    Builtin{"round", 1, 2, Round},
    Builtin{"sgn", 1, 1, Sgn},
    Builtin{"sqr", 1, 1, Sqr},
    Builtin{"isnumeric", 1, 1, IsNumeric},
    Builtin{"isempty", 1, 1, IsEmpty},
    Builtin{"isnull", 1, 1, IsNull},
    Builtin{"typename", 1, 1, TypeNameOf},
    Builtin{"vartype", 1, 1, VarTypeOf},
};

static_assert([] {
  for (const auto& b : kBuiltins)
    if (b.maxArgs > kMaxCallArgs) return false;
  return true;
}());

}  // namespace

const Builtin* FindBuiltin(std::string_view name) {
  for (const auto& b : kBuiltins)
    if (EqualsIgnoringAsciiCase(name, b.name)) return &b;
  return nullptr;
}

}  // namespace vx::script
