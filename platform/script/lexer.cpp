#include "platform/script/lexer.h"

#include <array>
#include <charconv>
#include <utility>

#include "platform/script/errors.h"
#include "platform/text.h"

namespace vx::script {

namespace {

constexpr std::size_t kMaxIdentifierLength = 255;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNameChar(char c) {
  return IsLetter(c) || IsDigit(c) || c == '_';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f');
}
bool IsOctalDigit(char c) {
  return c >= '0' && c <= '7';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr std::array<std::pair<std::string_view, TokenKind>, 13> kKeywords{{
    {"and", TokenKind::And},
    {"or", TokenKind::Or},
    {"not", TokenKind::Not},
    {"xor", TokenKind::Xor},
    {"eqv", TokenKind::Eqv},
    {"imp", TokenKind::Imp},
    {"mod", TokenKind::Mod},
    {"is", TokenKind::Is},
    {"true", TokenKind::True},
    {"false", TokenKind::False},
    {"empty", TokenKind::Empty},
    {"null", TokenKind::Null},
    {"nothing", TokenKind::Nothing},
}};

// &H and &O literals: Integer when the value fits 16 bits (&HFFFF is -1), else Long (&HFFFFFFFF
// is -1); a trailing '&' makes a Long of the value as written (&HFFFF& is 65535).
NumberScan ScanRadix(std::string_view text, std::size_t pos, unsigned radix) {
  NumberScan scan;
  std::uint64_t v = 0;
  std::size_t i = pos;
  while (i < text.size() && (radix == 16 ? IsHexDigit(text[i]) : IsOctalDigit(text[i]))) {
    const char c = text[i++];
    const unsigned d = IsDigit(c) ? unsigned(c - '0') : unsigned(AsciiLower(c) - 'a' + 10);
    v = v * radix + d;
    if (v > 0xFFFFFFFFull) {
      scan.valid = false;
      v = 0;
    }
  }
  const bool longSuffix = i < text.size() && text[i] == '&';
  if (longSuffix) ++i;
  scan.end = i;
  if (v <= 0xFFFF && !longSuffix) {
    scan.number = {VarType::Integer, double(std::int16_t(std::uint16_t(v)))};
  } else {
    scan.number = {VarType::Long, double(std::int32_t(std::uint32_t(v)))};
  }
  return scan;
}

// The digits of a decimal literal, gathered while it is scanned. Exact() reads them without
// from_chars when one division gives the value from_chars gives: with at most 15 significant
// digits they form an integer below 2^53, with at most 22 after the point the power of ten is
// exact, and the quotient of two exact doubles is correctly rounded.
class DecimalDigits {
 public:
  // Takes the next digit; `fraction` when it stands after the point.
  void Add(char c, bool fraction) {
    if (significant_ > 0 || c != '0') ++significant_;
    mantissa_ = mantissa_ * 10 + unsigned(c - '0');  // meaningless, and unused, beyond 15
    fraction_ += fraction ? 1 : 0;
  }
  // The value of the digits, or nullopt when from_chars must read them.
  std::optional<double> Exact() const {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (significant_ > 15 || fraction_ > 22) return std::nullopt;
    return double(mantissa_) / kPowers[fraction_];
  }

 private:
  std::uint64_t mantissa_ = 0;  // the digits as an integer, the point left out
  int significant_ = 0;         // digits from the first nonzero one
  int fraction_ = 0;            // digits after the point
};

}  // namespace

std::optional<NumberScan> ScanNumber(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  const char c = text[pos];
  if (c == '&') {
    if (pos + 2 >= text.size()) return std::nullopt;
    const char k = AsciiLower(text[pos + 1]);
    if (k == 'h' && IsHexDigit(text[pos + 2])) return ScanRadix(text, pos + 2, 16);
    if (k == 'o' && IsOctalDigit(text[pos + 2])) return ScanRadix(text, pos + 2, 8);
    return std::nullopt;
  }
  const bool leadingDot = c == '.' && pos + 1 < text.size() && IsDigit(text[pos + 1]);
  if (!IsDigit(c) && !leadingDot) return std::nullopt;
  DecimalDigits digits;
  std::size_t i = pos;
  while (i < text.size() && IsDigit(text[i]))
    digits.Add(text[i++], false);
  bool isInteger = true;
  if (i < text.size() && text[i] == '.') {
    isInteger = false;
    ++i;
    while (i < text.size() && IsDigit(text[i]))
      digits.Add(text[i++], true);
  }
  bool exponent = false;
  // An exponent counts only with at least one digit: "1e" is the number 1 and the name e.
  if (i < text.size() && AsciiLower(text[i]) == 'e') {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      isInteger = false;
      exponent = true;
      while (j < text.size() && IsDigit(text[j]))
        ++j;
      i = j;
    }
  }
  NumberScan scan;
  scan.end = i;
  double v = 0;
  const char* first = text.data() + pos;
  const char* last = text.data() + i;
  if (const auto exact = exponent ? std::nullopt : digits.Exact()) {
    v = *exact;
  } else if (const auto [ptr, ec] = std::from_chars(first, last, v);
             ec == std::errc::result_out_of_range) {
    // Too small to represent reads as 0; too large is no number VBScript can hold.
    const auto e = text.substr(pos, i - pos).find_first_of("eE");
    const bool negativeExponent = e != std::string_view::npos && text[pos + e + 1] == '-';
    if (!negativeExponent) scan.valid = false;
    v = 0;
  } else if (ec != std::errc() || ptr != last) {
    scan.valid = false;
  }
  if (isInteger && v <= 32767) {
    scan.number = {VarType::Integer, v};
  } else if (isInteger && v <= 2147483647) {
    scan.number = {VarType::Long, v};
  } else {
    scan.number = {VarType::Double, v};
  }
  return scan;
}

Token Lexer::Make(TokenKind kind, std::size_t begin, std::size_t end) const {
  Token t;
  t.kind = kind;
  t.text = text_.substr(begin, end - begin);
  t.position = begin;
  return t;
}

Token Lexer::Next() {
  // Blanks, line continuations ("_" at the end of a line) and comments.
  for (;;) {
    while (pos_ < text_.size() && IsBlank(text_[pos_]))
      ++pos_;
    if (pos_ >= text_.size()) return Make(TokenKind::End, pos_, pos_);
    const char c = text_[pos_];
    if (c == '\'') {
      while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n')
        ++pos_;
      continue;
    }
    if (c == '_') {
      std::size_t j = pos_ + 1;
      while (j < text_.size() && IsBlank(text_[j]))
        ++j;
      if (j < text_.size() && (text_[j] == '\r' || text_[j] == '\n')) {
        if (text_[j] == '\r' && j + 1 < text_.size() && text_[j + 1] == '\n') ++j;
        pos_ = j + 1;
        continue;
      }
      RaiseCompile(code::kInvalidCharacter, pos_);
    }
    break;
  }
  const std::size_t begin = pos_;
  const char c = text_[pos_];
  if (c == '\r' || c == '\n' || c == ':') {
    pos_ += (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1;
    return Make(TokenKind::EndOfLine, begin, pos_);
  }
  if (auto scan = ScanNumber(text_, pos_)) {
    if (!scan->valid) RaiseCompile(code::kInvalidNumber, begin);
    pos_ = scan->end;
    Token t = Make(TokenKind::Number, begin, pos_);
    t.number = scan->number;
    return t;
  }
  if (c == '"') {
    bool doubled = false;
    std::size_t i = pos_ + 1;
    for (;;) {
      if (i >= text_.size() || text_[i] == '\r' || text_[i] == '\n')
        RaiseCompile(code::kUnterminatedString, begin);
      if (text_[i] == '"') {
        if (i + 1 < text_.size() && text_[i + 1] == '"') {
          doubled = true;
          i += 2;
          continue;
        }
        break;
      }
      ++i;
    }
    Token t = Make(TokenKind::String, begin + 1, i);
    t.position = begin;
    t.doubledQuotes = doubled;
    pos_ = i + 1;
    return t;
  }
  if (IsLetter(c)) {
    std::size_t i = pos_ + 1;
    while (i < text_.size() && IsNameChar(text_[i]))
      ++i;
    if (i - pos_ > kMaxIdentifierLength) RaiseCompile(code::kIdentifierTooLong, begin);
    pos_ = i;
    const std::string_view name = text_.substr(begin, i - begin);
    for (const auto& [word, kind] : kKeywords)
      if (EqualsIgnoringAsciiCase(name, word)) return Make(kind, begin, i);
    return Make(TokenKind::Identifier, begin, i);
  }
  if (c == '[') {
    // A bracketed name holds any characters but ']' and line breaks.
    std::size_t i = pos_ + 1;
    while (i < text_.size() && text_[i] != ']' && text_[i] != '\r' && text_[i] != '\n')
      ++i;
    if (i >= text_.size() || text_[i] != ']') RaiseCompile(code::kInvalidCharacter, begin);
    if (i - pos_ - 1 > kMaxIdentifierLength) RaiseCompile(code::kIdentifierTooLong, begin);
    Token t = Make(TokenKind::Identifier, begin + 1, i);
    t.position = begin;
    pos_ = i + 1;
    return t;
  }
  const char n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  auto one = [&](TokenKind k) {
    pos_ += 1;
    return Make(k, begin, pos_);
  };
  auto two = [&](TokenKind k) {
    pos_ += 2;
    return Make(k, begin, pos_);
  };
  switch (c) {
    case '+':
      return one(TokenKind::Plus);
    case '-':
      return one(TokenKind::Minus);
    case '*':
      return one(TokenKind::Star);
    case '/':
      return one(TokenKind::Slash);
    case '\\':
      return one(TokenKind::Backslash);
    case '^':
      return one(TokenKind::Caret);
    case '&':
      return one(TokenKind::Ampersand);
    case '=':
      return one(TokenKind::Equal);
    case '(':
      return one(TokenKind::LeftParen);
    case ')':
      return one(TokenKind::RightParen);
    case ',':
      return one(TokenKind::Comma);
    case '<':
      if (n == '>') return two(TokenKind::NotEqual);
      if (n == '=') return two(TokenKind::LessEqual);
      return one(TokenKind::Less);
    case '>':
      if (n == '=') return two(TokenKind::GreaterEqual);
      return one(TokenKind::Greater);
    default:
      break;
  }
  RaiseCompile(code::kInvalidCharacter, begin);
}

}  // namespace vx::script
