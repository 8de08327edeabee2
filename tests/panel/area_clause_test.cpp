// The rectangle clause built from four corner texts, and the numbers those texts stand for.
#include "query/area_clause.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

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

// A text that is no number is a type mismatch, one beyond the range of a double an overflow,
// in whichever of the four corner texts it stands.
TEST(AreaClause, ACornerTextThatIsNoDoubleRaises) {
  const struct {
    const char* text;
    std::int32_t error;
  } cases[] = {{"", err::kTypeMismatch},    {" ", err::kTypeMismatch},
               {"abc", err::kTypeMismatch}, {"1 2", err::kTypeMismatch},
               {"10x", err::kTypeMismatch}, {"1e400", err::kOverflow},
               {"-1E400", err::kOverflow},  {"1D309", err::kOverflow}};
  for (const auto& c : cases) {
    for (int slot = 0; slot < 4; ++slot) {
      const char* t[4] = {"1", "2", "3", "4"};
      t[slot] = c.text;
      try {
        AreaClause(t[0], t[1], t[2], t[3]);
        ADD_FAILURE() << "no error for \"" << c.text << "\" in slot " << slot;
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), c.error) << c.text << " in slot " << slot;
      }
    }
  }
}

// A value too small for a double reads as 0; the clause keeps the text as it stands.
TEST(AreaClause, ATextTooSmallForADoubleIsZero) {
  EXPECT_EQ(AreaClause("1e-400", "1", "2", "0"),
            " (([X]>=1e-400 AND [X]<=2) AND ([Y]<=1 AND [Y]>=0))");
}

TEST(CornerNumber, IsTheValueCornerValueReadsOrNothing) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12.5", 12.5},        {" -3 ", -3.0},          {"1E+15", 1e15},          {"", std::nullopt},
      {"abc", std::nullopt}, {"1e400", std::nullopt}, {"-1e400", std::nullopt}, {"1e-400", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CornerNumber(c.text), c.value) << c.text;
    if (c.value) {
      EXPECT_EQ(CornerValue(c.text), *c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace vx
