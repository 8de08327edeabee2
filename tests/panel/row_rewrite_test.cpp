#include "query/row_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/script/script_control.h"
#include "platform/text.h"
#include "query/quote_doubling.h"
#include "tests/raised_error.h"

namespace vx {
namespace {

using testing::ErrorNumber;

// The table of a layer with a text field City, a numeric field Pop and a text field Name.
struct Table {
  std::vector<std::string> headers = {"ObjID", "AnnotationID", "X", "Y", "City", "Pop", "Name"};
  std::vector<std::optional<std::int32_t>> codes = {std::nullopt, std::nullopt, 3, 3, 0, 1, 0};
  std::vector<std::string> row = {"o1", "", "2.35", "48.85", "Paris", "2100000", "O'Brien \"Q\""};
};

std::string Rewrite(const std::string& query, const Table& t = {}) {
  const QueryColumns columns(t.headers, t.codes);
  std::vector<std::string_view> cells(t.row.begin(), t.row.end());
  std::string working = LowerCase(query);
  RewriteRow(working, columns, cells);
  return working;
}

TEST(RowRewrite, GoldenCases) {
  struct Case {
    const char* query;
    const char* expression;
  } cases[] = {
      // the example query: two spaces before "and"
      {"[City] #CONTAINS# 'AR' AND [Pop] > 1000", "instr(\"paris\",\"ar\")>0  and 2100000 > 1000"},
      {"True", "true"},
      {"1=1 OR False", "1=1 or false"},
      {"[objid] = 1", "[objid] = 1"},
      {"[AnnotationID] = 1", "[annotationid] = 1"},
      {"[nosuch] > 2 and [pop] > 1", "[nosuch] > 2 and 2100000 > 1"},
      {"[pop] > 1 and [city", "2100000 > 1 and [city"},
      {"[Pop] > 1 AND [pop] < 3000000", "2100000 > 1 and 2100000 < 3000000"},
      {"[x] > 2 and [X] < 3 and [y] > 40", "2.35 > 2 and 2.35 < 3 and 48.85 > 40"},
      {"[city] 'abc' and 1=1", "paris and 1=1"},
      {"[City] #STARTS# #contains# 'pa'", "instr(\"paris\",\"pa\")>0 "},
      {"[City] #contains# #equals# 'paris'", "strcomp(\"paris\",\"paris\")=0 "},
      {"[City] #Starts# 'PA' or false", "instr(\"paris\",\"pa\")=1  or false"},
      {"[city] 'pa' #contains#", "paris #contains#"},
      {"[Name] #EQUALS# 'x'", "strcomp(\"o''brien \"\"q\"\"\",\"x\")=0 "},
      {"[Name] #contains# 'a\"b'", "instr(\"o''brien \"\"q\"\"\",\"a\"\"b\")>0 "},
      {"[city] #contains# 'ZÜR'", "instr(\"paris\",\"zür\")>0 "},
      {"[] = 1", "[] = 1"},
      {"[ pop] = 1", "[ pop] = 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Rewrite(c.query), c.expression) << c.query;
}

TEST(RowRewrite, LineBreaksInATextTestsValueAreJoinedOnOutsideItsLiteral) {
  struct Case {
    const char* value;
    const char* query;
    const char* expression;
  } cases[] = {
      {"A\r\nB", "[City] #contains# 'x'", "instr(\"a\" & vbcr & vblf & \"b\",\"x\")>0 "},
      {"\nab\r", "[City] #equals# 'x'", "strcomp(\"\" & vblf & \"ab\" & vbcr & \"\",\"x\")=0 "},
      {"it's\n\"q\"", "[City] #starts# 'i'", "instr(\"it''s\" & vblf & \"\"\"q\"\"\",\"i\")=1 "},
      {"\n\n", "[City] #contains# 'x'", "instr(\"\" & vblf & vblf & \"\",\"x\")>0 "},
      // Only a text test's literal is mended; a bare value is written as it is.
      {"a\nb", "[City] 'x' = 1", "a\nb = 1"},
      // The search text is the query's own.
      {"a", "[City] #contains# 'x\ny'", "instr(\"a\",\"x\ny\")>0 "},
  };
  for (const Case& c : cases) {
    Table t;
    t.row[4] = c.value;
    EXPECT_EQ(Rewrite(c.query, t), c.expression) << c.query;
  }
}

TEST(RowRewrite, ATextTestsLiteralEvaluatesToTheValue) {
  script::ScriptControl engine;
  engine.SetLanguage("vbscript");
  for (const char* value : {"two\r\nlines", "\r", "\n\r\n", "a\rb\nc", "x'\n\"y\"\r", "plain"}) {
    Table t;
    t.row[4] = value;
    const std::string working = Rewrite("[City] #equals# 'x'", t);
    // strcomp("LITERAL","x")=0 : the literal lies between the opening piece and the separator.
    const std::size_t open = std::string_view("strcomp(").size();
    const std::size_t comma = working.rfind(",\"x\")=0 ");
    ASSERT_NE(comma, std::string::npos) << working;
    // SafeString doubles the apostrophe too, which a VBScript literal keeps.
    EXPECT_EQ(engine.Eval(working.substr(open, comma - open)),
              Variant(DoubleQuotes(LowerCase(value), "'")))
        << working;
  }
}

TEST(RowRewrite, ValuesAreLowerCasedInEveryScript) {
  Table t;
  t.row[4] = "ZÜRICH";
  EXPECT_EQ(Rewrite("[City] #CONTAINS# 'Zür'", t), "instr(\"zürich\",\"zür\")>0 ");
}

TEST(RowRewrite, TheHighestMatchingColumnWins) {
  Table t;
  t.headers.push_back("x");  // a field named like the location column
  t.codes.push_back(1);
  t.row.push_back("99");
  t.headers.push_back("CITY");  // a second City, numeric
  t.codes.push_back(2);
  t.row.push_back("7");
  EXPECT_EQ(Rewrite("[X] > 1 and [city] = 7", t), "99 > 1 and 7 = 7");
}

TEST(RowRewrite, AnEmptyNumericValueLeavesNothingInItsPlace) {
  Table t;
  t.row[5] = "";
  EXPECT_EQ(Rewrite("[pop] > 1", t), " > 1");
}

TEST(RowRewrite, ABracketInsideAValueIsScannedAgain) {
  Table t;
  t.row[6] = "[Pop]";
  EXPECT_EQ(Rewrite("[name] #contains# 'x'", t), "instr(\"2100000\",\"x\")>0 ");
}

TEST(RowRewrite, TextAfterTheClosingQuoteIsCutTo9999Characters) {
  const std::string tail(12000, 'y');
  const std::string expression = Rewrite("[city] #contains# 'a'" + tail);
  EXPECT_EQ(expression, "instr(\"paris\",\"a\")>0 " + std::string(9999, 'y'));
  // The cut counts characters, not bytes.
  std::string accents;
  for (int i = 0; i < 6000; ++i)
    accents += "\xC3\xA9";
  const std::string wide = Rewrite("[city] 'a'" + std::string(5000, 'y') + accents);
  EXPECT_EQ(Utf16Length(wide), 5u + 9999u);
  EXPECT_GT(wide.size(), 5u + 9999u);
}

TEST(RowRewrite, AMissingClosingQuoteFailsWithTheTextRewrittenSoFar) {
  const QueryColumns columns(Table{}.headers, Table{}.codes);
  Table t;
  std::vector<std::string_view> cells(t.row.begin(), t.row.end());
  std::string working = "[pop] > 1 and [city] #contains# 'par";
  EXPECT_EQ(ErrorNumber([&] { RewriteRow(working, columns, cells); }), err::kInvalidProcedureCall)
      << "no closing quote";
  EXPECT_EQ(working, "2100000 > 1 and [city] #contains# 'par");
  // Without a keyword nothing is cut out: the text from the start follows the value again,
  // until the 9999-character cut leaves the reference behind.
  const std::string repeated = Rewrite("[city] 'par");
  EXPECT_EQ(repeated.rfind("parisparis", 0), 0u);
  EXPECT_LT(repeated.size(), 40000u);
}

TEST(RowRewrite, SelfReferencingValuesEndInsteadOfGrowingForever) {
  Table t;
  t.row[5] = "[pop][pop]";
  EXPECT_EQ(ErrorNumber([&] { Rewrite("[pop]", t); }), err::kOutOfStringSpace)
      << "the working text doubles on every reference";
  // A value holding its reference inside a longer text grows the text a little on every step.
  t.row[5] = "1 or [pop]";
  EXPECT_EQ(ErrorNumber([&] { Rewrite("[pop] > 1", t); }), err::kOutOfStringSpace)
      << "the working text grows on every step";
  // A text reference with no quote anywhere repeats the text until the cut ends it.
  const std::string w = Rewrite("[city] #contains#");
  EXPECT_LT(w.size(), 40000u);
}

TEST(RowRewrite, AColumnWithoutAFieldListEntryIsAnError) {
  Table t;
  t.codes[6] = std::nullopt;
  EXPECT_THROW(Rewrite("[name] = 1", t), RuntimeError);
  EXPECT_EQ(Rewrite("[nosuch] = 1", t), "[nosuch] = 1");
}

}  // namespace
}  // namespace vx
