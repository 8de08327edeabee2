#include "platform/variant.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/error.h"
#include "platform/text.h"

namespace vx {

bool Variant::IsNumber() const noexcept {
  const auto t = type();
  return t == VarType::Integer || t == VarType::Long || t == VarType::Single ||
         t == VarType::Double;
}

std::string_view TypeName(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return "Empty";
    case VarType::Null:
      return "Null";
    case VarType::Boolean:
      return "Boolean";
    case VarType::Integer:
      return "Integer";
    case VarType::Long:
      return "Long";
    case VarType::Single:
      return "Single";
    case VarType::Double:
      return "Double";
    case VarType::String:
      return "String";
    case VarType::Object:
      return v.AsObject() ? "Object" : "Nothing";
    case VarType::Array:
      return "Variant()";
  }
  return "Unknown";
}

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// &H and &O forms: 16-bit when they fit 16 bits (so &HFFFF is -1), else 32-bit.
std::optional<double> ParseRadix(std::string_view s, int radix) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (IsDigit(c)) {
      d = c - '0';
    } else if (radix == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      d = AsciiLower(c) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    if (d >= radix) return std::nullopt;
    v = v * radix + d;
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(v));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b]))
    ++b;
  while (e > b && IsBlank(text[e - 1]))
    --e;
  std::string_view s = text.substr(b, e - b);
  if (s.empty()) return std::nullopt;
  if (s.size() >= 2 && s[0] == '&') {
    const char k = AsciiLower(s[1]);
    if (k == 'h') return ParseRadix(s.substr(2), 16);
    if (k == 'o') return ParseRadix(s.substr(2), 8);
    return ParseRadix(s.substr(1), 8);
  }
  // Normalise into a plain decimal text for from_chars: sign, digits without commas, fraction,
  // exponent with 'e'.
  std::string clean;
  clean.reserve(s.size());
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') {
    if (s[i] == '-') clean.push_back('-');
    ++i;
    while (i < s.size() && IsBlank(s[i]))
      ++i;
  }
  bool digits = false;
  while (i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && digits))) {
    if (s[i] != ',') {
      clean.push_back(s[i]);
      digits = true;
    }
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    if (!digits) clean.push_back('0');  // from_chars wants a digit before the point
    clean.push_back('.');
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      clean.push_back(s[i++]);
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    clean.push_back('e');
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    bool expDigits = false;
    while (i < s.size() && IsDigit(s[i])) {
      clean.push_back(s[i++]);
      expDigits = true;
    }
    if (!expDigits) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  if (clean.back() == '.') clean.pop_back();
  double v = 0;
  const char* first = clean.data();
  auto [ptr, ec] = std::from_chars(first, first + clean.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Tiny values become 0; huge ones are an overflow of the caller's conversion.
    if (clean.find("e-") != std::string::npos) return 0.0;
    return std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc() || ptr != first + clean.size()) return std::nullopt;
  return v;
}

namespace {

// a x b - p exactly, for the product p = a x b rounded (no overflow or underflow): with a fused
// multiply-add where the machine has one, else by Dekker's split of both factors into halves.
double ProductError(double a, double b, double p) {
#if defined(FP_FAST_FMA)
  return std::fma(a, b, -p);
#else
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  const double ca = kSplit * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double cb = kSplit * b;
  const double bh = cb - (cb - b);
  const double bl = b - bh;
  return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

// The 15 significant digits of `a` (positive) rounded from its exact value, as an integer `n`
// in [1e14, 1e15) with `a` about n x 10^(exponent - 14), found with plain double arithmetic for
// 1e-8 <= a < 1e15: a times the power of ten that brings it to fifteen whole digits is exact up
// to half a unit in its last place (at most 1/16 below 2^50), so when that product lies more
// than 1/10 away from a half-integer its nearest integer is the exact value's rounding. Nearer
// a half, the product's rounding error, found exactly, tells on which side of the half the
// exact product lies. Returns false, leaving the outputs unspecified, when the value is out of
// that range or its exact product is a half-integer.
bool RoundTo15Digits(double a, std::uint64_t& n, int& exponent) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (!(a >= 1e-8 && a < 1e15)) return false;
  // The binary exponent gives the decimal one to within one.
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int binary = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  int e = (binary * 78913) >> 18;  // floor(binary * log10(2))
  double s = 0;
  for (int tries = 0; tries < 3; ++tries) {
    if (e > 14 || 14 - e > 22) return false;
    s = a * kPow10[14 - e];
    if (s < 1e14) {
      --e;
    } else if (s >= 1e15) {
      ++e;
    } else {
      break;
    }
  }
  if (!(s >= 1e14 && s < 1e15)) return false;
  const double whole = static_cast<double>(static_cast<std::uint64_t>(s));  // s is positive
  const double fraction = s - whole;
  bool up = fraction >= 0.5;
  if (fraction > 0.4 && fraction < 0.6) {
    // fraction - 0.5 is exact, and a sum of two doubles rounds to the sign of its exact value.
    const double beyond = (fraction - 0.5) + ProductError(a, kPow10[14 - e], s);
    if (beyond == 0) return false;
    up = beyond > 0;
  }
  n = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
  exponent = e;
  if (n == 1'000'000'000'000'000ull) {  // rounded up to the next power of ten
    n = 100'000'000'000'000ull;
    ++exponent;
  }
  return true;
}

// "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the eight digits of `v` (below 10^8, leading zeros included) at `out`, two at a time
// from independent parts of the number.
inline void Write8Digits(std::uint32_t v, char* out) {
  const std::uint32_t high = v / 10'000;
  const std::uint32_t low = v % 10'000;
  std::memcpy(out, kDigitPairs.data() + 2 * (high / 100), 2);
  std::memcpy(out + 2, kDigitPairs.data() + 2 * (high % 100), 2);
  std::memcpy(out + 4, kDigitPairs.data() + 2 * (low / 100), 2);
  std::memcpy(out + 6, kDigitPairs.data() + 2 * (low % 100), 2);
}

// The sixteen digits of `n` (below 10^15, so the first is '0') at `all`; returns how many of
// the fifteen after the first are left without trailing zeros.
inline int Write15Digits(std::uint64_t n, char* all) {
  Write8Digits(static_cast<std::uint32_t>(n / 100'000'000), all);
  Write8Digits(static_cast<std::uint32_t>(n % 100'000'000), all + 8);
  int count = 15;
  while (count > 1 && all[count] == '0')
    --count;
  return count;
}

// The default form without an exponent (-4 <= exponent < 15) of n x 10^(exponent - 14), n of
// fifteen digits: the digits before the point, then the rest without trailing zeros. Digits are
// moved sixteen at a time into room that holds them, and the end is then set where they stop.
void AppendFixed15(std::string& text, bool negative, std::uint64_t n, int exponent) {
  char all[48] = {};
  const int count = Write15Digits(n, all);
  const char* digits = all + 1;
  char out[64];
  char* p = out;
  *p = '-';
  p += negative ? 1 : 0;
  if (exponent >= 0) {
    const int whole = exponent + 1;
    std::memcpy(p, digits, 16);
    p += whole;
    *p = '.';
    std::memcpy(p + 1, digits + whole, 16);
    p += count > whole ? count - whole + 1 : 0;
  } else {
    std::memcpy(p, "0.0000", 6);
    p += 1 - exponent;
    std::memcpy(p, digits, 16);
    p += count;
  }
  text.append(out, static_cast<std::size_t>(p - out));
}

}  // namespace

std::string FormatDouble(double value, int significant) {
  std::string out;
  AppendDouble(out, value, significant);
  return out;
}

void AppendDouble(std::string& text, double value, int significant) {
  if (std::isnan(value)) {
    text += "NaN";
    return;
  }
  if (std::isinf(value)) {
    text += value < 0 ? "-1.#INF" : "1.#INF";
    return;
  }
  if (value == 0) {
    text += '0';
    return;
  }
  std::uint64_t rounded = 0;
  int exponent = 0;
  if (significant == 15 && RoundTo15Digits(std::fabs(value), rounded, exponent) && exponent >= -4 &&
      exponent < 15) {
    // Done without a decimal conversion: the common case of coordinates and measures.
    AppendFixed15(text, value < 0, rounded, exponent);
    return;
  }
  // The rest as printf's "%.*G" writes it, which is Basic's form once its exponent's letter is
  // a capital: the exponent form below 1E-04 and from 10^significant on, its exponent signed
  // and of two digits at least.
  char out[64];
  char* const end =
      std::to_chars(out, out + sizeof out, value, std::chars_format::general, significant).ptr;
  if (char* e = std::find(out, end, 'e'); e != end) *e = 'E';
  text.append(out, end);
}

double RoundHalfEven(double value) {
  const double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
  return r == 0 ? 0.0 : r;
}

namespace {

// The numeric value of a variant for the integer and double conversions.
double NumericValue(const Variant& v) {
  if (const auto d = PlainNumber(v)) return *d;
  if (v.IsNull()) Raise(err::kInvalidUseOfNull);
  if (v.IsString())
    if (const auto d = ParseNumber(v.AsString())) return *d;
  Raise(err::kTypeMismatch);
}

template <typename Int>
Int ToIntegral(const Variant& v) {
  const double r = RoundHalfEven(NumericValue(v));
  if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        r <= static_cast<double>(std::numeric_limits<Int>::max())))
    Raise(err::kOverflow);
  return static_cast<Int>(r);
}

}  // namespace

std::int16_t ToInteger(const Variant& v) {
  return ToIntegral<std::int16_t>(v);
}
std::int32_t ToLong(const Variant& v) {
  return ToIntegral<std::int32_t>(v);
}

bool TextEqualsTrue(std::string_view text) {
  const std::optional<double> d = ParseNumber(text);
  if (!d) Raise(err::kTypeMismatch);
  if (std::isinf(*d)) Raise(err::kOverflow);
  return *d == -1.0;
}

double ToDouble(const Variant& v) {
  const double d = NumericValue(v);
  if (std::isinf(d)) Raise(err::kOverflow);
  return d;
}

bool ToBoolean(const Variant& v) {
  if (v.IsString()) {
    if (EqualsIgnoringAsciiCase(v.AsString(), "true")) return true;
    if (EqualsIgnoringAsciiCase(v.AsString(), "false")) return false;
  }
  return NumericValue(v) != 0;
}

void AppendText(std::string& out, const Variant& v) {
  switch (v.type()) {
    case VarType::Single:
      AppendDouble(out, v.AsSingle(), 7);
      return;
    case VarType::Double:
      AppendDouble(out, v.AsDouble(), 15);
      return;
    case VarType::String:
      out += v.AsString();
      return;
    default:
      out += ToText(v);
      return;
  }
}

std::string ToText(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
      return {};
    case VarType::Null:
      Raise(err::kInvalidUseOfNull);
    case VarType::Boolean:
      return v.AsBoolean() ? "True" : "False";
    case VarType::Integer:
      return std::to_string(v.AsInteger());
    case VarType::Long:
      return std::to_string(v.AsLong());
    case VarType::Single:
      return FormatDouble(v.AsSingle(), 7);
    case VarType::Double:
      return FormatDouble(v.AsDouble(), 15);
    case VarType::String:
      return v.AsString();
    default:
      Raise(err::kTypeMismatch);
  }
}

}  // namespace vx
