#include "platform/script/expression.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

#include "golden.h"
#include "tests/raised_error.h"

namespace vx::script {
namespace {

TEST(Expression, ParsesOnceEvaluatesMany) {
  const Expression e = Expression::Parse("instr(\"paris\",\"ar\")>0  and 2100000 > 1000");
  EXPECT_EQ(e.Evaluate(), Variant(true));
  EXPECT_EQ(e.Evaluate(), Variant(true));
  EXPECT_TRUE(e.IsTrue());
  Expression moved = std::move(const_cast<Expression&>(e));
  EXPECT_EQ(moved.Evaluate(), Variant(true));
}

TEST(Expression, ParseRaisesCompilationErrors) {
  using vx::testing::ErrorParts;
  using vx::testing::RaisedError;
  EXPECT_EQ(RaisedError([] { Expression::Parse("1 +"); }),
            (ErrorParts{1002, "Syntax error", "Microsoft VBScript compilation error"}));
  const Expression e = Expression::Parse("1 / 0");
  EXPECT_EQ(RaisedError([&] { e.Evaluate(); }),
            (ErrorParts{11, "Division by zero", "Microsoft VBScript runtime error"}));
}

TEST(Expression, SlotsAreBoundByName) {
  const Expression e =
      Expression::Parse("[Pop] > 1000 and instr(city, \"ar\") > 0", ParseOptions{{"pop", "CITY"}});
  const Variant yes[] = {Variant(std::int32_t(2100000)), Variant("paris")};
  const Variant no[] = {Variant(std::int16_t(12)), Variant("paris")};
  EXPECT_EQ(e.Evaluate(yes), Variant(true));
  EXPECT_EQ(e.Evaluate(no), Variant(false));
  EXPECT_THROW(e.Evaluate(), RuntimeError);  // unbound slot
}

// A literal of `v` as the text would hold it (the value the panel substitutes).
std::string LiteralText(const Variant& v) {
  if (v.IsString()) {
    std::string s = "\"";
    for (char c : v.AsString()) {
      s += c;
      if (c == '"') s += '"';
    }
    return s + "\"";
  }
  if (v.IsEmpty()) return "empty";
  if (v.IsNull()) return "null";
  return ToText(v);
}

std::string Outcome(const Expression& e, std::span<const Variant> slots) {
  try {
    return testing::Describe(e.Evaluate(slots));
  } catch (const RuntimeError& err) {
    return "error " + std::to_string(err.number());
  }
}

// Evaluating with slots must give what substituting literals into the text gives, for the
// comparisons, text functions and arithmetic the panel's queries use.
TEST(Expression, SlotsBehaveExactlyAsSubstitutedLiterals) {
  const std::vector<std::string> templates = {
      "A > B",
      "A = B",
      "A <> B and B <= A",
      "instr(A, B) > 0",
      "instr(1, A, B, 1) = 1",
      "strcomp(A, B) = 0",
      "A & B",
      "A + B",
      "A * B - 1",
      "len(A) = B",
      "B = len(A)",
      "not A = B or A < 1000",
      "A >= 40 and B < \"m\"",
      "-A < B",
      "A ^ 2",
  };
  std::mt19937 rng(20240611);
  auto pick = [&]() -> Variant {
    switch (rng() % 9) {
      case 0:
        return Variant(std::int16_t(int(rng() % 200) - 100));
      case 1:
        return Variant(std::int32_t(rng() % 5000000));
      case 2:
        return Variant(double(rng() % 10000) / 100);
      case 3:
        return Variant(std::string("paris"));
      case 4:
        return Variant(std::string(rng() % 2 ? "12" : "1.5e3"));
      case 5:
        return Variant(std::string("a\"b"));
      case 6:
        return Variant(std::string(""));
      case 7:
        return Variant(rng() % 2 == 0);
      default:
        return rng() % 2 ? Variant() : Variant::Null();
    }
  };
  for (const std::string& t : templates) {
    const Expression bound = Expression::Parse(t, ParseOptions{{"a", "b"}});
    for (int i = 0; i < 60; ++i) {
      const Variant values[] = {pick(), pick()};
      std::string text;
      for (char c : t) {
        if (c == 'A')
          text += LiteralText(values[0]);
        else if (c == 'B')
          text += LiteralText(values[1]);
        else
          text += c;
      }
      EXPECT_EQ(Outcome(bound, values), testing::Outcome(text)) << text;
    }
  }
}

// The literal `text` read as ReadNumberLiteral reads it; nullopt when it is none.
std::optional<Variant> Literal(std::string_view text, bool negate = false) {
  Variant out = Variant("untouched");
  if (ReadNumberLiteral(text, negate, out)) return out;
  EXPECT_EQ(out, Variant("untouched")) << text;
  return std::nullopt;
}

TEST(ReadNumberLiteral, ReadsExactlyOneUnsignedLiteral) {
  struct Case {
    std::string_view text;
    bool negate;
    std::optional<Variant> value;
  } cases[] = {
      {"2100000", false, Variant(std::int32_t(2100000))},
      {"12", false, Variant(std::int16_t(12))},
      {"12.5", false, Variant(12.5)},
      {"1e5", false, Variant(1e5)},
      {"007", false, Variant(std::int16_t(7))},
      {"&hff", false, Variant(std::int16_t(255))},
      {"&HFFFF&", false, Variant(std::int32_t(65535))},
      {".5", false, Variant(0.5)},
      {"99999999999", false, Variant(99999999999.0)},
      // A sign written before the literal keeps the literal's subtype: -32768 is a Long.
      {"32767", true, Variant(std::int16_t(-32767))},
      {"32768", true, Variant(std::int32_t(-32768))},
      {"2147483648", true, Variant(-2147483648.0)},
      {"1.5", true, Variant(-1.5)},
      {"&hffff", true, Variant(std::int16_t(1))},
      {"-3", false, std::nullopt},
      {" 3", false, std::nullopt},
      {"3 ", false, std::nullopt},
      {"", false, std::nullopt},
      {"", true, std::nullopt},
      {"1,000", false, std::nullopt},
      {"abc", false, std::nullopt},
      {"1e", false, std::nullopt},
      {"1e999", false, std::nullopt},
      {"&h", false, std::nullopt},
      {"&h100000000", false, std::nullopt},
      {"1.2.3", false, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Literal(c.text, c.negate), c.value) << c.text << (c.negate ? " negated" : "");
}

// Decimal literals of every length and scale read to the double from_chars gives (correctly
// rounded), whatever shortcut the lexer takes.
TEST(ReadNumberLiteral, DecimalsReadAsFromCharsReadsThem) {
  std::vector<std::string> texts = {
      "0.0000000000000000000000125",
      "0.00000000000000000000001",
      "9007199254740993",
      "123456789012345.6",
      "0.1",
      "179.9",
      "4503599627370497.5",
      "5.",
      ".000",
  };
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const std::size_t digits = 1 + rng() % 24;
    for (std::size_t d = 0; d < digits; ++d)
      text += char('0' + (rng() % 4 == 0 ? 0 : rng() % 10));
    if (rng() % 4 != 0) text.insert(rng() % (text.size() + 1), ".");
    if (text != ".") texts.push_back(text);
  }
  for (const std::string& text : texts) {
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const std::optional<Variant> v = Literal(text);
    ASSERT_TRUE(v.has_value()) << text;
    const double got = v->type() == VarType::Integer ? v->AsInteger()
                       : v->type() == VarType::Long  ? v->AsLong()
                                                     : v->AsDouble();
    EXPECT_EQ(got, expected) << text;
  }
}

}  // namespace
}  // namespace vx::script
