// Bounded evaluation: deep nesting, long texts and huge strings give errors, never a crash.
#include <string>

#include "golden.h"
#include "platform/script/expression.h"
#include "platform/script/parser.h"
#include "platform/script/value.h"
#include "tests/raised_error.h"

namespace vx::script::testing {
namespace {

std::string Repeat(std::string_view piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i)
    s += piece;
  return s;
}

TEST(Limits, NestingWithinTheLimitEvaluates) {
  EXPECT_EQ(Outcome(Repeat("(", 100) + "1" + Repeat(")", 100)), "Integer 1");
  EXPECT_EQ(Outcome(Repeat("-", 100) + "1"), "Integer 1");
  EXPECT_EQ(Outcome("1" + Repeat(" + 1", 300)), "Integer 301");
}

TEST(Limits, DeepNestingIsOutOfStackSpace) {
  const std::size_t n = kMaxDepth + 10;
  for (const std::string& text : {
           Repeat("(", n) + "1" + Repeat(")", n),
           Repeat("(", 100000),
           Repeat("-", n) + "1",
           Repeat("not ", n) + "1",
           Repeat("len(", n) + "1" + Repeat(")", n),
           "1" + Repeat(" + 1", n),
           "1" + Repeat(" and 1", n),
       })
    EXPECT_EQ(Outcome(text), "error 28") << text.substr(0, 40);
}

// Parsed once, chains of constants fold as they are read; chains over values bound at
// evaluation stay trees as deep as they are long.
TEST(Limits, ParsedOnceConstantChainsFoldAndSlotChainsAreBounded) {
  const std::size_t n = kMaxDepth + 10;
  EXPECT_EQ(Expression::Parse("1" + Repeat(" + 1", n)).Evaluate(), Variant(std::int16_t(n + 1)));
  const ParseOptions slots{{"a"}};
  const Variant one[] = {Variant(std::int16_t(1))};
  EXPECT_EQ(Expression::Parse("a" + Repeat(" + a", 300), slots).Evaluate(one),
            Variant(std::int16_t(301)));
  for (const std::string& text : {"a" + Repeat(" + a", n), "a" + Repeat(" and 1", n)})
    EXPECT_EQ(vx::testing::ErrorNumber([&] { Expression::Parse(text, slots); }), 28)
        << text.substr(0, 20);
}

TEST(Limits, LongTextsAndStrings) {
  EXPECT_EQ(Outcome("\"" + std::string(kMaxTextBytes, 'a') + "\""), "error 7");
  ExpectGolden({
      {"space(2000000000)", "error 14"},
      {"len(space(1000000))", "Long 1000000"},
      {"string(2000000000, \"a\")", "error 14"},
      {"len(space(10000000) & space(10000000))", "error 14"},
      {"len(replace(space(10000000), \" \", \"ab\"))", "error 14"},
      {"space(10000000) + space(10000000)", "error 14"},
  });
}

}  // namespace
}  // namespace vx::script::testing
