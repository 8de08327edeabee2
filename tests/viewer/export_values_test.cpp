// Decoding the values of exported features: cells taken by element name whatever the order,
// what each column's values are, and runs decoded on several threads giving what one pass gives.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "viewer/export/export_values.h"

namespace vx::viewer {
namespace {

// Every cell of `values`, in order.
std::vector<std::string> Cells(const ExportValues& values, std::size_t columns) {
  std::vector<std::string> cells;
  for (const ExportValues::Run& run : values.runs) {
    EXPECT_EQ(run.cells.Cells(), run.features * columns);
    ValueTable::Cursor cursor(run.cells);
    for (std::size_t i = 0; i < run.cells.Cells(); ++i)
      cells.emplace_back(cursor.Next());
  }
  return cells;
}

const std::vector<ShapeColumn> kColumns = {{"N", "N", ColumnKind::Text, 0, 0, false},
                                           {"I", "I", ColumnKind::Integer, 0, 0, false},
                                           {"R", "R", ColumnKind::Real, 0, 0, false}};

TEST(ExportValues, CellsComeByNameAndStatsDescribeTheValues) {
  const std::vector<FeatureData> data = {
      {"a", 0, 0, 0, "<FieldsData><N>x &amp; y</N><I> +12 </I><R>1.5</R></FieldsData>"},
      {"b", 0, 0, 0, "<FieldsData><R>-2</R><X>extra</X><N>Zürich</N></FieldsData>"},
      {"c", 0, 0, 0, "<FieldsData><N>unclosed</FieldsData>"},
      {"d", 0, 0, 0, "<FieldsData><I>4294967296</I><R>n/a</R></FieldsData>"},
  };
  std::vector<ExportFeature> features;
  for (const FeatureData& d : data)
    features.push_back({&d, {}});
  const ExportValues values = DecodeExportValues(features, kColumns);
  EXPECT_EQ(Cells(values, 3), (std::vector<std::string>{"x & y", " +12 ", "1.5", "Zürich", "", "-2",
                                                        "", "", "", "", "4294967296", "n/a"}));
  ASSERT_EQ(values.stats.size(), 3u);
  EXPECT_EQ(values.stats[0].maxBytes, 7u);  // "Zürich": ü is two bytes
  EXPECT_TRUE(values.stats[0].allNumbers);  // text columns are not looked at as numbers
  EXPECT_TRUE(values.stats[1].allIntegers);
  EXPECT_FALSE(values.stats[1].fitsInt32);
  EXPECT_EQ(values.stats[1].integerWidth, 10);
  EXPECT_FALSE(values.stats[2].allIntegers);
  EXPECT_FALSE(values.stats[2].allNumbers);
  EXPECT_TRUE(values.stats[2].anyNegative);
  EXPECT_EQ(values.stats[2].maxMagnitude, 2);
}

TEST(ExportValues, RunsOnThreadsGiveWhatOnePassGives) {
  // Features whose values change in kind along the way, so that a run that is lost, doubled,
  // reordered or left out of the statistics changes the result.
  std::vector<FeatureData> data;
  for (int i = 0; i < 1000; ++i) {
    std::string text = "<FieldsData>";
    if (i % 11 != 5) text += "<N>" + std::string(static_cast<std::size_t>(i % 13), 'n') + "</N>";
    text += "<I>" + (i == 977 ? std::string("12345678901") : std::to_string(i * (i % 2 ? 1 : -1))) +
            "</I>";
    text +=
        "<R>" + (i == 613 ? std::string("x") : std::to_string(i) + (i % 3 ? ".25" : "")) + "</R>";
    if (i % 97 == 3) text = "not XML";
    data.push_back({"f" + std::to_string(i), 0, 0, 0, text + "</FieldsData>"});
  }
  std::vector<ExportFeature> features;
  for (const FeatureData& d : data)
    features.push_back({&d, {}});
  const ExportValues whole = DecodeExportValues(features, kColumns, features.size(), 1);
  ASSERT_EQ(whole.runs.size(), 1u);
  for (const std::size_t run : {1u, 7u, 999u, 1000u, 5000u}) {
    const ExportValues split = DecodeExportValues(features, kColumns, run, 4);
    EXPECT_EQ(Cells(split, 3), Cells(whole, 3)) << run;
    EXPECT_EQ(split.stats, whole.stats) << run;
  }
  EXPECT_EQ(DecodeExportValues({}, kColumns, 7, 4).stats.size(), 3u);
}

TEST(ExportValues, DatesAreReadAsTheTableShowsThem) {
  using D = std::optional<ExportDate>;
  const struct {
    const char* text;
    D date;
  } cases[] = {
      {"2024/01/02", ExportDate{2024, 1, 2}},  // as GDAL shows a date
      {"2024-01-02", ExportDate{2024, 1, 2}},
      {" 1999/12/31 ", ExportDate{1999, 12, 31}},
      {"2000/02/29", ExportDate{2000, 2, 29}},
      {"0000/01/01", ExportDate{0, 1, 1}},
      {"9999/12/31", ExportDate{9999, 12, 31}},
      {"1900/02/29", std::nullopt},
      {"2023/02/29", std::nullopt},
      {"2024/04/31", std::nullopt},
      {"2024/13/01", std::nullopt},
      {"2024/00/10", std::nullopt},
      {"2024/01/00", std::nullopt},
      {"2024/1/2", std::nullopt},
      {"2024/01-02", std::nullopt},
      {"2024/01/02 10:20:30", std::nullopt},  // a date-time
      {"10:20:30", std::nullopt},             // a time
      {"-044/03/15", std::nullopt},
      {"+2024/01/02", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseDate(c.text), c.date) << c.text;
}

// `value` in fixed notation with `decimals`, as a dBASE number field holds it.
std::string Fixed(double value, int decimals) {
  char buffer[400];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

TEST(ExportValues, FixedDigitsAreThoseThatReadBackExactly) {
  const struct {
    double value;
    int decimals, integerWidth;
  } cases[] = {
      {2.5, 1, 1},
      {-3, 0, 2},
      {1e-7, 7, 1},
      {0.1, 1, 1},
      {123.456, 3, 3},
      {-0.5, 1, 2},
      {1e300, 0, 301},
      {1e200, 0, 201},
      {0, 0, 1},
      {9.999999999999998, 15, 1},
      {0.30000000000000004, 17, 1},
      {std::numeric_limits<double>::max(), 0, 309},
      {std::numeric_limits<double>::denorm_min(), 324, 1},
  };
  for (const auto& c : cases) {
    const FixedDigits d = FixedDigitsOf(c.value);
    EXPECT_EQ(d.decimals, c.decimals) << c.value;
    EXPECT_EQ(d.integerWidth, c.integerWidth) << c.value;
  }
  // For any double: written with those decimals it takes exactly that room and reads back.
  std::mt19937_64 random(16);
  for (int i = 0; i < 20000; ++i) {
    double value = 0;
    do {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    } while (!std::isfinite(value) || std::fabs(value) > 1e250 || std::fabs(value) < 1e-60);
    if (i % 2) value = std::round(value * 1000) / 1000;  // a few decimals, as data usually has
    const FixedDigits d = FixedDigitsOf(value);
    const std::string text = Fixed(value, d.decimals);
    ASSERT_EQ(static_cast<int>(text.size()), d.integerWidth + (d.decimals ? 1 + d.decimals : 0))
        << text;
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(back, value) << text;
    if (d.decimals > 0) {
      const std::string fewer = Fixed(value, d.decimals - 1);
      double less = 0;
      std::from_chars(fewer.data(), fewer.data() + fewer.size(), less);
      EXPECT_NE(less, value) << "one decimal fewer would do for " << text;
    }
  }
}

TEST(ExportValues, RealColumnsCountTheDigitsTheirNumbersNeed) {
  const std::vector<ShapeColumn> columns = {{"R", "R", ColumnKind::Real, 0, 0, true},
                                            {"D", "D", ColumnKind::Date, 0, 0, true}};
  const std::vector<FeatureData> data = {
      {"a", 0, 0, 0, "<FieldsData><R>2.5</R><D>2024/01/02</D></FieldsData>"},
      {"b", 0, 0, 0, "<FieldsData><R>-12345</R><D></D></FieldsData>"},
      {"c", 0, 0, 0, "<FieldsData><R>1e-7</R><D>2024/01/02 10:20:30</D></FieldsData>"},
      {"d", 0, 0, 0, "<FieldsData><R>9007199254740993</R></FieldsData>"},
  };
  std::vector<ExportFeature> features;
  for (const FeatureData& d : data)
    features.push_back({&d, {}});
  for (const std::size_t run : {1u, 4u}) {
    const ExportValues values = DecodeExportValues(features, columns, run, 2);
    EXPECT_EQ(values.stats[0].realDecimals, 7) << run;
    // -12345 takes six characters; 2^53 + 1 as a double is 9007199254740992, sixteen.
    EXPECT_EQ(values.stats[0].realIntegerWidth, 16) << run;
    EXPECT_FALSE(values.stats[1].allDates) << run;
  }
}

}  // namespace
}  // namespace vx::viewer
