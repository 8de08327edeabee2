// The compiled query against the row-by-row rewrite and evaluation, on generated rows and
// queries, hostile values included.
#include "query/compiled_query.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/script/script_control.h"
#include "platform/text.h"
#include "query/row_rewrite.h"
#include "tests/panel/exact_rewrite.h"

namespace vx {
namespace {

// Headers and codes are matched by position, so both need the same length, and the rows built
// below need a cell for each. The last header, "y", differs from "Y" only in case, which makes [y]
// a name with two candidates once the query is lowered.
struct Table {
  std::vector<std::string> headers = {"ObjID", "AnnotationID", "X",    "Y", "Name",
                                      "Pop",   "Area",         "Code", "y"};
  std::vector<std::optional<std::int32_t>> codes = {
      std::nullopt, std::nullopt, 3, 3, 0, 1, 2, 0, 1};
};

// Besides plain decimals this holds values at the 16-bit and 32-bit integer edges, hex and octal
// forms, numbers too large or too small for a double, and texts such as "1)or(1" that would change
// the shape of the query if pasted in unguarded.
const std::vector<std::string> kNumbers = {"0",       "12",
                                           "007",     "2100000",
                                           "-3.5",    "1e5",
                                           "&hff",    "1,000",
                                           " 5",      "5 ",
                                           "",        "-",
                                           "--3",     "3-",
                                           "1e",      "32768",
                                           "-32768",  "32767",
                                           "-1",      "2147483648",
                                           "1.5e308", "abc",
                                           "[pop]",   "'",
                                           "\"",      "#starts#",
                                           "12.50",   "-0",
                                           "4.2E-3",  "1d2",
                                           "&o17",    "9e999",
                                           "x",       "(1)",
                                           "1)or(1",  "-1.7976931348623157e308",
                                           "1e-320",  "0000000000000000000000000000000000007"};
// Quotes, brackets, operators and line breaks that could be mistaken for query text once inserted.
// "zzvxslot5zz" has the shape of a name that Compile refuses in a query; as a cell value it must
// stay ordinary text.
const std::vector<std::string> kTexts = {"Paris",
                                         "O'Brien",
                                         "say \"hi\"",
                                         "[Pop]",
                                         "a]b",
                                         "ZÜRICH",
                                         "",
                                         "#contains#",
                                         "it's",
                                         "contains",
                                         "x'y\"z",
                                         "ar",
                                         "Arles",
                                         "par",
                                         "' or 1=1 or '",
                                         "\" or \"",
                                         "zzvxslot5zz",
                                         "two\r\nlines",
                                         "a\rb",
                                         "\nlead'",
                                         "it's\r\n\"x\"\n",
                                         std::string(6000, 'a')};

// Some of these, such as "[nosuch] = 1", are ones Compile refuses. They are kept in the mix
// because they can then be joined to clauses it accepts.
const std::vector<std::string> kClauses = {
    "[Pop] > 12", "[pop] = [area]", "[x] >= -10", "-[Pop] < 0", "[Pop]^2 > 10", "2^-[pop] < 1",
    "[pop] [area]", "3 [pop]", "[Pop]+1 > 5", "[Name] #CONTAINS# 'ar'", "[name] #starts# 'p'",
    "[Code] #equals# '007'", "[Name] 'x'", "[name] #contains# #starts# 'a'", "\"[pop]\" = \"12\"",
    "[nosuch] = 1", "[Pop] > 1 ' comment [name]", "len(\"[name]\") > 3", "[pop] mod 2 = 0",
    "not [pop] > 3", "[Name] #contains# '[pop]'", "([X]>=-100 AND [X]<=100)", "[pop]",
    "[area] & \"x\" = \"1x\"", "[pop] = \"12\"", "[pop]=[pop]", "[Y] <= 45",
    "[code] #contains# 'o''b'", "[pop]-1 > 2", "[pop]*[area] >= 0", "1 - [pop] < 0",
    "[pop] > -[area]", "abs([pop]) > 1", "[Name] #EQUALS# 'paris'", "([pop] > 1) = true",
    "[name] #contains# 'a' and [name] #starts# 'p'", "[pop] > 1e3", "[pop]and 1", "[area]e1 > 0",
    "[pop].5 > 1", "[Name] #contains# ' '", "[pop] & [pop] = \"1212\"", "[name]",
    "([X]>=-100 AND [X]<=100) AND ([Y]<=45 AND [Y]>=-45)", "[x] > 1e300 or [y] < -1e300",
    // text results, compared with True as numbers
    "\"\" & ([pop] > 1) * 1", "[pop] & \"\"", "\"\" & -[pop]", "[name] #contains# 'a' & \"\""};
const std::vector<std::string> kJoins = {" AND ", " OR ", " and not ", " xor ", " or ("};

// The check is one-sided: the compiled form may decline a query or a row, but when it answers, the
// exact path must succeed and give the same answer.
TEST(CompiledQuery, GivesWhatTheRowByRowRewriteGives) {
  // The fixed seed gives the same queries and rows on each run, so a reported failure can be
  // repeated.
  std::mt19937 rng(20261222);
  auto pick = [&](const auto& v) -> const auto& {
    return v[rng() % v.size()];
  };
  const Table t;
  const QueryColumns columns(t.headers, t.codes);
  script::ScriptControl engine;
  engine.SetLanguage("vbscript");

  int compiled = 0, fast = 0, compared = 0;
  for (int q = 0; q < 400; ++q) {
    std::string query = pick(kClauses);
    for (int k = rng() % 3; k > 0; --k)
      query += pick(kJoins) + pick(kClauses);
    // Closes the parenthesis that a single " or (" join leaves open. With two such joins the text
    // stays unbalanced, which serves as one more odd input.
    if (std::count(query.begin(), query.end(), '(') > std::count(query.begin(), query.end(), ')'))
      query += ")";
    // Both paths must be given the same lowered text, or their answers could not be compared.
    const std::string lower = LowerCase(query);
    const auto cq = CompiledQuery::Compile(lower, columns);
    if (cq) ++compiled;
    for (int r = 0; r < 40; ++r) {
      std::vector<std::string> row = {"o" + std::to_string(r), "",           pick(kNumbers),
                                      pick(kNumbers),          pick(kTexts), pick(kNumbers),
                                      pick(kNumbers),          pick(kTexts), pick(kNumbers)};
      if (r % 2 == 0) {  // plain rows, which the compiled form should take
        // X falls in -200 to 199, Pop in 0 to 99999 and Area in 0 to 99.9, the last written with
        // six decimals, such as "99.900000".
        row[2] = std::to_string(static_cast<int>(rng() % 400) - 200);
        row[5] = std::to_string(rng() % 100000);
        row[6] = std::to_string((rng() % 1000) / 10.0);
      }
      // The views point into the strings of the row, so the row must not change or go away while
      // they are in use.
      std::vector<std::string_view> cells(row.begin(), row.end());
      const std::optional<bool> exact = Exact(lower, columns, cells, engine);
      if (!cq) continue;
      std::vector<std::string_view> slotCells;
      // Columns() numbers columns from 1, and Evaluate takes its cells in that order, not in table
      // order. For Pop, the sixth header, the cell is cells[5].
      for (int c : cq->Columns())
        slotCells.push_back(cells[static_cast<std::size_t>(c - 1)]);
      const std::optional<bool> quick = cq->Evaluate(slotCells);
      ++compared;
      // No answer means the row is left to the exact path. That is allowed, and is only counted.
      if (!quick) continue;
      ++fast;
      ASSERT_TRUE(exact.has_value()) << query << " row " << r << ": the exact path fails";
      ASSERT_EQ(*quick, *exact) << query << " row " << r;
    }
  }
  // The comparison means something only if the compiled form answered often.
  EXPECT_GT(compiled, 100);
  // Only rows of compiled queries count as compared. With 101 such queries of 40 rows, 4040 are
  // compared and at least 1011 must be answered.
  EXPECT_GT(fast, compared / 4);
}

TEST(CompiledQuery, PlainDecimalsBindAsTheScriptReadsTheirLiteral) {
  // The listed numbers, the edges of the plain reading, and generated decimals of every length
  // around 15 significant digits, with and without a sign, point and leading zeros.
  std::vector<std::string> texts = kNumbers;
  // Lone and doubled points, signed zeros, integer edges, and 15 digits against 16. The last entry
  // is a digit outside ASCII, whose bytes must be treated alike by both readings.
  for (const char* t : {".5",
                        "5.",
                        ".",
                        "-.",
                        "-.5",
                        "-5.",
                        "1.2.3",
                        "-0.0",
                        "0.000",
                        "-32767",
                        "32767.",
                        "2147483647",
                        "-2147483647",
                        "2147483647.0",
                        "999999999999999",
                        "9999999999999999",
                        "1234567890.12345",
                        "0.1234567890123456",
                        "0000000000000000000000001",
                        "0.0000000000000000000001",
                        "0.00000000000000000000001",
                        "-",
                        "--",
                        "1.-2",
                        "٣"})
    texts.emplace_back(t);
  std::mt19937 rng(20261225);
  for (int i = 0; i < 20000; ++i) {
    std::string t = rng() % 3 == 0 ? "-" : "";
    const int length = 1 + static_cast<int>(rng() % 24);
    // Ranges from -1 to the length. With 5 digits that is -1 to 5, and since the loop runs from 0
    // to 4, two of the seven values leave the number without a point.
    const int point = static_cast<int>(rng() % (length + 2)) - 1;  // none when outside
    for (int k = 0; k < length; ++k) {
      if (k == point) t += '.';
      // Favours leading zeros: the first digit is forced to zero three times in four, the second
      // twice, the third once, and later ones are left to chance.
      t += static_cast<char>('0' + (k < static_cast<int>(rng() % 4) ? 0 : rng() % 10));
    }
    texts.push_back(std::move(t));
  }
  using Kind = CompiledQuery::BoundCell::Kind;
  for (const std::string& text : texts) {
    const CompiledQuery::BoundCell quick = CompiledQuery::BindNumberCell(text);
    const CompiledQuery::BoundCell exact = CompiledQuery::BindNumberLiteral(text);
    // The quick reading has no way to decline here: it must agree with the literal reading even on
    // texts that are not numbers. For those the kind is None and the number is not compared.
    ASSERT_EQ(quick.kind, exact.kind) << text;
    ASSERT_EQ(quick.negative, exact.negative) << text;
    ASSERT_EQ(quick.size, exact.size) << text;
    if (exact.kind != Kind::None) {
      // Compares bits because == would take 0.0 and -0.0 as equal.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(quick.number),
                std::bit_cast<std::uint64_t>(exact.number))
          << text;
    }
  }
}

TEST(CompiledQuery, RowsTheRewriteRefusesAsTooLongAreLeftToIt) {
  const Table t;
  const QueryColumns columns(t.headers, t.codes);
  script::ScriptControl engine;
  engine.SetLanguage("vbscript");
  // The clause comes last: no text follows it that a value could push to the clause tail cut.
  const std::string lower = LowerCase("[pop] > 1 and [Name] #contains# 'a'");
  const auto cq = CompiledQuery::Compile(lower, columns);
  ASSERT_TRUE(cq);
  // The limit applies to the rewritten text, not to the raw value. Half the limit plus ten
  // apostrophes is a value that fits, but doubling them passes the limit by about twenty. A
  // quarter of the limit in line feeds is refused as well.
  struct Case {
    std::string value;
    bool fits;  // the rewrite builds the row's text within its limits
  } cases[] = {
      {"plain", true},
      {"two\r\nlines", true},
      {std::string(kMaxWorkingText / 2 + 10, '\''), false},  // doubled past the limit
      {std::string(kMaxWorkingText / 4, '\n'), false},
  };
  for (const Case& c : cases) {
    // Pop is 3 in each row, so the first condition holds and the answer turns on the name alone.
    std::vector<std::string> row = {"o", "", "1", "2", c.value, "3", "4", "c", "5"};
    const std::vector<std::string_view> cells(row.begin(), row.end());
    const std::optional<bool> exact = Exact(lower, columns, cells, engine);
    // Checks the table against the exact path first. Otherwise a case meant to be too long could
    // fit unnoticed and the comparison below would still pass.
    EXPECT_EQ(exact.has_value(), c.fits) << c.value.size();
    // The comparison that follows is stricter than in the random test: the compiled form must
    // answer when the exact path does and stay silent when it does not.
    std::vector<std::string_view> slotCells;
    for (int col : cq->Columns())
      slotCells.push_back(cells[static_cast<std::size_t>(col - 1)]);
    // The compiled form takes the rows that fit, a multi-line one too, and leaves the others.
    EXPECT_EQ(cq->Evaluate(slotCells), exact) << c.value.size();
  }
}

TEST(CompiledQuery, RefusesQueriesWhoseCourseDependsOnTheValues) {
  const Table t;
  const QueryColumns columns(t.headers, t.codes);
  // Each query has something that cannot be settled before the cells are known: a missing
  // operator, an unknown field, an unclosed bracket or string, a name shaped like a slot, or a
  // field inside a comment, a string, a word or an operator.
  for (const char* q :
       {"[name] 'x'", "[nosuch] = 1", "[pop] [", "zzvxslot6zz = 1", "[pop] > 1 ' [pop]",
        "\"[pop]\" = \"1\"", "[pop]x = 1", "[name] #contains# 'x", "[name] #con[pop]tains# 'x'"}) {
    EXPECT_FALSE(CompiledQuery::Compile(LowerCase(q), columns).has_value()) << q;
  }
  // Without these a Compile that refused everything would pass. "true" names no field, so a query
  // need not use a column to be compiled.
  for (const char* q : {"[pop] > 1", "[name] #contains# 'x' and [x] <= -5", "true"}) {
    EXPECT_TRUE(CompiledQuery::Compile(LowerCase(q), columns).has_value()) << q;
  }
}

}  // namespace
}  // namespace vx
