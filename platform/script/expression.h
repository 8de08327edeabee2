// A VBScript expression parsed once and evaluated any number of times, optionally with named
// slots whose values are bound at each evaluation.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/nodes.h"
#include "platform/script/truth_program.h"
#include "platform/variant.h"

namespace vx::script {

// How to read the text.
struct ParseOptions {
  // Names (compared ignoring ASCII case) that stand for values bound at evaluation: a name
  // equal to slotNames[i], bare or in [brackets], is slot i. Slot names take precedence over
  // the vb constants and the functions.
  std::vector<std::string> slotNames;
  // What the caller binds to slot i, where it knows (missing entries: any value). An
  // evaluation whose values do not match what was declared is still exact, only slower.
  std::vector<SlotKind> slotKinds = {};
};

// A parsed expression. Evaluate(slots) gives exactly what evaluating the text with slot i
// replaced by a literal of slots[i] gives: a slot counts as a literal for the comparison rules
// (a literal number makes text a number, literal text makes a number text). A value that no
// unsigned literal writes (a negative number, a Single) behaves as the literal with its sign
// folded in, e.g. Long -5 as "-5".
class Expression {
 public:
  // Parses `text`; raises the engine's compilation errors (and 28 / 7 beyond the limits).
  static Expression Parse(std::string_view text, const ParseOptions& options = {});

  // Evaluates with slot i bound to slots[i]; raises the engine's run-time errors (9 for a slot
  // without a value).
  Variant Evaluate(std::span<const Variant> slots = {}) const;

  // Whether the expression's value for these slots compares equal to True as Basic compares a
  // Variant with it (see ComparesEqualToTrue: text is read as a number, raising 13 when it is
  // none); saves building a Variant for the result.
  bool IsTrue(std::span<const Variant> slots = {}) const;

  // The parsed text, for a caller that takes the expression apart (see TruthProgram::Clauses).
  const Tree& Parsed() const { return tree_; }

 private:
  Expression(Tree tree, std::span<const SlotKind> kinds)
      : tree_(std::move(tree)), program_(TruthProgram::Build(tree_, kinds)) {}

  // False, True or Null from the truth program where it decides; Other where the tree must be
  // evaluated generically.
  Truth RunProgram(std::span<const Variant> slots) const {
    return program_ ? program_->Run(tree_, slots) : Truth::Other;
  }

  Tree tree_;                            // the parsed text
  std::optional<TruthProgram> program_;  // the tree's flat form, when it has one
};

// Reads `text` when it is exactly one unsigned numeric literal as the lexer reads it ("12"
// Integer, "2100000" Long, "12.5" and "1e5" Double, "007" Integer 7, "&hff" Integer 255) into
// `out`, negated when `negate` is set (as a sign written before the literal gives it). Returns
// false, leaving `out` alone, for any other text ("-3", " 3", "", "1,000", "1e", "1e999").
bool ReadNumberLiteral(std::string_view text, bool negate, Variant& out);

}  // namespace vx::script
