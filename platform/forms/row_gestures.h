// How presses, drags and navigation keys select the rows of a list view with multiple
// selection, as the platform's list controls do it, apart from how a front end reports its
// mouse and keys. Rows are counted 0-based in the order the front end shows them, which may be
// a sorted order of the list view's rows.
#pragma once

#include <cstdint>

#include "platform/forms/list_view.h"

namespace vx::forms {

// The order in which a front end shows a list view's rows.
class ShownOrder {
 public:
  virtual ~ShownOrder() = default;
  // Rows shown.
  virtual int Count() const = 0;
  // The list view's row (1-based) shown at `shown` (0-based), and the other way round.
  virtual std::int64_t ListRow(int shown) const = 0;
  virtual int Shown(std::int64_t listRow) const = 0;
};

// Rows shown in the list view's own order.
class ListOrder final : public ShownOrder {
 public:
  explicit ListOrder(const ListView& list) : list_(list) {}
  int Count() const override { return static_cast<int>(list_.RowCount()); }
  std::int64_t ListRow(int shown) const override { return std::int64_t{shown} + 1; }
  int Shown(std::int64_t listRow) const override { return static_cast<int>(listRow - 1); }

 private:
  const ListView& list_;
};

class RowGestures {
 public:
  enum class Key { Up, Down, PageUp, PageDown, Home, End };

  RowGestures(ListView& list, const ShownOrder& order) : list_(list), order_(order) {}

  // A left press on shown row `row` (-1: below the rows): alone it selects that row; with Ctrl
  // it toggles it; with Shift it selects from the anchor to it (with Ctrl as well, adding to
  // the selection). A press below the rows clears the selection unless Ctrl is held.
  void Press(int row, bool shift, bool ctrl);
  // The pressed button dragged over shown row `row`: the rows from the anchor to it are
  // selected, added to the selection when the press toggled.
  void Drag(int row);
  // Whether a press has set an anchor to drag from.
  bool CanDrag() const { return anchor_ >= 0; }
  // The shown row a navigation key moves to from `current` (-1: none yet), `page` rows making a
  // page; -1 when there are no rows.
  int Target(Key key, int current, int page) const;
  // Moves the current row from `current` to `target`: with Shift the rows from the anchor to
  // it are the selection; without Ctrl it alone is, and becomes the anchor; with Ctrl alone
  // the selection stays.
  void MoveTo(int current, int target, bool shift, bool ctrl);
  // Ctrl+Space: toggles the current row.
  void Toggle(int row);
  // Forgets the anchor (the rows were reordered or replaced).
  void Reset() { anchor_ = -1; }

  // Selects exactly the shown rows from `from` to `to` (either order); from -1 selects none.
  void SelectOnly(int from, int to);
  // Adds the shown rows from `from` to `to` (either order) to the selection.
  void SelectRange(int from, int to);

 private:
  // Forgets an anchor beyond the rows (they became fewer).
  void DropStaleAnchor();

  ListView& list_;
  const ShownOrder& order_;
  int anchor_ = -1;        // the shown row a Shift selection spans from
  bool ctrlDrag_ = false;  // the press toggled a row: a drag adds its range
};

}  // namespace vx::forms
