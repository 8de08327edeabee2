// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#include "query/compiled_query.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// The bytes of a cell, capped where every limit is exceeded anyway.
std::uint32_t CellSize(std::string_view cell) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(cell.size(), std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

CompiledQuery::CompiledQuery(script::Expression expression, std::vector<Slot> slots, Limits limits)
    : expression_(std::move(expression)), slots_(std::move(slots)), limits_(limits) {
  std::vector<script::SlotKind> kinds;
  for (const Slot& s : slots_) {
    columns_.push_back(s.column);
    kinds.push_back(s.text ? script::SlotKind::Text : script::SlotKind::Number);
  }
  bound_.resize(slots_.size());
  clauses_ = script::TruthProgram::Clauses(expression_.Parsed(), kinds);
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
  // What Evaluate binds: a text slot always text, a number slot always a finite number.
  for (const Slot& s : slotted->slots) {
    options.slotNames.push_back(Marker(s.column));
    options.slotKinds.push_back(s.text ? script::SlotKind::Text : script::SlotKind::Number);
  }
  try {
    return CompiledQuery(script::Expression::Parse(slotted->source, options),
                         std::move(slotted->slots), Limits{ValueBudget(*t), WriteRoom(*t)});
  } catch (const RuntimeError&) {
    return std::nullopt;  // a syntax error: every row takes the failure path anyway
  }
}

// A text test's value binds as the rewrite writes it into the literal: lower case, with its
// quotes doubled ('' stays two in the literal, "" reads back as one, so only ' is doubled
// here). A line break, which the rewrite joins on outside the literal with vbCr / vbLf, is
// bound as it is: the concatenation's value is the same text. A "[" binds to none: it is
// scanned again as a reference.
CompiledQuery::BoundCell CompiledQuery::BindTextCell(std::string_view cell, std::string& storage) {
  BoundCell out;
  out.size = CellSize(cell);
  const TextShape shape = ShapeOf(cell);
  out.lineBreak = shape.lineBreak;
  if (shape.bracket) return out;
  out.kind = BoundCell::Kind::Text;
  if (shape.ascii && !shape.quoted) {
    for (const char ch : cell)
      storage.push_back(AsciiLower(ch));
    return out;
  }
  std::string value = shape.ascii ? std::string(cell) : LowerCase(cell);
  if (shape.ascii)
    for (char& ch : value)
      ch = AsciiLower(ch);
  storage += shape.quoted ? DoubleQuotes(value, "'") : value;
  return out;
}

// A bare value binds as the number literal it is (a sign in front of it is checked against the
// slot when the row is evaluated); any other value, or one the evaluator does not hold as a
// finite number, binds to none and the exact rewrite takes the row.
CompiledQuery::BoundCell CompiledQuery::BindNumberCell(std::string_view cell) {
  // Digits with at most one point and at most 15 significant digits, after an optional minus
  // sign: the literal's value is the digits as an integer divided by a power of ten, both
  // exact, so one correctly rounded division gives it, and its type follows from whether a
  // point was written and from its size, as the script's reading makes them.
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const bool negative = !cell.empty() && cell[0] == '-';
  const std::string_view digits = negative ? cell.substr(1) : cell;
  std::uint64_t mantissa = 0;
  int significant = 0, fraction = 0;
  bool point = false, plain = !digits.empty() && digits.size() <= 24;
  for (std::size_t i = 0; plain && i < digits.size(); ++i) {
    const char c = digits[i];
    if (c >= '0' && c <= '9') {
      if (significant > 0 || c != '0') ++significant;
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      fraction += point ? 1 : 0;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      plain = false;
    }
  }
  // A lone point, or a point first with no digit after it, is no number.
  plain = plain && significant <= 15 && fraction <= 22 && digits != "." &&
          !(digits[0] == '.' && (digits.size() < 2 || digits[1] < '0' || digits[1] > '9'));
  if (!plain) return BindNumberLiteral(cell);
  BoundCell out;
  out.size = CellSize(cell);
  out.negative = negative;
  const double magnitude = static_cast<double>(mantissa) / kPowers[fraction];
  const double value = negative ? -magnitude : magnitude;
  if (!point && magnitude <= 32767) {
    out.kind = BoundCell::Kind::Integer;
    out.number = static_cast<std::int16_t>(value);
  } else if (!point && magnitude <= 2147483647) {
    out.kind = BoundCell::Kind::Long;
    out.number = static_cast<std::int32_t>(value);
  } else {
    out.kind = BoundCell::Kind::Double;
    out.number = value;
  }
  return out;
}

CompiledQuery::BoundCell CompiledQuery::BindNumberLiteral(std::string_view cell) {
  BoundCell out;
  out.size = CellSize(cell);
  out.negative = !cell.empty() && cell[0] == '-';
  Variant v;
  if (!script::ReadNumberLiteral(out.negative ? cell.substr(1) : cell, out.negative, v)) return out;
  switch (v.type()) {
    case VarType::Integer:
      out.kind = BoundCell::Kind::Integer;
      out.number = v.AsInteger();
      break;
    case VarType::Long:
      out.kind = BoundCell::Kind::Long;
      out.number = v.AsLong();
      break;
    case VarType::Double:
      if (std::isfinite(v.AsDouble())) {
        out.kind = BoundCell::Kind::Double;
        out.number = v.AsDouble();
      }
      break;
    default:
      break;
  }
  return out;
}

std::optional<bool> CompiledQuery::Evaluate(std::span<const std::string_view> cells) const {
  cells_.resize(slots_.size());
  cellText_.clear();
  std::vector<std::size_t> starts(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::string_view cell = i < cells.size() ? cells[i] : std::string_view{};
    starts[i] = cellText_.size();
    cells_[i] = slots_[i].text ? BindTextCell(cell, cellText_) : BindNumberCell(cell);
  }
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (cells_[i].kind == BoundCell::Kind::Text)
      cells_[i].text = std::string_view(cellText_).substr(
          starts[i], (i + 1 < slots_.size() ? starts[i + 1] : cellText_.size()) - starts[i]);
  return Evaluate(std::span<const BoundCell>(cells_));
}

bool CompiledQuery::BindCell(const BoundCell& cell, const Slot& slot, Variant& out) {
  if (slot.text) {
    if (cell.kind != BoundCell::Kind::Text) return false;
    if (!out.IsString()) out = Variant(std::string());
    out.AsString().assign(cell.text);
    return true;
  }
  switch (cell.kind) {
    case BoundCell::Kind::None:
    case BoundCell::Kind::Text:
      return false;
    case BoundCell::Kind::Integer:
    case BoundCell::Kind::Long:
    case BoundCell::Kind::Double:
      if (cell.negative && !slot.negativeOk) return false;
      if (cell.kind == BoundCell::Kind::Integer)
        out = Variant(static_cast<std::int16_t>(cell.number));
      else if (cell.kind == BoundCell::Kind::Long)
        out = Variant(static_cast<std::int32_t>(cell.number));
      else
        out = Variant(cell.number);
      return true;
  }
  return false;
}

bool CompiledQuery::FitsLimits(std::span<const std::size_t> maxSizes) const {
  std::size_t written = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const std::size_t size = i < maxSizes.size() ? maxSizes[i] : 0;
    const TextShape shape;  // no line break
    if (slots_[i].text) {
      if (TailCost(size, shape) > limits_.valueBudget) return false;
      written += slots_[i].uses * WrittenText(size, shape);
    } else {
      if (size > limits_.valueBudget) return false;
      written += slots_[i].uses * size;
    }
  }
  return written <= limits_.writeRoom;
}

script::Truth CompiledQuery::RunClause(const script::TruthProgram::Clause& clause,
                                       std::span<const Variant> values) const {
  return clause.program.Run(expression_.Parsed(), values);
}

std::optional<bool> CompiledQuery::Evaluate(std::span<const BoundCell> cells) const {
  return Evaluate(cells, bound_);
}

std::optional<bool> CompiledQuery::Evaluate(std::span<const BoundCell> cells,
                                            std::span<Variant> values) const {
  std::size_t written = 0;  // the most bytes the exact rewrite writes for the values
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const BoundCell& cell = cells[i];
    const Slot& slot = slots_[i];
    if (slot.text) {
      TextShape shape;
      shape.lineBreak = cell.lineBreak;
      if (TailCost(cell.size, shape) > limits_.valueBudget) return std::nullopt;
      written += slot.uses * WrittenText(cell.size, shape);
    } else {
      if (cell.size > limits_.valueBudget) return std::nullopt;
      written += slot.uses * cell.size;
    }
    if (!BindCell(cell, slot, values[i])) return std::nullopt;
  }
  if (written > limits_.writeRoom) return std::nullopt;
  try {
    return expression_.IsTrue(values);
  } catch (const RuntimeError&) {
    return std::nullopt;
  }
}

}  // namespace vx
