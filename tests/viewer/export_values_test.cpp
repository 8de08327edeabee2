// Decoding the values of exported features: cells taken by element name whatever the order,
// what each column's values are, and runs decoded on several threads giving what one pass gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/export_values.h"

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

}  // namespace
}  // namespace vx::viewer
