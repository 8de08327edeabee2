/*
 * Feeds EvalLines one expression per line and expects one line back for each: the type, a TAB and
 * the value, or error with its number and text.
 */
#include "app/cli/eval_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vx::cli {
namespace {

// The carriage return is dropped, and a failing expression does not stop those after it.
TEST(EvalLines, OneLinePerExpression) {
  std::istringstream in("1 + 1\r\n\"a\" & \"b\"\ntrue\nnull\nempty\n1 +\n1/0\n48.85\nnothing\nx\n");
  std::ostringstream out;
  EvalLines(in, out);
  EXPECT_EQ(out.str(),
            "Integer\t2\n"
            "String\tab\n"
            "Boolean\tTrue\n"
            "Null\t\n"
            "Empty\t\n"
            "error\t1002\tSyntax error\n"
            "error\t11\tDivision by zero\n"
            "Double\t48.85\n"
            "Nothing\t\n"
            "error\t500\tVariable is undefined\n");
}

// Escaping keeps a value holding line breaks on one line.
TEST(EvalLines, ValuesWithLineBreaksStayOnTheirLine) {
  std::istringstream in("\"a\" & vbCrLf & \"b\"\n\"t\" & vbTab & \"\\\"\nchr(10)\n");
  std::ostringstream out;
  EvalLines(in, out);
  EXPECT_EQ(out.str(),
            "String\ta\\r\\nb\n"
            "String\tt\\t\\\\\n"
            "String\t\\n\n");
}

}  // namespace
}  // namespace vx::cli
