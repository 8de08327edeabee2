// A tree made only of comparisons (of slots, constants and instr of them) joined by And, Or
// and Not, flattened into steps that run over a small stack of truths. No node of such a tree
// has a side effect, so when a step meets a case that only the generic evaluator decides, the
// run gives up and the caller evaluates the whole tree generically.
//
// VBScript's And and Or evaluate both operands. Where the right operand provably gives a
// truth for every row (comparisons of numbers with numbers and of text with text, by the kinds
// the caller declares for its slots), a left operand that already decides (False for And, True
// for Or: False And Null is False, True Or Null is True) skips it; the run checks that the
// bound values are of the declared kinds and otherwise gives the tree to the generic
// evaluator.
//
// A tree that is an And of such operands can also be taken apart into its clauses, each a
// program of its own: a caller that runs them in another order, over many rows, learns which
// rows cannot give True without evaluating the rest of each row.
//
// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/script/nodes.h"
#include "platform/script/scalar.h"

namespace vx::script {

class TruthProgram {
 public:
  struct Clause;
  // A comparison of a slot with a number constant, written with the slot on the left
  // ("5 < [a]" is "[a] > 5").
  struct SlotTest {
    std::uint32_t slot = 0;
    BinaryOp op = BinaryOp::Equal;
    double constant = 0;
  };
  // A comparison of instr(slot, needle), a text slot and a text constant of well-formed UTF-8,
  // with a number constant, written with the instr on the left.
  struct TextTest {
    std::uint32_t slot = 0;
    std::string needle;
    BinaryOp op = BinaryOp::Equal;
    double constant = 0;
  };

  // The program of `tree`, or nullopt when the tree has any other node or nests deeper than
  // the stack. `kinds` are what the caller binds to its slots.
  static std::optional<TruthProgram> Build(const Tree& tree, std::span<const SlotKind> kinds = {});

  // The operands of the Ands at the top of `tree` (a tree whose root is no And is one clause),
  // when each of them gives False, True or Null, never an error, for every binding of the
  // declared `kinds`. For such a binding the tree then gives True exactly when every clause
  // gives True, whatever order they are evaluated in. Nullopt when any clause could raise or
  // has no program.
  static std::optional<std::vector<Clause>> Clauses(const Tree& tree,
                                                    std::span<const SlotKind> kinds);

  // False, True or Null, as evaluating `tree` (the one built from) with these slots gives;
  // Other when the tree must be evaluated generically.
  Truth Run(const Tree& tree, std::span<const Variant> slots) const;

 private:
  // Deepest stack of truths a program may use.
  static constexpr std::size_t kMaxStack = 64;

  // Where a comparison's operand comes from: a slot, a constant read once when the program
  // is built (text as a slice of the tree's pool, which moves with the tree), or an instr.
  struct Operand {
    enum class Kind : std::uint8_t { Slot, Number, Text, Null, Other, Instr };
    Kind kind = Kind::Other;
    std::uint32_t index = 0;   // Slot: the slot number; Instr: the index in instrs_
    std::uint32_t offset = 0;  // Text: where it starts in the pool
    std::uint32_t length = 0;  // Text: its length in bytes
    double number = 0;         // Number: the value
  };
  // One step: a comparison pushes a truth, And / Or combine the top two, Not the top one.
  // SlotNumber and NumberSlot are comparisons of a slot with a number constant, on either
  // side, read straight into doubles when the slot holds a number.
  // Skip, for And (Or), jumps to `target` when the top truth is False (True): the right
  // operand that follows it cannot fail, and the Logic step it ends with would keep the top.
  struct Step {
    enum class Kind : std::uint8_t { SlotNumber, NumberSlot, Compare, Logic, Not, Skip };
    Kind kind = Kind::Compare;
    BinaryOp op = BinaryOp::Equal;
    std::uint32_t target = 0;  // for Skip: the step after the Logic step
    Operand left, right;       // for Compare
  };

  // Appends the steps of node `id`, run with `height` truths on the stack; false when it is
  // no node a program holds.
  bool Emit(const Tree& tree, NodeId id, std::size_t height);
  // Whether node `id` gives False, True or Null for every binding of the declared kinds.
  bool CannotFail(const Tree& tree, NodeId id) const;
  // The kind of value node `id` is for every such binding; Any when that is not known.
  SlotKind KindOf(const Tree& tree, NodeId id) const;
  // The operand for node `id`: a leaf, or (with `call`) instr of two leaves; nullopt else.
  std::optional<Operand> OperandOf(const Tree& tree, NodeId id, bool call);
  // The value of an operand other than instr for this run.
  static Scalar ReadLeaf(const Operand& o, std::string_view pool, std::span<const Variant> slots);
  // The value of an instr operand for this run.
  Scalar ReadInstr(const Operand& o, std::string_view pool, std::span<const Variant> slots) const;

  std::vector<Step> steps_;                     // in the order they run
  std::vector<std::array<Operand, 2>> instrs_;  // the arguments of each instr operand
  std::size_t slotCount_ = 0;                   // slots read: one more than the highest
  std::vector<SlotKind> kinds_;                 // the declared kinds of the slots
  bool checksKinds_ = false;                    // a Skip step relies on kinds_
};

// One clause of a tree (see TruthProgram::Clauses).
struct TruthProgram::Clause {
  TruthProgram program;              // the clause alone, run with the tree and all its slots
  std::vector<std::uint32_t> slots;  // the slots it reads, ascending
  std::optional<SlotTest> test;      // when it compares a Number slot with a number constant
  std::optional<TextTest> textTest;  // when it compares instr of a Text slot with a number
};

}  // namespace vx::script
