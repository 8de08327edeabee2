// The lexer of VBScript expression text: one token at a time, without allocation, each token a
// view into the text with its offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/variant.h"

namespace vx::script {

// Token kinds; keywords have their own kinds, identifiers are matched by name later.
enum class TokenKind : std::uint8_t {
  End,         // end of the text
  EndOfLine,   // a line break or ':' (ends the statement)
  Number,      // numeric literal; its value is in Token::number
  String,      // "..." literal; text is the content between the quotes, "" still doubled
  Identifier,  // name, or the content of a [bracketed] name
  // Keywords.
  And,
  Or,
  Not,
  Xor,
  Eqv,
  Imp,
  Mod,
  Is,
  True,
  False,
  Empty,
  Null,
  Nothing,
  // Punctuation.
  Plus,
  Minus,
  Star,
  Slash,
  Backslash,
  Caret,
  Ampersand,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  LeftParen,
  RightParen,
  Comma,
};

// The value of a numeric literal: Integer, Long or Double, held as a double (exact for all).
struct NumberValue {
  VarType type = VarType::Integer;
  double value = 0;
};

// One token.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;       // the token's characters (string content for String)
  std::size_t position = 0;    // byte offset of the token in the text
  NumberValue number;          // for Number
  bool doubledQuotes = false;  // for String: the content holds "" pairs to undouble
};

// The outcome of reading a numeric literal.
struct NumberScan {
  std::size_t end = 0;  // offset after the literal
  NumberValue number;
  bool valid = true;  // false for a literal out of range (hex beyond 32 bits, 1e999)
};

// Reads the numeric literal that starts at `pos` (digits, ".5", &H.., &O..), or nullopt when
// none starts there. An unsigned literal only: a sign is an operator.
std::optional<NumberScan> ScanNumber(std::string_view text, std::size_t pos);

// Splits expression text into tokens; raises compilation errors for text that is no token.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}
  // Reads the next token.
  Token Next();

 private:
  Token Make(TokenKind kind, std::size_t begin, std::size_t end) const;
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace vx::script
