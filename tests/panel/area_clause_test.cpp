// The rectangle clause built from four corner texts, and the corner texts written from picked
// map coordinates.
#include "query/area_clause.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/error.h"

namespace vx {
namespace {

TEST(AreaClause, JoinsEachPartByTheOrderOfItsCorners) {
  struct Case {
    const char *x1, *y1, *x2, *y2;
    const char* clause;
  } cases[] = {
      // Second corner right of and below the first: two closed ranges.
      {"10", "50", "20", "40", " (([X]>=10 AND [X]<=20) AND ([Y]<=50 AND [Y]>=40))"},
      // Left of and above: the outer rays of both.
      {"20", "40", "10", "50", " (([X]>=20 OR [X]<=10) AND ([Y]<=40 OR [Y]>=50))"},
      // Mixed: right of and above, left of and below.
      {"10", "40", "20", "50", " (([X]>=10 AND [X]<=20) AND ([Y]<=40 OR [Y]>=50))"},
      {"20", "50", "10", "40", " (([X]>=20 OR [X]<=10) AND ([Y]<=50 AND [Y]>=40))"},
      // Equal corners give the OR form of that part.
      {"5", "7", "5", "7", " (([X]>=5 OR [X]<=5) AND ([Y]<=7 OR [Y]>=7))"},
      // Numerically equal, differently written.
      {"5", "1E+1", "5.0", "10", " (([X]>=5 OR [X]<=5.0) AND ([Y]<=1E+1 OR [Y]>=10))"},
      // The order is numeric, not textual: "9" < "10".
      {"9", "-2", "10", "-10", " (([X]>=9 AND [X]<=10) AND ([Y]<=-2 AND [Y]>=-10))"},
      // Texts inserted exactly as typed, blanks and trailing zeros kept.
      {"10.0", " 50 ", "20", "40", " (([X]>=10.0 AND [X]<=20) AND ([Y]<= 50  AND [Y]>=40))"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AreaClause(c.x1, c.y1, c.x2, c.y2), c.clause)
        << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
}

TEST(AreaClause, ATextThatIsNoNumberIsATypeMismatch) {
  const char* bad[] = {"", " ", "abc", "1 2", "10x"};
  for (const char* text : bad) {
    for (int slot = 0; slot < 4; ++slot) {
      const char* t[4] = {"1", "2", "3", "4"};
      t[slot] = text;
      try {
        AreaClause(t[0], t[1], t[2], t[3]);
        ADD_FAILURE() << "no error for \"" << text << "\" in slot " << slot;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), err::kTypeMismatch);
      }
    }
  }
}

TEST(CornerText, PickedCoordinatesReadBackAsTheSameValue) {
  const double values[] = {1e-7,
                           123456789.123,
                           -0.5,
                           0,
                           12.3 + 0.7,  // 13.000000000000002: needs 17 digits
                           0.1 + 0.2,
                           -179.99999999999997,
                           1e15,
                           123456789012345678.0,
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::nextafter(1.0, 2.0)};
  for (double v : values) {
    const std::string text = CornerText(Variant(v));
    EXPECT_EQ(CornerValue(text), v) << text;
    // And the clause built from it compares the same value.
    EXPECT_EQ(CornerText(Variant(CornerValue(text))), text);
  }
  // A single-precision coordinate reads back as its own value too.
  const float f = 0.1f;
  EXPECT_EQ(CornerValue(CornerText(Variant(f))), static_cast<double>(f));
}

TEST(CornerText, KeepsTheStandardTextWheneverItReadsBack) {
  const struct {
    Variant value;
    const char* text;
  } cases[] = {
      {Variant(1e-7), "1E-07"},
      {Variant(123456789.123), "123456789.123"},
      {Variant(-0.5), "-0.5"},
      {Variant(1e15), "1E+15"},
      {Variant(2.5f), "2.5"},
      {Variant(std::int32_t{-42}), "-42"},
      {Variant(std::int16_t{7}), "7"},
      {Variant("12,5"), "12,5"},
      {Variant(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CornerText(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace vx
