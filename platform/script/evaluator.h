// The evaluator: walks a parsed tree bottom-up over Values, with the slots bound to the values
// of one evaluation.
#pragma once

#include <optional>
#include <span>

#include "platform/script/nodes.h"
#include "platform/script/value.h"

namespace vx::script {

// Evaluates `tree`; slot i reads slots[i] as a literal of that value (9 when out of range).
Value EvaluateTree(const Tree& tree, std::span<const Variant> slots);

// The value of node `id`, all of whose operands are constants, as a constant (its text added
// to the pool); nullopt when evaluating it raises an error or its text is long.
std::optional<Constant> FoldConstant(Tree& tree, NodeId id);

}  // namespace vx::script
