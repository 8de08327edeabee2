// Parse-once evaluation (the truth program where it decides, else the generic evaluator)
// against the generic evaluator on the same tree: every shape, with operands of every subtype
// and text of every kind, must give the same value, or the same error at the same position.
#include "platform/script/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "golden.h"
#include "platform/script/errors.h"
#include "platform/script/evaluator.h"
#include "platform/script/parser.h"

namespace vx::script {
namespace {

template <typename F>
std::string Outcome(F&& evaluate) {
  try {
    return testing::Describe(evaluate());
  } catch (const ScriptError& e) {
    return "error " + std::to_string(e.number()) + " at " + std::to_string(e.position());
  } catch (const RuntimeError& e) {
    return "error " + std::to_string(e.number());
  }
}

// A value for the failure messages (arrays have no text).
std::string Label(const Variant& v) {
  try {
    return testing::Describe(v);
  } catch (const RuntimeError&) {
    return std::string(TypeName(v));
  }
}

const std::vector<std::string> kSlotNames = {"a", "b"};

// Operand values: each numeric subtype with its edges, Boolean, Empty, Null, objects, arrays,
// and text that is ASCII, non-ASCII, numeric, Boolean or ill-formed UTF-8.
std::vector<Variant> Operands() {
  const double inf = std::numeric_limits<double>::infinity();
  return {
      Variant(std::int16_t(0)),
      Variant(std::int16_t(-1)),
      Variant(std::int16_t(1)),
      Variant(std::int32_t(500000)),
      Variant(std::int32_t(500001)),
      Variant(-0.0),
      Variant(99.95),
      Variant(-100.0),
      Variant(std::nan("")),
      Variant(inf),
      Variant(1.5f),
      Variant(std::numeric_limits<float>::infinity()),
      Variant(true),
      Variant(false),
      Variant(),
      Variant::Null(),
      Variant(Variant::ObjectRef()),
      Variant(Variant::Array{Variant(1.0)}),
      Variant(""),
      Variant("ri"),
      Variant("paris"),
      Variant("z\xC3\xBCrich"),
      Variant("\xC3\xBC"),
      Variant("\xF0\x9F\x98\x80ri"),
      Variant("\xEF\xBF\xBD"),
      Variant("a\xFF"),
      Variant("\xC3"),
      Variant("\xED\xA0\x80ri"),
      Variant("\xF0\x9F"),
      Variant("12"),
      Variant("-1"),
      Variant("true"),
  };
}

TEST(ParseOnce, GivesWhatTheGenericEvaluatorGives) {
  const std::vector<std::string> templates = {
      "a > b",
      "a = b",
      "a <> b",
      "a < b",
      "a <= b",
      "a >= b",
      "a > 500000",
      "-1 >= a",
      "a = \"ri\"",
      "\"\xC3\xBC\" < b",
      "a = true",
      "a = null",
      "a = empty",
      "a < 1.5 + b",
      "instr(a, b) > 0",
      "instr(a, \"ri\") > 0",
      "0 < instr(\"z\xC3\xBCrich\", b)",
      "instr(a, b) = b",
      "instr(a, b) = 3",
      "instr(a, \"ri\") = 4",
      "instr(a, b) = \"2\"",
      "instr(a, b)",
      "instr(1, a, b) > 0",
      "a",
      "not a",
      "a and b",
      "a or b",
      "not a = b",
      "not (a > 1 and b)",
      "a > 1 and b < 2",
      "(a > 1 or b) and not b",
      "a = b or null",
      "a and b > 1 or false",
      "a >= -100 and a <= 100 and (b <= 45 and b >= -45)",
      "a > 500000 and instr(b, \"ri\") > 0 and (a >= -100 and b <= 100)",
      "a or 1",
      "(a > b) and 5",
      "not 3 < a",
      "not (a & b)",
      "x and a > b",
      "a > b and 1 / 0 > 1",
      "(a > b) = (b > a)",
      "a = \"ri\" or b > \"p\"",
      "a > 1 or b > 1",
      "a < 0 and (b = \"x\" or not b < \"q\")",
      "a > b and b > 2 or a < -1",
  };
  // Declared slot kinds let And and Or skip a right operand that cannot fail; values of other
  // kinds must still give what the generic evaluator gives.
  using K = SlotKind;
  const std::vector<std::vector<K>> kindSets = {{}, {K::Number, K::Number}, {K::Number, K::Text}};
  const std::vector<Variant> values = Operands();
  for (const std::string& t : templates)
    for (const std::vector<K>& kinds : kindSets) {
      const Expression e = Expression::Parse(t, ParseOptions{kSlotNames, kinds});
      const Tree tree = ParseTree(t, kSlotNames, /*fold=*/true);
      for (const Variant& a : values)
        for (const Variant& b : values) {
          const Variant both[] = {a, b};
          for (std::size_t bound : {std::size_t(2), std::size_t(1)}) {
            const std::span<const Variant> slots(both, bound);
            const std::string generic =
                Outcome([&] { return EvaluateTree(tree, slots).ToVariant(); });
            SCOPED_TRACE(t + " with " + Label(a) + ", " + Label(b) + " (" +
                         std::to_string(kinds.size()) + " kinds)");
            EXPECT_EQ(Outcome([&] { return e.Evaluate(slots); }), generic);
            const std::string isTrue = Outcome([&] { return Variant(e.IsTrue(slots)); });
            if (generic.rfind("error", 0) == 0)
              EXPECT_EQ(isTrue, generic);
            else
              EXPECT_EQ(
                  isTrue, Outcome([&] {
                    return Variant(ComparesEqualToTrue(EvaluateTree(tree, slots).ToVariant()));
                  }));
          }
        }
    }
}

// Slot cases with the values VBScript gives, at the edges the truth program decides itself: text
// positions in UTF-16 units, ill-formed bytes as U+FFFD, three-valued logic, and the values
// it must leave to the generic evaluator.
TEST(ParseOnce, SlotEdgesGiveVBScriptsValues) {
  struct Case {
    std::string_view expression;
    std::vector<Variant> slots;
    std::string_view expected;
  };
  const Case cases[] = {
      {"instr(a, b)",
       {Variant("a\xFF"
                "b"),
        Variant("\xEF\xBF\xBD")},
       "Long 2"},
      {"instr(a, b) = 2",
       {Variant("a\xFF"
                "b"),
        Variant("\xEF\xBF\xBD")},
       "Boolean True"},
      {"instr(a, b) = 3", {Variant("\xF0\x9F\x98\x80x"), Variant("x")}, "Boolean True"},
      {"instr(a, b) > 0", {Variant("\xF0\x9F\x98\x80"), Variant("\xF0\x9F")}, "Boolean False"},
      {"instr(a, b) = 2", {Variant("z\xC3\xBCrich"), Variant("\xC3\xBC")}, "Boolean True"},
      {"instr(a, \"ri\") = 3", {Variant("z\xC3\xBCrich")}, "Boolean True"},
      {"instr(a, b) > 0", {Variant(""), Variant("")}, "Boolean False"},
      {"instr(a, b) = 1", {Variant("x"), Variant("")}, "Boolean True"},
      {"instr(a, b) > 0", {Variant::Null(), Variant("x")}, "Null"},
      {"a > 1 and b", {Variant::Null(), Variant(false)}, "Boolean False"},
      {"a > 1 or b", {Variant::Null(), Variant(true)}, "Boolean True"},
      {"a > 1 or b > 1", {Variant::Null(), Variant(std::int16_t(0))}, "Null"},
      {"not a > 1", {Variant::Null()}, "Null"},
      {"a > 1", {Variant(std::nan(""))}, "error 5"},
      {"a > 1", {Variant(std::numeric_limits<double>::infinity())}, "error 6"},
      {"a = 0", {Variant()}, "Boolean True"},
      {"a = b", {Variant(1.5f), Variant(1.5)}, "Boolean True"},
      {"a < b", {Variant(true), Variant(std::int16_t(0))}, "Boolean True"},
      {"a > 1", {}, "error 9"},
      {"a > \"1\"", {Variant(std::int16_t(2))}, "Boolean True"},
      {"a > 1 and b", {Variant(std::int16_t(2)), Variant("x")}, "error 13"},
      {"a >= -100 and a <= 100", {Variant(-100.0)}, "Boolean True"},
  };
  for (const Case& c : cases) {
    const Expression e = Expression::Parse(c.expression, ParseOptions{kSlotNames});
    std::string got;
    try {
      got = testing::Describe(e.Evaluate(c.slots));
    } catch (const RuntimeError& err) {
      got = "error " + std::to_string(err.number());
    }
    EXPECT_EQ(got, c.expected) << c.expression;
  }
}

}  // namespace
}  // namespace vx::script
