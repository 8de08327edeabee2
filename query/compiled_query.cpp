#include "query/compiled_query.h"

#include <algorithm>
#include <string>

#include "platform/error.h"
#include "platform/script/lexer.h"
#include "platform/text.h"
#include "query/quote_doubling.h"

namespace vx {

namespace {

using script::Token;
using script::TokenKind;

// What every placeholder begins with: letters the query itself cannot hold once it is known
// not to contain them, so that each placeholder is one name token of its own.
constexpr std::string_view kPrefix = "zzvxslot";

// The placeholder for the value of column `column`.
std::string Marker(int column) {
  return std::string(kPrefix) + std::to_string(column) + "zz";
}

// The column whose placeholder `text` is exactly; 0 when it is none.
int MarkerColumn(std::string_view text) {
  if (!text.starts_with(kPrefix) || !text.ends_with("zz")) return 0;
  const std::string_view digits = text.substr(kPrefix.size(), text.size() - kPrefix.size() - 2);
  if (digits.empty() || digits.size() > 6) return 0;
  int column = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    column = column * 10 + (c - '0');
  }
  return Marker(column) == text ? column : 0;
}

// Characters that may stand right beside a bare number without joining its token, whatever
// number it is (a letter, digit, point or '&' could continue "12", "1e5" or "&hff").
bool IsSeparator(char c) {
  switch (c) {
    case ' ':
    case '\t':
    case '(':
    case ')':
    case '=':
    case '<':
    case '>':
    case '+':
    case '-':
    case '*':
    case '/':
    case '\\':
    case '^':
    case ',':
      return true;
    default:
      return false;
  }
}

// Whether a minus written after a token of kind `previous` (nullopt at the start) is a sign
// rather than a subtraction: it is where an operand may begin.
bool SignMayFollow(std::optional<TokenKind> previous) {
  if (!previous) return true;
  switch (*previous) {
    case TokenKind::LeftParen:
    case TokenKind::Comma:
    case TokenKind::Plus:
    case TokenKind::Minus:
    case TokenKind::Star:
    case TokenKind::Slash:
    case TokenKind::Backslash:
    case TokenKind::Caret:
    case TokenKind::Ampersand:
    case TokenKind::Equal:
    case TokenKind::NotEqual:
    case TokenKind::Less:
    case TokenKind::Greater:
    case TokenKind::LessEqual:
    case TokenKind::GreaterEqual:
    case TokenKind::And:
    case TokenKind::Or:
    case TokenKind::Not:
    case TokenKind::Xor:
    case TokenKind::Eqv:
    case TokenKind::Imp:
    case TokenKind::Mod:
    case TokenKind::Is:
      return true;
    default:
      return false;
  }
}

// The occurrences of `needle` in `text`.
std::size_t CountOf(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
    ++n;
  return n;
}

// The rewrite with placeholders, when it applies to every row alike.
std::optional<QueryTemplate> TemplateOf(std::string_view lowerQuery, const QueryColumns& columns) {
  QueryTemplate t;
  try {
    t = RewriteTemplate(lowerQuery, columns, kPrefix, Marker);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
  if (t.valueShaped) return std::nullopt;
  // A reference left in the text could pair up with a value's characters in the exact rewrite.
  if (t.text.find_first_of("[]") != std::string::npos) return std::nullopt;
  return t;
}

// The template's text with every placeholder as a bare name, and the slots those names stand
// for in the order of their first use.
struct SlottedText {
  std::string source;
  std::vector<CompiledQuery::Slot> slots;
};

// Reads the template's text with the engine's lexer. A placeholder is a slot where it is a
// token of its own: a string literal that is exactly the placeholder of a text column (a text
// test's value, bound as text), or a name token with nothing beside it that would join a
// number's text (bound as a number). Nullopt when any placeholder stands anywhere else (in a
// comment, in another literal, joined with other characters), or the text does not lex.
std::optional<SlottedText> FindSlots(std::string_view text, const QueryColumns& columns) {
  SlottedText out;
  out.source.reserve(text.size());
  const auto addSlot = [&](int column, bool isText, bool negativeOk) {
    for (CompiledQuery::Slot& s : out.slots)
      if (s.column == column && s.text == isText) {
        s.negativeOk = s.negativeOk && negativeOk;
        ++s.uses;
        return;
      }
    out.slots.push_back({column, isText, negativeOk, 1});
  };
  std::size_t copied = 0;  // how much of `text` is in out.source
  std::size_t found = 0;   // placeholders taken as slots
  std::optional<TokenKind> previous;
  try {
    script::Lexer lexer(text);
    for (Token t = lexer.Next(); t.kind != TokenKind::End; previous = t.kind, t = lexer.Next()) {
      const int column = MarkerColumn(t.text);
      if (column == 0) continue;
      if (t.kind == TokenKind::String && !t.doubledQuotes && columns.TypeCode(column) == 0) {
        // "placeholder" becomes the bare name: the literal's quotes go.
        out.source.append(text, copied, t.position - copied).append(t.text);
        copied = t.position + t.text.size() + 2;
        addSlot(column, true, true);
        ++found;
      } else if (t.kind == TokenKind::Identifier) {
        const std::size_t end = t.position + t.text.size();
        const bool leftOk = t.position == 0 || IsSeparator(text[t.position - 1]);
        const bool rightOk = end == text.size() || IsSeparator(text[end]);
        if (!leftOk || !rightOk) return std::nullopt;
        addSlot(column, false, SignMayFollow(previous));
        ++found;
      }
    }
  } catch (const RuntimeError&) {
    return std::nullopt;  // no expression: every row takes the failure path anyway
  }
  if (found != CountOf(text, kPrefix)) return std::nullopt;
  out.source.append(text, copied);
  return out;
}

// How long a value may be without any text the clause tail cut was applied to reaching the cut
// (a value counts twice: quotes in it are doubled).
std::size_t ValueBudget(const QueryTemplate& t) {
  if (t.maxRestUnits == 0 && t.maxRestMarkers == 0) return std::size_t(-1);
  if (t.maxRestUnits >= kClauseTailUnits) return 0;
  const std::size_t room = kClauseTailUnits - t.maxRestUnits;
  return t.maxRestMarkers == 0 ? room : room / (2 * t.maxRestMarkers);
}

// How many bytes the row's values may write in place of the placeholders without any step of
// the exact rewrite going past its text or work limit. Every step's text holds at most all
// the values, so a step grows by at most what they write.
std::size_t WriteRoom(const QueryTemplate& t) {
  if (t.steps == 0) return std::size_t(-1);
  if (t.longest >= kMaxWorkingText || t.work >= kMaxRewriteWork) return 0;
  return std::min(kMaxWorkingText - t.longest, (kMaxRewriteWork - t.work) / t.steps);
}

// What a text test's value holds that decides how it is written.
struct TextShape {
  bool bracket = false;    // "[": scanned again as a reference
  bool lineBreak = false;  // written as a concatenation with vbCr / vbLf
  bool quoted = false;     // "'": doubled
  bool ascii = true;       // lower-cased byte by byte
};

TextShape ShapeOf(std::string_view cell) {
  TextShape shape;
  for (const char ch : cell) {
    if (ch == '[') shape.bracket = true;
    if (ch == '\r' || ch == '\n') shape.lineBreak = true;
    if (ch == '\'') shape.quoted = true;
    if (static_cast<unsigned char>(ch) >= 0x80) shape.ascii = false;
  }
  return shape;
}

// The most bytes the rewrite writes for a text test's value of `size` bytes and `shape`:
// lower case may take 3 bytes for 2 and quotes are doubled; a line break takes 12 (" & vbcr & ").
std::size_t WrittenText(std::size_t size, const TextShape& shape) {
  return size * (shape.lineBreak ? 12 : 3);
}

// How many times the value's length may go into the clause tail budget: twice for quote
// doubling is counted by the budget, a line break's 12 bytes for one byte six times over.
std::size_t TailCost(std::size_t size, const TextShape& shape) {
  return shape.lineBreak ? size * 6 : size;
}

// Binds a text test's value as the rewrite writes it into the literal: lower case, with its
// quotes doubled ('' stays two in the literal, "" reads back as one, so only ' is doubled
// here). A line break, which the rewrite joins on outside the literal with vbCr / vbLf, is
// bound as it is: the concatenation's value is the same text.
void BindText(std::string_view cell, const TextShape& shape, Variant& out) {
  if (!out.IsString()) out = Variant(std::string());
  std::string& value = out.AsString();
  if (shape.ascii) {
    value.assign(cell);
    for (char& ch : value)
      ch = AsciiLower(ch);
  } else {
    value = LowerCase(cell);
  }
  if (shape.quoted) value = DoubleQuotes(value, "'");
}

// Binds a bare value as the number literal it is, with a sign in front of it where a sign
// keeps the expression's shape. False for any other value: the exact rewrite takes the row.
bool BindNumber(std::string_view cell, bool negativeOk, Variant& out) {
  const bool negative = !cell.empty() && cell[0] == '-';
  if (negative && !negativeOk) return false;
  return script::ReadNumberLiteral(negative ? cell.substr(1) : cell, negative, out);
}

}  // namespace

CompiledQuery::CompiledQuery(script::Expression expression, std::vector<Slot> slots, Limits limits)
    : expression_(std::move(expression)), slots_(std::move(slots)), limits_(limits) {
  for (const Slot& s : slots_)
    columns_.push_back(s.column);
  bound_.resize(slots_.size());
}

std::optional<CompiledQuery> CompiledQuery::Compile(std::string_view lowerQuery,
                                                    const QueryColumns& columns) {
  const std::optional<QueryTemplate> t = TemplateOf(lowerQuery, columns);
  if (!t) return std::nullopt;
  std::optional<SlottedText> slotted = FindSlots(t->text, columns);
  if (!slotted) return std::nullopt;
  script::ParseOptions options;
  // One name per slot: only a text column's placeholder is a text slot, and it always stands
  // right after a quote, where FindSlots takes no bare slot.
  for (const Slot& s : slotted->slots)
    options.slotNames.push_back(Marker(s.column));
  try {
    return CompiledQuery(script::Expression::Parse(slotted->source, options),
                         std::move(slotted->slots), Limits{ValueBudget(*t), WriteRoom(*t)});
  } catch (const RuntimeError&) {
    return std::nullopt;  // a syntax error: every row takes the failure path anyway
  }
}

std::optional<bool> CompiledQuery::Evaluate(std::span<const std::string_view> cells) const {
  std::size_t written = 0;  // the most bytes the exact rewrite writes for the values
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::string_view cell = i < cells.size() ? cells[i] : std::string_view{};
    const Slot& slot = slots_[i];
    if (slot.text) {
      const TextShape shape = ShapeOf(cell);
      if (shape.bracket || TailCost(cell.size(), shape) > limits_.valueBudget) return std::nullopt;
      written += slot.uses * WrittenText(cell.size(), shape);
      BindText(cell, shape, bound_[i]);
    } else {
      if (cell.size() > limits_.valueBudget) return std::nullopt;
      written += slot.uses * cell.size();
      if (!BindNumber(cell, slot.negativeOk, bound_[i])) return std::nullopt;
    }
  }
  if (written > limits_.writeRoom) return std::nullopt;
  try {
    return expression_.IsTrue(bound_);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace vx
