// The export's pieces without GDAL: the request's path, short field names, the columns of a
// schema or of an attribute text, and reading attribute texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "viewer/shape_schema.h"

namespace vx::viewer {
namespace {

TEST(ExportRequestPath, TakesTheTextBetweenTheFirstOpeningAndTheLastClosingTag) {
  const struct {
    std::string request;
    std::optional<std::string> path;
  } cases[] = {
      {"<FileName>/tmp/a.shp</FileName>", "/tmp/a.shp"},
      {"<FileName>R&D <x> \"q\".shp</FileName>", "R&D <x> \"q\".shp"},
      {"<FileName>a</FileName>b</FileName>", "a</FileName>b"},
      {"x<FileName>a.shp</FileName>y", "a.shp"},
      {"<FileName></FileName>", std::nullopt},
      {"<FileName>a.shp", std::nullopt},
      {"a.shp</FileName>", std::nullopt},
      {"</FileName><FileName>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExportRequestPath(c.request), c.path) << c.request;
}

TEST(ShortFieldNames, CutToTenBytesAndMadeDistinctWithoutCase) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> shortened;
  } cases[] = {
      {{"name", "population"}, {"name", "population"}},
      {{"population_2000", "population_2010"}, {"population", "populati_1"}},
      {{"Name", "NAME", "name"}, {"Name", "NAME_1", "name_2"}},
      {{"abcdefghiü"}, {"abcdefghi"}},   // the cut would fall inside ü
      {{"Zürichstadt"}, {"Zürichsta"}},  // ten bytes, ü counting two
      {{"", ""}, {"FIELD", "FIELD_1"}},
      {{"a", "a_1", "a"}, {"a", "a_1", "a_2"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortFieldNames(c.names), c.shortened) << c.names[0];
}

TEST(ShapeColumns, FromASchemaKeepTheTypesAShapefileHolds) {
  LayerBaseInfo info;
  info.fields = {{"pop 2000", "pop_2000", "Integer64", 1, 12, 0},
                 {"area", "area", "Real", 2, 24, 6},
                 {"founded", "founded", "Date", 0, 0, 0},
                 {"tags", "tags", "StringList", 0, 0, 0},
                 {"n", "n", "Integer", 1, 0, 0}};
  const std::vector<ShapeColumn> columns = ColumnsFromLayerInfo(info);
  const std::vector<ShapeColumn> expected = {
      {"pop_2000", "pop 2000", ColumnKind::Integer64, 12, 0, true},
      {"area", "area", ColumnKind::Real, 24, 6, true},
      {"founded", "founded", ColumnKind::Date, 0, 0, true},
      {"tags", "tags", ColumnKind::Text, 0, 0, true},
      {"n", "n", ColumnKind::Integer, 0, 0, true}};
  EXPECT_EQ(columns, expected);
}

TEST(ShapeColumns, FromAnAttributeTextTypedByCodeWithTheWidthAfterTheComma) {
  AttributeTextReader reader;
  ASSERT_TRUE(
      reader.Read("<FieldsData AnnotationID=\"x\"><A t=\"0,12\">a</A><B t=\"1,10\">3</B>"
                  "<C t=\"2\">1.5</C><D>d</D><E t=\"x,y\"/></FieldsData>"));
  const std::vector<ShapeColumn> expected = {{"A", "A", ColumnKind::Text, 12, 0, false},
                                             {"B", "B", ColumnKind::Integer, 10, 0, false},
                                             {"C", "C", ColumnKind::Real, 0, 0, false},
                                             {"D", "D", ColumnKind::Text, 0, 0, false},
                                             {"E", "E", ColumnKind::Text, 0, 0, false}};
  EXPECT_EQ(ColumnsFromAttributeText(reader.Fields()), expected);
}

TEST(AttributeTextReader, DecodesValuesAndRefusesWhatIsNoAttributeText) {
  AttributeTextReader reader;
  ASSERT_TRUE(
      reader.Read("<FieldsData><N t=\"0,5\">A&amp;B &lt;&quot;&apos;&gt; &#233;</N>"
                  "<E t=\"0,5\"></E><S t=\"0,5\">  </S></FieldsData>"));
  ASSERT_EQ(reader.Fields().size(), 3u);
  EXPECT_EQ(reader.Fields()[0].value, "A&B <\"'> é");
  EXPECT_EQ(reader.Fields()[0].type, "0,5");
  EXPECT_EQ(reader.Fields()[1].value, "");
  EXPECT_EQ(reader.Fields()[2].value, "  ");
  // Found below another document element too.
  ASSERT_TRUE(reader.Read("<Doc><FieldsData><X>1</X></FieldsData></Doc>"));
  EXPECT_EQ(reader.Fields().size(), 1u);
  for (const char* bad : {"", "<FieldsData><A>1</B></FieldsData>", "<Other><A>1</A></Other>"}) {
    EXPECT_FALSE(reader.Read(bad)) << bad;
    EXPECT_TRUE(reader.Fields().empty());
  }
}

}  // namespace
}  // namespace vx::viewer
