/*
 * Drives RowGestures over a list shown in reverse and reads the outcome back as a string of
 * selection flags. Gestures name shown rows counted from 0, while the list numbers its rows from
 * 1, so mixing up the two changes the string. State carries over between gestures: the list holds
 * the selection, and Shift presses and drags depend on the anchor an earlier press left.
 */
#include "platform/forms/row_gestures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vx::forms {
namespace {

// Six rows shown last first, as a table sorted the other way shows them.
class Reversed final : public ShownOrder {
 public:
  explicit Reversed(const ListView& list) : list_(list) {}
  int Count() const override { return static_cast<int>(list_.RowCount()); }
  // With six rows, shown row 0 is list row 6 and shown row 5 is list row 1. Shown() does the same
  // subtraction, so the two undo each other, and both follow the current row count.
  std::int64_t ListRow(int shown) const override { return list_.RowCount() - shown; }
  int Shown(std::int64_t listRow) const override {
    return static_cast<int>(list_.RowCount() - listRow);
  }

 private:
  const ListView& list_;
};

// The list's selection as a string of 0s and 1s in the list's order.
std::string SelectionOf(const ListView& list) {
  std::string s;
  for (std::int64_t r = 1; r <= list.RowCount(); ++r)
    s += list.Selected(r) ? '1' : '0';
  return s;
}

class RowGesturesTest : public ::testing::Test {
 protected:
  RowGesturesTest() {
    list.AddColumn("C1");
    for (int i = 0; i < 6; ++i)
      list.AddRow("r" + std::to_string(i));
  }
  // Must stay first: members are built in declaration order, and the two below are constructed
  // from it.
  ListView list{"ListView1", {}};
  Reversed order{list};
  RowGestures gestures{list, order};
};

TEST_F(RowGesturesTest, PressesDragsAndKeysSelectTheRowsAsShown) {
  using Key = RowGestures::Key;
  // Shown row k is list row 6 - k: "100000" is list row 1, shown last.
  const struct {
    const char* what;
    std::function<void()> gesture;
    const char* selected;
  } steps[] = {
      {"a press selects its row alone", [&] { gestures.Press(1, false, false); }, "000010"},
      {"Shift extends from the anchor", [&] { gestures.Press(3, true, false); }, "001110"},
      {"Ctrl toggles one row", [&] { gestures.Press(5, false, true); }, "101110"},
      {"and untoggles it", [&] { gestures.Press(5, false, true); }, "001110"},
      {"a Ctrl press's drag adds a range", [&] { gestures.Drag(3); }, "111110"},
      {"Ctrl+Shift adds the range from the anchor", [&] { gestures.Press(0, true, true); },
       "111111"},
      {"a plain drag spans from the anchor alone",
       [&] {
         // Shown rows 4 to 2 are list rows 2 to 4, and the earlier selection is dropped.
         gestures.Press(4, false, false);
         gestures.Drag(2);
       },
       "011100"},
      {"a press below the rows with Ctrl keeps them", [&] { gestures.Press(-1, false, true); },
       "011100"},
      {"without Ctrl it clears them", [&] { gestures.Press(-1, false, false); }, "000000"},
      {"Down moves the selection",
       [&] { gestures.MoveTo(2, gestures.Target(Key::Down, 2, 3), false, false); }, "001000"},
      {"Shift+End spans to the last shown",
       [&] { gestures.MoveTo(3, gestures.Target(Key::End, 3, 3), true, false); }, "111000"},
      {"Ctrl+PageUp moves without selecting",
       [&] { gestures.MoveTo(5, gestures.Target(Key::PageUp, 5, 3), false, true); }, "111000"},
      {"Ctrl+Space toggles the current row", [&] { gestures.Toggle(3); }, "110000"},
  };
  // Each step starts from the selection and anchor the previous one left, so the table's order
  // matters.
  for (const auto& s : steps) {
    s.gesture();
    EXPECT_EQ(SelectionOf(list), s.selected) << s.what;
  }
  // Targets stop at the ends: 4 + 3 would be row 7, but the last shown is 5.
  EXPECT_EQ(gestures.Target(Key::Up, 0, 3), 0);
  EXPECT_EQ(gestures.Target(Key::Home, 4, 3), 0);
  EXPECT_EQ(gestures.Target(Key::PageDown, 4, 3), 5);
}

TEST_F(RowGesturesTest, AnAnchorBeyondTheRowsIsForgotten) {
  gestures.Press(5, false, false);
  // The higher row goes first, so that 5 still names the intended row.
  list.RemoveRow(6);
  list.RemoveRow(5);
  ASSERT_EQ(SelectionOf(list), "1000");
  // The anchor was shown row 5: no drag from it, and Shift selects the row pressed alone.
  gestures.Drag(2);
  EXPECT_EQ(SelectionOf(list), "1000");
  // With four rows left, shown row 1 is list row 4 - 1 = 3.
  gestures.Press(1, true, false);
  EXPECT_EQ(SelectionOf(list), "0010");
}

}  // namespace
}  // namespace vx::forms
