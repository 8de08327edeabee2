#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vx {
namespace {

TEST(Text, Utf16RoundTrip) {
  const std::string samples[] = {"", "paris", "Z\xC3\xBCrich", "\xE4\xB8\xAD\xE6\x96\x87",
                                 "\xF0\x9F\x98\x80!"};
  for (const auto& s : samples)
    EXPECT_EQ(ToUtf8(ToUtf16(s)), s) << s;
  EXPECT_EQ(ToUtf16("Z\xC3\xBC"), u"Z\u00FC");
  EXPECT_EQ(ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\xD83D\xDE00"));
}

TEST(Text, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
  } cases[] = {
      {"\x80", u"\uFFFD"},                                // stray continuation byte
      {"a\xC3", u"a\uFFFD"},                              // truncated sequence
      {"\xC3(", u"\uFFFD("},                              // lead byte without continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size());
  }
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(Text, CaseMappingAsBasicDoes) {
  struct Case {
    std::string_view in, lower, upper;
  } cases[] = {
      {"ZÜRICH", "zürich", "ZÜRICH"},
      {"Paris 75!", "paris 75!", "PARIS 75!"},
      {"ÉtÉ", "été", "ÉTÉ"},
      {"ΑΒΓ", "αβγ", "ΑΒΓ"},
      {"straße", "straße", "STRAßE"},  // ß has no one-unit upper case
      {"Ǆǆ Ⱥⱥ", "ǆǆ ⱥⱥ", "ǄǄ ȺȺ"},     // Ⱥ's lower case takes three bytes for two
      // What the platform's VBScript leaves as it is: a mapping that does not come back.
      {"İstanbul", "İstanbul", "İSTANBUL"},
      {"ıi", "ıi", "ıI"},
      {"ẞ", "ẞ", "ẞ"},
      {"ǅ", "ǅ", "ǅ"},
      {"µς", "µς", "µς"},
      {"\u212A\u2126", "\u212A\u2126", "\u212A\u2126"},  // Kelvin, Ohm
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"𐐀𐐨", "𐐀𐐨", "𐐀𐐨"},  // letters outside the BMP keep their case
      {"a\x80", "a\xEF\xBF\xBD", "A\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LowerCase(c.in), c.lower) << c.in;
    EXPECT_EQ(UpperCase(c.in), c.upper) << c.in;
  }
}

TEST(Text, LengthInUtf16Units) {
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("Zürich"), 6u);
  EXPECT_EQ(Utf16Length("中文"), 2u);
  EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80"), 2u);
}

TEST(Text, CompareByUtf16Units) {
  struct Case {
    std::string_view a, b;
    int sign;
  } cases[] = {
      {"", "", 0},
      {"a", "a", 0},
      {"a", "b", -1},
      {"ab", "a", 1},
      {"B", "a", -1},
      {"\xC3\xA9", "z", 1},
      {"\xF0\x9F\x98\x80", "\xEF\xBD\x9E", -1},    // surrogate D83D < FF5E
      {"x\xF0\x9F\x98\x80", "x\xEE\x80\x80", -1},  // U+E000 sorts after surrogates
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
      {"\xE2\x82", "\xE2\x82\xAC", 1},  // ill-formed U+FFFD U+FFFD against U+20AC
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareUtf16(c.a, c.b), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareUtf16(c.b, c.a), -c.sign) << c.b << " vs " << c.a;
  }
}

// A prefix of whole characters, counted as Utf16Length and ToUtf16 count them, ill-formed bytes
// included: each is one unit, and the prefix ends where a whole character no longer fits.
TEST(Text, Utf16PrefixAgreesWithTheLengthOnAnyInput) {
  const std::string_view samples[] = {
      "paris",
      "a\xF0\x9F\x98\x80z",  // a surrogate pair in the middle
      "\xF0"
      "abc",           // a lead byte of four without its continuations
      "\xF0\x9F\x98",  // a truncated four-byte sequence
      "\xE2\x82"
      "x",  // a truncated three-byte sequence
      "\xC0\xAF"
      "y",             // overlong
      "\xED\xA0\x80",  // an encoded surrogate
      "\x80\x80"
      "q",  // stray continuation bytes
      "Z\xC3\xBCrich\xFF",
  };
  for (const std::string_view s : samples) {
    const std::u16string units = ToUtf16(s);
    ASSERT_EQ(units.size(), Utf16Length(s)) << s;
    for (std::size_t n = 0; n <= units.size() + 1; ++n) {
      const std::size_t bytes = Utf16PrefixBytes(s, n);
      ASSERT_LE(bytes, s.size());
      const std::u16string prefix = ToUtf16(s.substr(0, bytes));
      // The prefix decodes to the first units of the whole text, as many as fit in n...
      EXPECT_EQ(prefix, units.substr(0, prefix.size())) << s << " n=" << n;
      // ...and stops short of n only where the next character is a pair that does not fit.
      const std::size_t expected = std::min(n, units.size());
      const bool pairCut = prefix.size() + 1 == expected && units[prefix.size()] >= 0xD800 &&
                           units[prefix.size()] <= 0xDBFF;
      EXPECT_TRUE(prefix.size() == expected || pairCut) << s << " n=" << n;
    }
  }
  EXPECT_EQ(Utf16PrefixBytes("\xF0"
                             "abc",
                             1),
            1u);
  EXPECT_EQ(Utf16PrefixBytes("a\xF0\x9F\x98\x80z", 2), 1u);
  EXPECT_EQ(Utf16PrefixBytes("a\xF0\x9F\x98\x80z", 3), 5u);
}

TEST(Text, AsciiCaseIsIgnoredForLettersOnly) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"LayerID", "layerid", true},
      {"VBScript", "vbscript", true},
      {"", "", true},
      {"@", "`", false},
      {"[", "{", false},
      {"^", "~", false},
      {"\xC3\x84", "\xC3\xA4", false},  // Ä and ä: not ASCII
      {"ab", "abc", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(AsciiLowerCase("MSXML.DOMDocument @[Ä]"), "msxml.domdocument @[Ä]");
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("XmlName", "xml"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("xm", "xml"));
}

TEST(IsWellFormedUtf8, RefusesWhatWouldReadAsReplacement) {
  struct Case {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"Z\xC3\xBCrich", true},
      {"\xEF\xBF\xBD", true},  // U+FFFD itself, written properly
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"a\x80", false},
      {"\xC0\x80", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE2\x82", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsWellFormedUtf8(c.text), c.wellFormed) << c.text;
}

}  // namespace
}  // namespace vx
