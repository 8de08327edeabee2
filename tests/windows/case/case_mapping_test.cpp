// The panel's lower and upper case against the platform's VBScript: the dump that
// dump_vbscript_case wrote from the script control a moment before (the argument) says what
// LCase and UCase give for every unit of the BMP and every code point of plane 1, and the
// panel's case mapping gives the same for each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "platform/text.h"
#include "tests/windows/test_arguments.h"

namespace vx {
namespace {

// The code point's LCase and UCase, by the dump; what it leaves out maps to itself.
class Dump {
 public:
  explicit Dump(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::uint32_t code = 0, lower = 0, upper = 0;
      fields >> std::hex >> code >> lower >> upper;
      cases_[code] = {lower, upper};
    }
  }
  bool Empty() const { return cases_.empty(); }
  std::uint32_t Lower(std::uint32_t code) const {
    const auto at = cases_.find(code);
    return at == cases_.end() ? code : at->second.first;
  }
  std::uint32_t Upper(std::uint32_t code) const {
    const auto at = cases_.find(code);
    return at == cases_.end() ? code : at->second.second;
  }

 private:
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> cases_;
};

std::string Utf8Of(std::uint32_t code) {
  char32_t c = code;
  std::u16string units;
  if (c < 0x10000) {
    units.push_back(static_cast<char16_t>(c));
  } else {
    units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
  return ToUtf8(units);
}

// The first few differences, one line each.
class Differences {
 public:
  void Add(const char* what, std::uint32_t code, std::uint32_t ours, std::uint32_t theirs) {
    if (++count_ > 20) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s of U+%04X: ours U+%04X, VBScript's U+%04X\n", what,
                  unsigned(code), unsigned(ours), unsigned(theirs));
    text_ += line;
  }
  int Count() const { return count_; }
  const std::string& Text() const { return text_; }

 private:
  int count_ = 0;
  std::string text_;
};

TEST(CaseMapping, IsThePlatformsVBScriptForEveryUnitAndEveryPairOfPlaneOne) {
  ASSERT_EQ(testing::TestArguments().size(), 1u) << "the dump is the one argument";
  const Dump dump(testing::TestArguments()[0]);
  ASSERT_FALSE(dump.Empty()) << "no mapping in " << testing::TestArguments()[0];
  Differences differences;
  std::string all, allLower, allUpper;  // the BMP's characters as one text, and its mappings
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    if (LowerUnit(unit) != dump.Lower(u))
      differences.Add("LCase", u, LowerUnit(unit), dump.Lower(u));
    if (UpperUnit(unit) != dump.Upper(u))
      differences.Add("UCase", u, UpperUnit(unit), dump.Upper(u));
    if (u >= 0xD800 && u <= 0xDFFF) continue;  // a lone surrogate has no UTF-8
    all += Utf8Of(u);
    allLower += Utf8Of(dump.Lower(u));
    allUpper += Utf8Of(dump.Upper(u));
  }
  EXPECT_TRUE(LowerCase(all) == allLower) << "LCase of the BMP's characters as one text";
  EXPECT_TRUE(UpperCase(all) == allUpper) << "UCase of the BMP's characters as one text";
  // Outside the BMP the mapping works on surrogate pairs, as a text.
  for (std::uint32_t c = 0x10000; c < 0x20000; ++c) {
    const std::string text = Utf8Of(c), lower = LowerCase(text), upper = UpperCase(text);
    if (lower != Utf8Of(dump.Lower(c)))
      differences.Add("LCase", c, DecodeUtf8(lower, 0).code, dump.Lower(c));
    if (upper != Utf8Of(dump.Upper(c)))
      differences.Add("UCase", c, DecodeUtf8(upper, 0).code, dump.Upper(c));
  }
  EXPECT_EQ(differences.Count(), 0) << differences.Text();
}

}  // namespace
}  // namespace vx
