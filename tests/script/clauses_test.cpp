// A tree taken apart into the clauses of its top And: for every binding of the declared kinds
// each clause gives a truth and never an error, the tree is True exactly when every clause is,
// and the tests read off a clause (a slot or an instr against a number) give the clause's truth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/script/evaluator.h"
#include "platform/script/parser.h"
#include "platform/script/scalar.h"
#include "platform/script/truth_program.h"
#include "platform/text.h"

namespace vx::script {
namespace {

using K = SlotKind;
const std::vector<std::string> kSlotNames = {"a", "b"};

// Values of the kind `kind`: finite numbers of every subtype, or text of every sort.
std::vector<Variant> ValuesOf(K kind) {
  if (kind == K::Number)
    return {Variant(std::int16_t(0)),
            Variant(std::int16_t(-1)),
            Variant(std::int32_t(500000)),
            Variant(std::int32_t(500001)),
            Variant(-0.0),
            Variant(99.95),
            Variant(-100.0),
            Variant(1e308),
            Variant(-1e308)};
  return {Variant(""),      Variant("ri"),
          Variant("paris"), Variant("z\xC3\xBCrich"),
          Variant("Ri"),    Variant("a\xFF"),
          Variant("\xC3"),  Variant("\xF0\x9F\x98\x80ri"),
          Variant("riri"),  Variant(std::string(300, 'r'))};
}

// The truth the tree `tree` gives with its root moved to `root`, evaluated generically; Other
// for an error or a value that is no truth.
Truth GenericTruth(const Tree& tree, NodeId root, std::span<const Variant> slots) {
  Tree sub = tree;
  sub.root = root;
  try {
    const Variant v = EvaluateTree(sub, slots).ToVariant();
    if (v.IsNull()) return Truth::Null;
    if (v.type() != VarType::Boolean) return Truth::Other;
    return v.AsBoolean() ? Truth::True : Truth::False;
  } catch (const RuntimeError&) {
    return Truth::Other;
  }
}

// The root of each clause: the operands of the top Ands, left to right.
void Conjuncts(const Tree& tree, NodeId id, std::vector<NodeId>& out) {
  if (const auto* b = std::get_if<BinaryNode>(&tree.nodes[id].data); b && b->op == BinaryOp::And) {
    Conjuncts(tree, b->left, out);
    Conjuncts(tree, b->right, out);
    return;
  }
  out.push_back(id);
}

TEST(Clauses, DecideTheTreeForEveryBindingOfTheDeclaredKinds) {
  struct Case {
    std::string text;
    std::vector<K> kinds;
    int clauses;  // expected, -1 for none
    int tests;    // clauses read as a slot or instr test
  } cases[] = {
      {"a >= -100 and a <= 100 and (b <= 45 and b >= -45)", {K::Number, K::Number}, 4, 4},
      {"a > 500000 and instr(b, \"ri\") > 0", {K::Number, K::Text}, 2, 2},
      {"0 < instr(b, \"ri\") and 5 > a", {K::Number, K::Text}, 2, 2},
      {"instr(b, \"ri\") = 1 and a = a", {K::Number, K::Text}, 2, 1},
      {"instr(b, \"\") = 1 and instr(b, \"\xC3\xBC\") > 1", {K::Number, K::Text}, 2, 2},
      {"(a > 1 or a < -1) and not b = \"ri\"", {K::Number, K::Text}, 2, 0},
      {"a > b", {K::Number, K::Number}, 1, 0},
      {"a = 1 and b > \"p\"", {K::Number, K::Text}, 2, 1},
      {"instr(b, b) > 0 and a <> 3", {K::Number, K::Text}, 2, 1},
      // No clauses: an operand that could raise, or whose kind is not known.
      {"a > 1 and a / b > 1", {K::Number, K::Number}, -1, 0},
      {"a > 1 and b", {K::Number, K::Text}, -1, 0},
      {"a > 1 or b > 1", {K::Number, K::Number}, 1, 0},
      {"a + 1 > 2 and b > 1", {K::Number, K::Number}, -1, 0},
      {"a > 1 and b > 1", {K::Number, K::Any}, -1, 0},
      {"a = \"1\" and b > 1", {K::Number, K::Number}, -1, 0},
      {"instr(a, \"1\") > 0", {K::Number, K::Text}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Tree tree = ParseTree(c.text, kSlotNames, /*fold=*/true);
    const auto clauses = TruthProgram::Clauses(tree, c.kinds);
    ASSERT_EQ(clauses ? static_cast<int>(clauses->size()) : -1, c.clauses);
    if (!clauses) continue;
    std::vector<NodeId> roots;
    Conjuncts(tree, tree.root, roots);
    ASSERT_EQ(roots.size(), clauses->size());
    int tests = 0;
    for (const auto& clause : *clauses)
      tests += clause.test || clause.textTest ? 1 : 0;
    EXPECT_EQ(tests, c.tests);
    for (const Variant& a : ValuesOf(c.kinds[0]))
      for (const Variant& b : ValuesOf(c.kinds[1])) {
        const Variant slots[] = {a, b};
        bool all = true;
        for (std::size_t k = 0; k < clauses->size(); ++k) {
          const TruthProgram::Clause& clause = (*clauses)[k];
          const Truth generic = GenericTruth(tree, roots[k], slots);
          ASSERT_NE(generic, Truth::Other) << "clause " << k << " can fail";
          all = all && generic == Truth::True;
          const Truth run = clause.program.Run(tree, slots);
          if (run != Truth::Other) {
            EXPECT_EQ(run, generic) << "clause " << k;
          }
          if (clause.test) {
            const double v = ScalarOf(slots[clause.test->slot]).number, w = clause.test->constant;
            EXPECT_EQ(ByOrder(clause.test->op, (v > w) - (v < w)), generic) << "clause " << k;
          }
          if (clause.textTest) {
            const Scalar found = Instr(ScalarOf(slots[clause.textTest->slot]),
                                       Scalar::Text(clause.textTest->needle));
            if (found.kind == Scalar::Kind::Number) {
              const double v = found.number, w = clause.textTest->constant;
              EXPECT_EQ(ByOrder(clause.textTest->op, (v > w) - (v < w)), generic) << "clause " << k;
            }
          }
        }
        EXPECT_EQ(GenericTruth(tree, tree.root, slots) == Truth::True, all);
      }
  }
}

}  // namespace
}  // namespace vx::script
