// The compiled query's fast path: query/compiled_query.h says how it stays exact.
#include "platform/script/truth_program.h"

#include <algorithm>
#include <utility>

#include "platform/script/builtins.h"

namespace vx::script {

namespace {

bool IsComparison(BinaryOp op) {
  return op >= BinaryOp::Equal && op <= BinaryOp::GreaterEqual;
}
static_assert(int(BinaryOp::GreaterEqual) - int(BinaryOp::Equal) == 5);

// The comparison that gives the same truth with its operands swapped.
BinaryOp Swapped(BinaryOp op) {
  switch (op) {
    case BinaryOp::Less:
      return BinaryOp::Greater;
    case BinaryOp::Greater:
      return BinaryOp::Less;
    case BinaryOp::LessEqual:
      return BinaryOp::GreaterEqual;
    case BinaryOp::GreaterEqual:
      return BinaryOp::LessEqual;
    default:
      return op;  // = and <>
  }
}

// The operands of the Ands at the top of node `id`, left to right.
void CollectConjuncts(const Tree& tree, NodeId id, std::vector<NodeId>& out) {
  if (id < tree.nodes.size())
    if (const auto* b = std::get_if<BinaryNode>(&tree.nodes[id].data);
        b && b->op == BinaryOp::And) {
      CollectConjuncts(tree, b->left, out);
      CollectConjuncts(tree, b->right, out);
      return;
    }
  out.push_back(id);
}

// The slots node `id` reads.
void CollectSlots(const Tree& tree, NodeId id, std::vector<std::uint32_t>& out) {
  if (id >= tree.nodes.size()) return;
  const Node& node = tree.nodes[id];
  if (const auto* s = std::get_if<SlotNode>(&node.data)) {
    out.push_back(s->slot);
  } else if (const auto* u = std::get_if<UnaryNode>(&node.data)) {
    CollectSlots(tree, u->operand, out);
  } else if (const auto* b = std::get_if<BinaryNode>(&node.data)) {
    CollectSlots(tree, b->left, out);
    CollectSlots(tree, b->right, out);
  } else if (const auto* c = std::get_if<CallNode>(&node.data)) {
    for (std::uint32_t i = 0; i < c->argc && i < kMaxCallArgs; ++i)
      CollectSlots(tree, c->args[i], out);
  }
}

}  // namespace

std::optional<TruthProgram> TruthProgram::Build(const Tree& tree, std::span<const SlotKind> kinds) {
  TruthProgram p;
  p.kinds_.assign(kinds.begin(), kinds.end());
  if (tree.nodes.empty() || !p.Emit(tree, tree.root, 0)) return std::nullopt;
  return p;
}

std::optional<std::vector<TruthProgram::Clause>> TruthProgram::Clauses(
    const Tree& tree, std::span<const SlotKind> kinds) {
  if (tree.nodes.empty()) return std::nullopt;
  TruthProgram whole;
  whole.kinds_.assign(kinds.begin(), kinds.end());
  std::vector<NodeId> conjuncts;
  CollectConjuncts(tree, tree.root, conjuncts);
  std::vector<Clause> clauses;
  for (const NodeId id : conjuncts) {
    if (!whole.CannotFail(tree, id)) return std::nullopt;
    Clause clause;
    CollectSlots(tree, id, clause.slots);
    std::sort(clause.slots.begin(), clause.slots.end());
    clause.slots.erase(std::unique(clause.slots.begin(), clause.slots.end()), clause.slots.end());
    // The clause checks the kinds of its own slots only: the others are not bound for it.
    TruthProgram& p = clause.program;
    p.kinds_.assign(whole.kinds_.size(), SlotKind::Any);
    for (const std::uint32_t s : clause.slots)
      if (s < whole.kinds_.size()) p.kinds_[s] = whole.kinds_[s];
    if (!p.Emit(tree, id, 0)) return std::nullopt;
    if (const auto* b = std::get_if<BinaryNode>(&tree.nodes[id].data); b && IsComparison(b->op)) {
      const auto nodeOf = [&](NodeId n) {
        return n < tree.nodes.size() ? &tree.nodes[n] : nullptr;
      };
      const auto slotOf = [&](NodeId n, SlotKind kind) -> std::optional<std::uint32_t> {
        const Node* node = nodeOf(n);
        if (const auto* s = node ? std::get_if<SlotNode>(&node->data) : nullptr;
            s && whole.KindOf(tree, n) == kind)
          return s->slot;
        return std::nullopt;
      };
      const auto constantOf = [&](NodeId n, Scalar::Kind kind) -> std::optional<Scalar> {
        const Node* node = nodeOf(n);
        const auto* l = node ? std::get_if<LiteralNode>(&node->data) : nullptr;
        if (!l) return std::nullopt;
        const Scalar value = ScalarOf(l->value, tree.pool);
        if (value.kind != kind) return std::nullopt;
        return value;
      };
      // instr(text slot, text constant): the slot and the needle.
      const auto instrOf = [&](NodeId n) -> std::optional<std::pair<std::uint32_t, std::string>> {
        const Node* node = nodeOf(n);
        const auto* c = node ? std::get_if<CallNode>(&node->data) : nullptr;
        if (!c || !c->function || c->function->name != "instr" || c->argc != 2) return std::nullopt;
        const auto slot = slotOf(c->args[0], SlotKind::Text);
        const auto needle = constantOf(c->args[1], Scalar::Kind::Text);
        if (!slot || !needle || !IsWellFormedUtf8(needle->text)) return std::nullopt;
        return std::pair{*slot, std::string(needle->text)};
      };
      const auto numberOf = [&](NodeId n) -> std::optional<double> {
        if (const auto c = constantOf(n, Scalar::Kind::Number)) return c->number;
        return std::nullopt;
      };
      const std::optional<double> leftNumber = numberOf(b->left), rightNumber = numberOf(b->right);
      if (const auto s = slotOf(b->left, SlotKind::Number); s && rightNumber)
        clause.test = SlotTest{*s, b->op, *rightNumber};
      else if (const auto s2 = slotOf(b->right, SlotKind::Number); s2 && leftNumber)
        clause.test = SlotTest{*s2, Swapped(b->op), *leftNumber};
      else if (auto i = instrOf(b->left); i && rightNumber)
        clause.textTest = TextTest{i->first, std::move(i->second), b->op, *rightNumber};
      else if (auto i2 = instrOf(b->right); i2 && leftNumber)
        clause.textTest = TextTest{i2->first, std::move(i2->second), Swapped(b->op), *leftNumber};
    }
    clauses.push_back(std::move(clause));
  }
  return clauses;
}

SlotKind TruthProgram::KindOf(const Tree& tree, NodeId id) const {
  if (id >= tree.nodes.size()) return SlotKind::Any;
  const Node& node = tree.nodes[id];
  if (const auto* s = std::get_if<SlotNode>(&node.data))
    return s->slot < kinds_.size() ? kinds_[s->slot] : SlotKind::Any;
  if (const auto* l = std::get_if<LiteralNode>(&node.data)) {
    switch (ScalarOf(l->value, tree.pool).kind) {
      case Scalar::Kind::Number:
        return SlotKind::Number;
      case Scalar::Kind::Text:
        return SlotKind::Text;
      default:
        return SlotKind::Any;
    }
  }
  // instr of two texts is where the second stands in the first: a number, whatever they hold.
  if (const auto* c = std::get_if<CallNode>(&node.data);
      c && c->function && c->function->name == "instr" && c->argc == 2 &&
      KindOf(tree, c->args[0]) == SlotKind::Text && KindOf(tree, c->args[1]) == SlotKind::Text)
    return SlotKind::Number;
  return SlotKind::Any;
}

bool TruthProgram::CannotFail(const Tree& tree, NodeId id) const {
  if (id >= tree.nodes.size()) return false;
  const Node& node = tree.nodes[id];
  if (const auto* b = std::get_if<BinaryNode>(&node.data)) {
    if (IsComparison(b->op)) {
      // Number with number and text with text compare by order: always True or False.
      const SlotKind left = KindOf(tree, b->left);
      return left != SlotKind::Any && left == KindOf(tree, b->right);
    }
    return (b->op == BinaryOp::And || b->op == BinaryOp::Or) && CannotFail(tree, b->left) &&
           CannotFail(tree, b->right);
  }
  if (const auto* u = std::get_if<UnaryNode>(&node.data); u && u->op == UnaryOp::Not)
    return CannotFail(tree, u->operand);
  return false;
}

bool TruthProgram::Emit(const Tree& tree, NodeId id, std::size_t height) {
  if (id >= tree.nodes.size() || height >= kMaxStack) return false;
  const Node& node = tree.nodes[id];
  if (const auto* b = std::get_if<BinaryNode>(&node.data)) {
    if (IsComparison(b->op)) {
      const auto left = OperandOf(tree, b->left, true), right = OperandOf(tree, b->right, true);
      if (!left || !right) return false;
      using K = Operand::Kind;
      const Step::Kind kind =
          left->kind == K::Slot && right->kind == K::Number   ? Step::Kind::SlotNumber
          : left->kind == K::Number && right->kind == K::Slot ? Step::Kind::NumberSlot
                                                              : Step::Kind::Compare;
      steps_.push_back({kind, b->op, 0, *left, *right});
      return true;
    }
    if (b->op != BinaryOp::And && b->op != BinaryOp::Or) return false;
    if (!Emit(tree, b->left, height)) return false;
    std::optional<std::size_t> skip;
    if (CannotFail(tree, b->right)) {
      skip = steps_.size();
      steps_.push_back({Step::Kind::Skip, b->op, 0, {}, {}});
      checksKinds_ = true;
    }
    if (!Emit(tree, b->right, height + 1)) return false;
    steps_.push_back({Step::Kind::Logic, b->op, 0, {}, {}});
    if (skip) steps_[*skip].target = static_cast<std::uint32_t>(steps_.size());
    return true;
  }
  if (const auto* u = std::get_if<UnaryNode>(&node.data); u && u->op == UnaryOp::Not) {
    if (!Emit(tree, u->operand, height)) return false;
    steps_.push_back({Step::Kind::Not, BinaryOp::Equal, 0, {}, {}});
    return true;
  }
  return false;
}

std::optional<TruthProgram::Operand> TruthProgram::OperandOf(const Tree& tree, NodeId id,
                                                             bool call) {
  if (id >= tree.nodes.size()) return std::nullopt;
  const Node& node = tree.nodes[id];
  Operand o;
  if (const auto* s = std::get_if<SlotNode>(&node.data)) {
    o.kind = Operand::Kind::Slot;
    o.index = s->slot;
    slotCount_ = std::max(slotCount_, std::size_t(s->slot) + 1);
    return o;
  }
  if (const auto* l = std::get_if<LiteralNode>(&node.data)) {
    const Scalar value = ScalarOf(l->value, tree.pool);
    switch (value.kind) {
      case Scalar::Kind::Number:
        o.kind = Operand::Kind::Number;
        o.number = value.number;
        break;
      case Scalar::Kind::Text:
        o.kind = Operand::Kind::Text;
        o.offset = l->value.offset;
        o.length = l->value.length;
        break;
      case Scalar::Kind::Null:
        o.kind = Operand::Kind::Null;
        break;
      case Scalar::Kind::Other:
        o.kind = Operand::Kind::Other;
        break;
    }
    return o;
  }
  const auto* c = std::get_if<CallNode>(&node.data);
  if (!call || !c || !c->function || c->function->name != "instr" || c->argc != 2)
    return std::nullopt;
  const auto hay = OperandOf(tree, c->args[0], false), needle = OperandOf(tree, c->args[1], false);
  if (!hay || !needle) return std::nullopt;
  instrs_.push_back({*hay, *needle});
  o.kind = Operand::Kind::Instr;
  o.index = std::uint32_t(instrs_.size() - 1);
  return o;
}

inline Scalar TruthProgram::ReadLeaf(const Operand& o, std::string_view pool,
                                     std::span<const Variant> slots) {
  switch (o.kind) {
    case Operand::Kind::Slot:
      return ScalarOf(slots[o.index]);  // Run has checked that every slot is bound
    case Operand::Kind::Number:
      return Scalar::Of(o.number);
    case Operand::Kind::Text:
      return Scalar::Text(pool.substr(o.offset, o.length));
    case Operand::Kind::Null:
      return Scalar::Null();
    default:
      return {};
  }
}

Scalar TruthProgram::ReadInstr(const Operand& o, std::string_view pool,
                               std::span<const Variant> slots) const {
  const auto& args = instrs_[o.index];
  return Instr(ReadLeaf(args[0], pool, slots), ReadLeaf(args[1], pool, slots));
}

Truth TruthProgram::Run(const Tree& tree, std::span<const Variant> slots) const {
  // Every node is evaluated (no operator skips an operand), so an unbound slot is an error.
  if (slots.size() < slotCount_) return Truth::Other;
  if (checksKinds_) {
    // The skips hold only for values of the declared kinds.
    for (std::size_t i = 0; i < kinds_.size() && i < slots.size(); ++i) {
      const bool ok =
          kinds_[i] == SlotKind::Any ||
          (kinds_[i] == SlotKind::Text ? slots[i].IsString()
                                       : ScalarOf(slots[i]).kind == Scalar::Kind::Number);
      if (!ok) return Truth::Other;
    }
  }
  std::array<Truth, kMaxStack> stack;
  std::size_t top = 0;
  const auto order = [](double a, double b) { return (a > b) - (a < b); };
  for (std::size_t at = 0; at < steps_.size(); ++at) {
    const Step& step = steps_[at];
    switch (step.kind) {
      case Step::Kind::SlotNumber:
      case Step::Kind::NumberSlot: {
        const bool slotLeft = step.kind == Step::Kind::SlotNumber;
        const Scalar x = ScalarOf(slots[(slotLeft ? step.left : step.right).index]);
        if (x.kind == Scalar::Kind::Number) {
          const double c = (slotLeft ? step.right : step.left).number;
          stack[top++] = ByOrder(step.op, slotLeft ? order(x.number, c) : order(c, x.number));
          break;
        }
        [[fallthrough]];  // text, Null or Other: the general comparison
      }
      case Step::Kind::Compare: {
        const auto read = [&](const Operand& o) {
          return o.kind == Operand::Kind::Instr ? ReadInstr(o, tree.pool, slots)
                                                : ReadLeaf(o, tree.pool, slots);
        };
        const Truth t = Compare(step.op, read(step.left), read(step.right));
        if (t == Truth::Other) return Truth::Other;
        stack[top++] = t;
        break;
      }
      case Step::Kind::Logic:
        --top;
        stack[top - 1] = Combine(step.op, stack[top - 1], stack[top]);
        break;
      case Step::Kind::Not:
        stack[top - 1] = Negation(stack[top - 1]);
        break;
      case Step::Kind::Skip:
        if (stack[top - 1] == (step.op == BinaryOp::And ? Truth::False : Truth::True))
          at = step.target - 1;  // the loop steps past the Logic step
        break;
    }
  }
  return stack[0];
}

}  // namespace vx::script
