#include "platform/variant.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "platform/error.h"
#include "tests/raised_error.h"

namespace vx {
namespace {

using testing::ErrorNumber;

TEST(ParseNumber, AcceptsTheUsForms) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"-3.5", -3.5},
      {"+4", 4},
      {"2,", 2},
      {"1,000", 1000},
      {"1,000.5", 1000.5},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1.5E-2", 0.015},
      {"2D2", 200},
      {"&HFF", 255},
      {"&HFFFF", -1},
      {"&O17", 15},
      {"", std::nullopt},
      {",", std::nullopt},
      {",2", std::nullopt},
      {"abc", std::nullopt},
      {"1e", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12a", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(FormatDouble, WritesBasicsDefaultForm) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E+15"},
      {1.5e20, "1.5E+20"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-1.25e-7, "-1.25E-07"},
      {48.8566, "48.8566"},
      {2.3522219, "2.3522219"},
      {100, "100"},
      {0.1 + 0.2, "0.3"},
      {1e-100, "1E-100"},
      {1.5e300, "1.5E+300"},
      {-123456789012345678.0, "-1.23456789012346E+17"},
      {9999999999999.99, "9999999999999.99"},
      {99999999999999.99, "100000000000000"},
      {999999999999999.9, "1E+15"},
      // 15 digits even where they read back as a different double.
      {170.0 / 9, "18.8888888888889"},
      {12.3 + 0.7, "13"},
      {-179.99999999999997, "-180"},
      // A subnormal whose shortest text has fewer digits than its rounding to 15.
      {-0x0.05d070e0e96fdp-1022, "-5.05354462808871E-310"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDouble(c.value), c.text) << c.value;
  EXPECT_EQ(FormatDouble(0.1f, 7), "0.1");
  EXPECT_EQ(FormatDouble(1.0f / 3, 7), "0.3333333");
  EXPECT_EQ(FormatDouble(1e7f, 7), "1E+07");
}

// The default form built independently from printf's rounding to `significant` digits.
std::string ReferenceForm(double v, int significant = 15) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, v);
  std::string text(buf);
  const auto e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') digits.push_back(c);
  const int exponent = std::stoi(text.substr(e + 1));
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();
  std::string out = v < 0 ? "-" : "";
  if (exponent >= significant || exponent < -4) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
  }
  if (exponent < 0) return out + "0." + std::string(-exponent - 1, '0') + digits;
  const auto whole = static_cast<std::size_t>(exponent + 1);
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

TEST(FormatDouble, AgreesWithPrintfRoundingAcrossMagnitudes) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 50000; ++i) {
    const double mantissa = std::uniform_real_distribution<double>(-10, 10)(rng);
    const int exponent = static_cast<int>(rng() % 30) - 10;
    double v = mantissa * std::pow(10.0, exponent);
    if (i % 3 == 0) v = std::round(v * 1000) / 1000;  // short decimals, as coordinates are
    if (v == 0) continue;
    ASSERT_EQ(FormatDouble(v), ReferenceForm(v)) << std::hexfloat << v;
  }
  // Doubles next to the midpoint between two 15-digit texts, where the 16th and 17th digits of
  // the shortest text decide nothing and the exact value does.
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    // 16 digits ending in 4 to 6, or 17 ending in 47 to 53.
    const bool longer = i % 2 == 1;
    std::snprintf(text, sizeof text, longer ? "%d.%014llu%02de%d" : "%d.%014llu%de%d",
                  static_cast<int>(rng() % 9) + 1,
                  static_cast<unsigned long long>(rng() % 100000000000000ull),
                  longer ? static_cast<int>(rng() % 7) + 47 : static_cast<int>(rng() % 3) + 4,
                  static_cast<int>(rng() % 40) - 20);
    const double v = std::strtod(text, nullptr);
    ASSERT_EQ(FormatDouble(v), ReferenceForm(v)) << text;
    ASSERT_EQ(FormatDouble(-v), ReferenceForm(-v)) << text;
  }
  // The doubles on both sides of every power of ten, where the decimal exponent changes, and
  // grid coordinates whose shortest texts run to 17 digits.
  for (int e = -20; e <= 20; ++e) {
    const double p = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    double below = p, above = p;
    for (int step = 0; step < 4; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      for (double v : {below, p, above})
        ASSERT_EQ(FormatDouble(v), ReferenceForm(v)) << std::hexfloat << v;
    }
  }
  for (int i = 0; i < 3600; ++i) {
    const double v = -180 + i * 0.1;
    if (v == 0) continue;
    ASSERT_EQ(FormatDouble(v), ReferenceForm(v)) << std::hexfloat << v;
  }
  // Any bits at all: every exponent, subnormals and three-digit exponents included.
  for (int i = 0; i < 50000; ++i) {
    const double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v) || v == 0) continue;
    ASSERT_EQ(FormatDouble(v), ReferenceForm(v)) << std::hexfloat << v;
  }
}

// A Single's text is its value rounded to 7 digits, also where a shorter text reads back as the
// same Single.
TEST(FormatDouble, RoundsSinglesToSevenDigits) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0x1.00002ap-10f, "0.0009765649"},   // reads back from 0.000976565
      {0x1.0001eap-123f, "9.404229E-38"},  // from 9.40423E-38
      {0x1p-143f, "8.96831E-44"},          // a subnormal, from 9E-44
      {0x1p+33f, "8.589935E+09"},         {-2.5f, "-2.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDouble(c.value, 7), c.text) << std::hexfloat << c.value;
  std::mt19937 rng(11);
  for (int i = 0; i < 50000; ++i) {
    const float v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(v) || v == 0) continue;
    ASSERT_EQ(FormatDouble(v, 7), ReferenceForm(v, 7)) << std::hexfloat << v;
  }
}

TEST(Conversions, IntegerConversionsRoundHalfToEven) {
  EXPECT_EQ(ToInteger(Variant(2.5)), 2);
  EXPECT_EQ(ToInteger(Variant(3.5)), 4);
  EXPECT_EQ(ToInteger(Variant(-2.5)), -2);
  EXPECT_EQ(ToInteger(Variant("2,")), 2);
  EXPECT_EQ(ToInteger(Variant(" 7 ")), 7);
  EXPECT_EQ(ToInteger(Variant()), 0);
  EXPECT_EQ(ToInteger(Variant(true)), -1);
  EXPECT_EQ(ToInteger(Variant(32767.4)), 32767);
  EXPECT_EQ(ToLong(Variant("2147483647")), 2147483647);
}

TEST(Conversions, ErrorsCarryTheBasicNumbers) {
  EXPECT_EQ(ErrorNumber([] { ToInteger(Variant("")); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumber([] { ToInteger(Variant(",")); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumber([] { ToInteger(Variant("40000,")); }), err::kOverflow);
  EXPECT_EQ(ErrorNumber([] { ToInteger(Variant(32767.5)); }), err::kOverflow);
  EXPECT_EQ(ErrorNumber([] { ToInteger(Variant(-32768.5)); }), 0);
  EXPECT_EQ(ErrorNumber([] { ToInteger(Variant::Null()); }), err::kInvalidUseOfNull);
  EXPECT_EQ(ErrorNumber([] { ToLong(Variant(3e9)); }), err::kOverflow);
  EXPECT_EQ(ErrorNumber([] { ToText(Variant::Null()); }), err::kInvalidUseOfNull);
  EXPECT_EQ(ErrorNumber([] { ToDouble(Variant("x")); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumber([] { ToDouble(Variant("1e400")); }), err::kOverflow);
  EXPECT_EQ(ErrorNumber([] { ToDouble(Variant("-1e400")); }), err::kOverflow);
}

TEST(Conversions, TextAndTruth) {
  EXPECT_EQ(ToText(Variant(true)), "True");
  EXPECT_EQ(ToText(Variant(std::int16_t{-5})), "-5");
  EXPECT_EQ(ToText(Variant(2.25)), "2.25");
  EXPECT_EQ(ToText(Variant()), "");
  EXPECT_EQ(ToText(Variant(170.0 / 9)), "18.8888888888889");
  EXPECT_EQ(ToText(Variant(2.5f)), "2.5");
  EXPECT_EQ(ToText(Variant(1.0f / 3)), "0.3333333");
  EXPECT_EQ(ToText(Variant(std::int32_t{-42})), "-42");
  EXPECT_EQ(ToText(Variant("12,5")), "12,5");
  EXPECT_TRUE(EqualsTrue(Variant(true)));
  EXPECT_TRUE(EqualsTrue(Variant(std::int16_t{-1})));
  EXPECT_TRUE(EqualsTrue(Variant(-1.0)));
  EXPECT_FALSE(EqualsTrue(Variant(1)));
  EXPECT_FALSE(EqualsTrue(Variant("True")));
  EXPECT_FALSE(EqualsTrue(Variant::Null()));
  EXPECT_FALSE(EqualsTrue(Variant()));
  EXPECT_TRUE(ToBoolean(Variant("TRUE")));
  EXPECT_FALSE(ToBoolean(Variant(0.0)));
}

TEST(Conversions, AVariantComparedWithTrueReadsTextAsANumber) {
  struct Case {
    Variant value;
    int result;  // 1 equal, 0 not, else the error number raised
  } cases[] = {
      {Variant(true), 1},
      {Variant(std::int16_t{-1}), 1},
      {Variant(std::int32_t{1}), 0},
      {Variant(-1.0), 1},
      {Variant("-1"), 1},
      {Variant(" -1 "), 1},
      {Variant("-1.0"), 1},
      {Variant("-1e0"), 1},
      {Variant("1"), 0},
      {Variant("0"), 0},
      {Variant("True"), err::kTypeMismatch},
      {Variant("abc"), err::kTypeMismatch},
      {Variant(""), err::kTypeMismatch},
      {Variant("-1x"), err::kTypeMismatch},
      {Variant("1e400"), err::kOverflow},
      {Variant::Null(), 0},
      {Variant(), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    int result = 0;
    const int raised = ErrorNumber([&] { result = ComparesEqualToTrue(cases[i].value) ? 1 : 0; });
    EXPECT_EQ(raised != 0 ? raised : result, cases[i].result) << "case " << i;
  }
}

}  // namespace
}  // namespace vx
