#include "golden.h"

namespace vx::script::testing {
namespace {

TEST(Literals, NumbersTakeTheNarrowestSubtype) {
  ExpectGolden({
      {"0", "Integer 0"},
      {"32767", "Integer 32767"},
      {"32768", "Long 32768"},
      {"-32768", "Long -32768"},
      {"2147483647", "Long 2147483647"},
      {"2147483648", "Double 2147483648"},
      {"007", "Integer 7"},
      {"12.5", "Double 12.5"},
      {".5", "Double 0.5"},
      {"179.9", "Double 179.9"},
      {"0.1", "Double 0.1"},
      {"123456789012345.6", "Double 123456789012346"},
      {"9007199254740993", "Double 9.00719925474099E+15"},
      {"0.0000000000000000000000125", "Double 1.25E-23"},
      {"1.", "Double 1"},
      {"1e5", "Double 100000"},
      {"1E+2", "Double 100"},
      {"25e-1", "Double 2.5"},
      {"1e-400", "Double 0"},
      {"1e400", "error 1031"},
      {"&hff", "Integer 255"},
      {"&HFFFF", "Integer -1"},
      {"&h8000", "Integer -32768"},
      {"&h10000", "Long 65536"},
      {"&HFFFFFFFF", "Long -1"},
      {"&HFFFF&", "Long 65535"},
      {"&o17", "Integer 15"},
      {"&h100000000", "error 1031"},
      {"1.2.3", "error 1025"},
      {"12abc", "error 1025"},
      {"1e", "error 1025"},
  });
}

TEST(Literals, StringsKeywordsAndConstants) {
  ExpectGolden({
      {R"("paris")", "String paris"},
      {R"("")", "String "},
      {R"("say ""hi""")", R"(String say "hi")"},
      {R"("""")", R"(String ")"},
      {R"("abc)", "error 1033"},
      {"\"ab\ncd\"", "error 1033"},
      {"true", "Boolean True"},
      {"FALSE", "Boolean False"},
      {"empty", "Empty "},
      {"null", "Null"},
      {"nothing", "Nothing"},
      // The intrinsic constants are Integers; vbObjectError only a Long holds.
      {"vbTextCompare", "Integer 1"},
      {"VBBINARYCOMPARE", "Integer 0"},
      {"vbDatabaseCompare", "Integer 2"},
      {"vbTrue", "Integer -1"},
      {"vbFalse", "Integer 0"},
      {"vbUseDefault", "Integer -2"},
      {"vbString", "Integer 8"},
      {"vbArray", "Integer 8192"},
      {"vbObjectError", "Long -2147221504"},
      {"vartype(vbTextCompare)", "Integer 2"},
      {"typename(vbBinaryCompare)", "String Integer"},
      {"vbTextCompare + 32767", "Long 32768"},
      {"len(vbCrLf)", "Long 2"},
      {"asc(vbTab)", "Integer 9"},
      {"asc(vbLf) + asc(vbCr)", "Integer 23"},
      {"vbNullString = \"\"", "Boolean True"},
  });
}

TEST(Literals, LayoutAroundTheExpression) {
  ExpectGolden({
      {"  1 = 1  ", "Boolean True"},
      {"\t2", "Integer 2"},
      {"1 = 1 ' a comment", "Boolean True"},
      {"1 + _\n 2", "Integer 3"},
      {"1\r\n", "Integer 1"},
      {"1\n2", "error 1025"},
      {"1 : 2", "error 1025"},
      {"1 +\n2", "error 1002"},
      {"", "error 1002"},
      {"   ", "error 1002"},
      {"1 2", "error 1025"},
      {"#1#", "error 1032"},
      {"1 ? 2", "error 1032"},
      {"_", "error 1032"},
      {"\xC3\xA9t\xC3\xA9", "error 1032"},
  });
}

}  // namespace
}  // namespace vx::script::testing
