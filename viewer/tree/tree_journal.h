// The viewer's undo journal: every change of an object tree's structure (items added, moved,
// removed), visibility and client data, kept in steps that undo and redo as a whole (a panel
// action, a user command). Removed items stay detached in the tree while a step can bring them
// back, so an undo restores them under the same IDs, with everything they held; they are freed
// once no step can.
//
// Changes made outside an open step form a step of their own, closed by the next Begin, Undo or
// Redo. A new step clears what could be redone. The oldest steps are dropped beyond kMaxSteps
// or kMaxChanges changes in all.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "viewer/tree/object_tree.h"
#include "viewer/tree/tree_recorder.h"

namespace vx::viewer {

class TreeJournal : private TreeRecorder {
 public:
  // Steps kept at most, and changes in all of them.
  static constexpr std::size_t kMaxSteps = 100;
  static constexpr std::size_t kMaxChanges = std::size_t{16} << 20;

  // Records the changes of `tree` from now on, until the journal ends.
  explicit TreeJournal(ObjectTree& tree);
  // Stops recording and frees what only the journal kept.
  ~TreeJournal() override;
  TreeJournal(const TreeJournal&) = delete;
  TreeJournal& operator=(const TreeJournal&) = delete;

  // Opens a step named `name` (nestable: the outermost one counts). A step without a name is
  // named after what it does ("Delete", "Group", "New Items", "Move", "Show and Hide",
  // "Change").
  void Begin(std::string name);
  // Closes the step Begin opened; a step that recorded nothing is dropped.
  void End();
  // Undoes what the open step recorded so far and drops it (a command that gave up), then
  // closes it as End does.
  void Abandon();

  // Opens a step for its lifetime.
  class Step {
   public:
    Step(TreeJournal& journal, std::string name) : journal_(journal) {
      journal_.Begin(std::move(name));
    }
    ~Step() { journal_.End(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    TreeJournal& journal_;
  };

  bool CanUndo() const;
  bool CanRedo() const { return !redo_.empty(); }
  // The names of the step Undo and Redo would take back or do again (empty when none).
  std::string UndoName() const;
  std::string RedoName() const;
  // Undoes the last step (closing a step of loose changes first); false when there is none or
  // it could not be undone (then the journal is cleared, the tree as far as it got).
  bool Undo();
  // Does the last undone step again; false when there is none (or as Undo).
  bool Redo();
  // The items the last Undo or Redo added, moved or removed, with their parents before and
  // after (not the ones whose visibility or client data alone changed).
  const std::vector<ItemId>& Touched() const { return touched_; }
  // Forgets every step, freeing what only they kept.
  void Clear();
  // Steps that can be undone and redone.
  std::size_t UndoSteps() const { return undo_.size() + (loose_ ? 1 : 0); }
  std::size_t RedoSteps() const { return redo_.size(); }

 private:
  struct Change {
    enum class Kind : std::uint8_t { Added, Moved, Detached, Visibility, ClientData };
    Kind kind;
    bool visible = false;  // Visibility: the value before
    ItemId id = 0;
    ItemId parent = 0;  // Moved, Detached: where it stood; Added: where it stands (once undone)
    ItemId next = 0;    // its next sibling there (0: last)
    std::uint32_t data = 0;  // ClientData: index into the step's texts
  };
  struct ClientData {
    std::string key;
    std::optional<std::string> before, after;
  };
  struct Record {
    std::string name;
    std::vector<Change> changes;
    std::vector<ClientData> texts;
    ItemId firstAdded = 0;  // the first item the step added (IDs only grow); 0: none
  };

  void Added(ItemId id) override;
  void Moved(ItemId id, ItemId oldParent, ItemId oldNext) override;
  void Detached(ItemId id, ItemId oldParent, ItemId oldNext) override;
  void VisibilityChanged(ItemId id, bool wasVisible) override;
  void ClientDataChanged(ItemId id, std::string_view key, const std::optional<std::string>& old,
                         std::string_view text) override;

  // The step changes go to: the open one, else one of loose changes.
  Record& Current();
  // Files a closed step, clearing the redo steps and dropping the oldest beyond the limits.
  void File(Record record);
  // Closes the step of loose changes.
  void CloseLoose();
  // Takes back (undo) or does again the changes of `record`; false when one cannot be.
  bool Replay(Record& record, bool undo);
  // Frees the items only `record` keeps: removed ones while it is done (`done`), added ones
  // while it is undone.
  void Free(const Record& record, bool done);
  // Where `id` stands: its parent and next sibling.
  std::pair<ItemId, ItemId> PlaceOf(ItemId id) const;

  ObjectTree& tree_;
  std::deque<Record> undo_;      // done, oldest first
  std::vector<Record> redo_;     // undone, the next to redo last
  std::optional<Record> open_;   // the step Begin opened
  std::optional<Record> loose_;  // changes made outside a step
  int depth_ = 0;                // Begin calls not yet ended
  bool replaying_ = false;       // the journal's own changes are not recorded
  std::size_t changes_ = 0;      // changes in undo_ and redo_
  std::vector<ItemId> touched_;
};

}  // namespace vx::viewer
