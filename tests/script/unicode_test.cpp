// Text is UTF-8 here and UTF-16 in VBScript: string functions count, cut and compare in UTF-16
// units.
#include "golden.h"

namespace vx::script::testing {
namespace {

TEST(Unicode, FunctionsCountUtf16Units) {
  ExpectGolden({
      {"len(\"Z\xC3\xBCrich\")", "Long 6"},
      {"len(\"\xF0\x9F\x98\x80\")", "Long 2"},  // U+1F600 is a surrogate pair
      {"mid(\"Z\xC3\xBCrich\",2,2)", "String \xC3\xBCr"},
      {"left(\"\xC3\xA9t\xC3\xA9\",2)", "String \xC3\xA9t"},
      {"right(\"\xC3\xA9t\xC3\xA9\",1)", "String \xC3\xA9"},
      {"instr(\"Z\xC3\xBCrich\",\"rich\")", "Long 3"},
      {"instr(3,\"\xC3\xA9\xC3\xA9\xC3\xA9\",\"\xC3\xA9\")", "Long 3"},
      {"instrrev(\"\xC3\xA9\x61\xC3\xA9\",\"\xC3\xA9\")", "Long 3"},
      {"instr(\"\xF0\x9F\x98\x80x\",\"x\")", "Long 3"},
      {"replace(\"\xC3\xA9\x61\xC3\xA9\",\"\xC3\xA9\",\"e\")", "String eae"},
      {"strreverse(\"\xC3\xA9\x61\")", "String a\xC3\xA9"},
      {"left(\"\xF0\x9F\x98\x80\",1)", "String \xEF\xBF\xBD"},  // half a pair reads as U+FFFD
  });
}

TEST(Unicode, CaseMappingCoversAllLetters) {
  ExpectGolden({
      {"lcase(\"Z\xC3\x9CRICH\")", "String z\xC3\xBCrich"},
      {"ucase(\"z\xC3\xBCrich\")", "String Z\xC3\x9CRICH"},
      {"ucase(\"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\")",
       "String \xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90"},  // Cyrillic
      {"lcase(\"\xCE\x91\xCE\x98\")", "String \xCE\xB1\xCE\xB8"},   // Greek
      {"instr(1,\"Z\xC3\x9CRICH\",\"\xC3\xBC\",1)", "Long 2"},
      {"strcomp(\"\xC3\x89T\xC3\x89\",\"\xC3\xA9t\xC3\xA9\",1)", "Integer 0"},
      {"strcomp(\"\xC3\x89T\xC3\x89\",\"\xC3\xA9t\xC3\xA9\")", "Integer -1"},
      {"replace(\"\xC3\x89t\xC3\xA9\",\"\xC3\xA9\",\"e\",1,-1,1)", "String ete"},
      // U+0130 has no lower case in the platform's VBScript, nor U+01C5 either case.
      {"instr(1,\"\xC4\xB0stanbul\",\"i\",1)", "Long 0"},
      {"lcase(\"\xC7\x85\") & ucase(\"\xC7\x85\xC7\x86\")", "String \xC7\x85\xC7\x85\xC7\x84"},
  });
}

TEST(Unicode, BinaryCompareOrdersByUtf16Units) {
  ExpectGolden({
      // U+1F600 (surrogates D83D DE00) sorts before U+FF5E in UTF-16, after it in UTF-8.
      {"\"\xF0\x9F\x98\x80\" < \"\xEF\xBD\x9E\"", "Boolean True"},
      {"strcomp(\"\xEF\xBD\x9E\",\"\xF0\x9F\x98\x80\")", "Integer 1"},
      {"\"\xC3\xA9\" > \"z\"", "Boolean True"},
      {"\"a\xC3\xA9\" < \"a\xC3\xAA\"", "Boolean True"},
  });
}

}  // namespace
}  // namespace vx::script::testing
