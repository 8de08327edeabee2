/*
 * Turns the tree's change notices into steps and replays them backwards or forwards. A notice
 * lands in the open step, or in a loose one when none is open; File puts a closed step on undo_,
 * and Undo and Redo pass it between the two stacks. Items taken out of the tree stay detached
 * there, so File and Clear hand a stacked step to Free before dropping it, with a flag telling
 * which stack it was on. Replay changes the same tree that reports to the journal, so notices are
 * ignored while it runs.
 */
#include "viewer/tree/tree_journal.h"

#include <algorithm>

namespace vx::viewer {

TreeJournal::TreeJournal(ObjectTree& tree) : tree_(tree) {
  tree_.SetRecorder(this);
}

TreeJournal::~TreeJournal() {
  tree_.SetRecorder(nullptr);
  Clear();
}

void TreeJournal::Clear() {
  // Filed first, so that the items the loose step detached are freed with those of undo_.
  CloseLoose();
  for (const Record& r : undo_)
    Free(r, true);
  for (const Record& r : redo_)
    Free(r, false);
  undo_.clear();
  redo_.clear();
  changes_ = 0;
}

TreeJournal::Record& TreeJournal::Current() {
  if (open_) return *open_;
  if (!loose_) loose_ = Record{"Change", {}, {}, 0};
  return *loose_;
}

void TreeJournal::Begin(std::string name) {
  // An inner Begin only counts, and its name is dropped.
  if (depth_++ > 0) return;
  CloseLoose();
  open_ = Record{std::move(name), {}, {}, 0};
}

void TreeJournal::End() {
  // An unmatched End does nothing. After two Begins the first End lowers the count to 1 and the
  // second files the step.
  if (depth_ == 0 || --depth_ > 0) return;
  Record record = std::move(*open_);
  open_.reset();
  File(std::move(record));
}

void TreeJournal::Abandon() {
  if (depth_ == 0) return;
  // Nested steps share one record, so giving up an inner one also takes back what the outer one
  // did so far.
  if (open_) {
    // Undone at once, the step keeps only what it added: that is freed.
    Replay(*open_, true);
    Free(*open_, false);
    // With no changes left, File drops the record at the outermost End.
    open_->changes.clear();
    open_->texts.clear();
  }
  End();
}

void TreeJournal::CloseLoose() {
  if (!loose_) return;
  Record record = std::move(*loose_);
  loose_.reset();
  File(std::move(record));
}

namespace {

// A name for a step opened without one, from what it did.
template <typename Changes, typename Kind>
std::string NameFrom(const Changes& changes, Kind added, Kind moved, Kind detached,
                     Kind visibility) {
  bool adds = false, moves = false, visibilities = false;
  for (const auto& c : changes) {
    // One removal settles the name, whatever else the step did. Without one, a step that adds an
    // item and moves three others is a "Group".
    if (c.kind == detached) return "Delete";
    adds = adds || c.kind == added;
    moves = moves || c.kind == moved;
    visibilities = visibilities || c.kind == visibility;
  }
  if (adds && moves) return "Group";
  if (adds) return "New Items";
  if (moves) return "Move";
  if (visibilities) return "Show and Hide";
  return "Change";
}

}  // namespace

void TreeJournal::File(Record record) {
  // Returning here leaves redo_ alone, so a command that changed nothing does not cost the user
  // the redo steps.
  if (record.changes.empty()) return;
  if (record.name.empty())
    record.name = NameFrom(record.changes, Change::Kind::Added, Change::Kind::Moved,
                           Change::Kind::Detached, Change::Kind::Visibility);
  for (const Record& r : redo_) {
    // A redo step is undone, so the items it holds detached are the ones it added: hence false.
    Free(r, false);
    changes_ -= r.changes.size();
  }
  redo_.clear();
  changes_ += record.changes.size();
  undo_.push_back(std::move(record));
  // The oldest go first, but the step just done stays however large it is.
  while (undo_.size() > 1 && (undo_.size() > kMaxSteps || changes_ > kMaxChanges)) {
    // Once this step is gone no undo can restore what it removed.
    Free(undo_.front(), true);
    changes_ -= undo_.front().changes.size();
    undo_.pop_front();
  }
}

void TreeJournal::Free(const Record& record, bool done) {
  const Change::Kind owned = done ? Change::Kind::Detached : Change::Kind::Added;
  for (const Change& c : record.changes)
    if (c.kind == owned && tree_.IsDetached(c.id)) tree_.Discard(c.id);
}

std::pair<ItemId, ItemId> TreeJournal::PlaceOf(ItemId id) const {
  return {tree_.Parent(id), tree_.NextSibling(id)};
}

void TreeJournal::Added(ItemId id) {
  if (replaying_) return;
  Record& r = Current();
  // An item added under an item this step added goes (and comes back) with its parent.
  const ItemId parent = tree_.Parent(id);
  // With firstAdded 40, a parent of 57 is new in this step and carries the item along; a parent of
  // 12 stood there before, so the item needs its own entry.
  if (r.firstAdded != 0 && parent >= r.firstAdded) return;
  if (r.firstAdded == 0) r.firstAdded = id;
  r.changes.push_back({Change::Kind::Added, false, id, 0, 0, 0});
}

void TreeJournal::Moved(ItemId id, ItemId oldParent, ItemId oldNext) {
  if (replaying_) return;
  Current().changes.push_back({Change::Kind::Moved, false, id, oldParent, oldNext, 0});
}

void TreeJournal::Detached(ItemId id, ItemId oldParent, ItemId oldNext) {
  if (replaying_) return;
  Current().changes.push_back({Change::Kind::Detached, false, id, oldParent, oldNext, 0});
}

void TreeJournal::VisibilityChanged(ItemId id, bool wasVisible) {
  if (replaying_) return;
  Record& r = Current();
  // An item this step added comes back as it was when the step ended: nothing to record.
  if (r.firstAdded != 0 && id >= r.firstAdded) return;
  r.changes.push_back({Change::Kind::Visibility, wasVisible, id, 0, 0, 0});
}

void TreeJournal::ClientDataChanged(ItemId id, std::string_view key,
                                    const std::optional<std::string>& old, std::string_view text) {
  if (replaying_) return;
  Record& r = Current();
  // As with visibility, undoing the add takes the item away together with its data.
  if (r.firstAdded != 0 && id >= r.firstAdded) return;
  r.texts.push_back({std::string(key), old, std::string(text)});
  r.changes.push_back(
      {Change::Kind::ClientData, false, id, 0, 0, static_cast<std::uint32_t>(r.texts.size() - 1)});
}

bool TreeJournal::CanUndo() const {
  // Loose changes are not in undo_ yet, but Undo files them before it looks there.
  return !undo_.empty() || (loose_ && !loose_->changes.empty());
}

std::string TreeJournal::UndoName() const {
  if (loose_ && !loose_->changes.empty()) return loose_->name;
  return undo_.empty() ? std::string() : undo_.back().name;
}

std::string TreeJournal::RedoName() const {
  return redo_.empty() ? std::string() : redo_.back().name;
}

bool TreeJournal::Replay(Record& record, bool undo) {
  replaying_ = true;
  bool ok = true;
  const auto touch = [this](ItemId id, ItemId parent) {
    touched_.push_back(id);
    if (parent != 0) touched_.push_back(parent);
  };
  const auto apply = [&](Change& c) {
    switch (c.kind) {
      case Change::Kind::Added:
        if (undo) {
          // Read before the item is detached: the notice stored no place, and redo needs one to
          // restore it to.
          const auto [parent, next] = PlaceOf(c.id);
          c.parent = parent;
          c.next = next;
          touch(c.id, parent);
          return tree_.Detach(c.id);
        }
        touch(c.id, c.parent);
        return tree_.Restore(c.id, c.parent, c.next);
      case Change::Kind::Moved: {
        // The place it moves from is where it goes back to next time.
        const auto [parent, next] = PlaceOf(c.id);
        touch(c.id, parent);
        touch(c.id, c.parent);
        const bool moved = tree_.Move(c.id, c.parent, c.next);
        // One entry serves both directions: for an item moved from parent 2 to 3 it holds 2, undo
        // puts it back under 2 and leaves 3 here for redo.
        c.parent = parent;
        c.next = next;
        return moved;
      }
      case Change::Kind::Detached:
        touch(c.id, c.parent);
        if (undo) return tree_.Restore(c.id, c.parent, c.next);
        return tree_.Detach(c.id);
      case Change::Kind::Visibility:
        // The old value is enough, since the change flipped it.
        tree_.SetVisible(c.id, undo ? c.visible : !c.visible);
        return true;
      case Change::Kind::ClientData: {
        const ClientData& t = record.texts[c.data];
        const std::optional<std::string>& text = undo ? t.before : t.after;
        // No text before means the key had no entry, so undo erases it rather than leaving an
        // empty one.
        if (text)
          tree_.SetClientData(c.id, t.key, *text);
        else
          tree_.EraseClientData(c.id, t.key);
        return true;
      }
    }
    return false;
  };
  // Undo runs from the last change to the first, because a stored place refers to the tree as it
  // was just before that change. Either direction stops at the first change the tree refuses, with
  // the earlier ones already applied.
  if (undo) {
    for (auto it = record.changes.rbegin(); ok && it != record.changes.rend(); ++it)
      ok = apply(*it);
  } else {
    for (auto it = record.changes.begin(); ok && it != record.changes.end(); ++it)
      ok = apply(*it);
  }
  replaying_ = false;
  return ok;
}

bool TreeJournal::Undo() {
  CloseLoose();
  touched_.clear();
  if (undo_.empty() || depth_ > 0) return false;
  Record record = std::move(undo_.back());
  undo_.pop_back();
  if (!Replay(record, true)) {
    // The tree is no longer what the journal knows: nothing it holds can be replayed.
    changes_ -= record.changes.size();
    Clear();
    return false;
  }
  // changes_ stays as it is, since it counts both stacks.
  redo_.push_back(std::move(record));
  return true;
}

bool TreeJournal::Redo() {
  // If there are loose changes, filing them clears redo_, and the call returns false.
  CloseLoose();
  touched_.clear();
  if (redo_.empty() || depth_ > 0) return false;
  Record record = std::move(redo_.back());
  redo_.pop_back();
  if (!Replay(record, false)) {
    changes_ -= record.changes.size();
    Clear();
    return false;
  }
  undo_.push_back(std::move(record));
  return true;
}

}  // namespace vx::viewer
