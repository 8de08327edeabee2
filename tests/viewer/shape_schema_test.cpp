// The export's pieces without GDAL: the request's path, short field names, the columns of a
// schema or of an attribute text, and reading attribute texts.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "viewer/export/shape_schema.h"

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

// The reader's own scan of plain texts against the XML parser, over texts mostly in the form the
// viewer writes and partly off it in every way a text can be: the same verdict and the same
// fields, names, types and values.
TEST(AttributeTextReader, ScanReadsWhatTheParserReads) {
  const std::vector<std::string> opens = {"<FieldsData>",
                                          "<FieldsData>",
                                          "<FieldsData>",
                                          "<FieldsData AnnotationID=\"L:1\">",
                                          "<FieldsData AnnotationID=\"a&amp;b\">",
                                          "<FieldsData AnnotationID='x'>",
                                          "<FieldsData >",
                                          " <FieldsData>",
                                          "<?xml version=\"1.0\"?><FieldsData>",
                                          "<Doc><FieldsData>",
                                          "<FieldsData\tAnnotationID=\"1\">",
                                          "<fieldsdata>"};
  const std::vector<std::string> closes = {
      "</FieldsData>",       "</FieldsData>",     "</FieldsData>",
      "</FieldsData> ",      "</FieldsData><X/>", "",
      "</FieldsData></Doc>", "</FieldsData >",    "</fieldsdata>"};
  const std::vector<std::string> names = {"name", "Pop", "_x", "a.b", "a-b", "\xC3\xBC",
                                          "n1",   "1n",  ":a", "a:b", "-a",  "a\xFF"};
  const std::vector<std::string> attributes = {"",
                                               "",
                                               " t=\"0,20\"",
                                               " t=\"1,9\"",
                                               " t=\"2\"",
                                               " t=\"\"",
                                               " t='1'",
                                               " t=\"a&amp;b\"",
                                               " t=\"x\ty\"",
                                               " t=\"<\"",
                                               " u=\"1\"",
                                               " t=\"1\" u=\"2\"",
                                               " t = \"1\"",
                                               " t=\"1\"  "};
  const std::vector<std::string> pieces = {"a",
                                           "Paris",
                                           " ",
                                           "0.5",
                                           "&amp;",
                                           "&lt;",
                                           "&gt;",
                                           "&quot;",
                                           "&apos;",
                                           "&#233;",
                                           "&#x41;",
                                           "&foo;",
                                           "&",
                                           "&amp",
                                           ">",
                                           "\"",
                                           "'",
                                           "\t",
                                           "\n",
                                           "\r",
                                           "\r\n",
                                           "]]>",
                                           "\xC3\xBC",
                                           "\xFF",
                                           "<![CDATA[x]]>",
                                           "<!--c-->",
                                           "<b>i</b>",
                                           std::string(1, '\0')};
  const std::vector<std::string> between = {"", "", "", "", "", "", " ", "\n", "text", "<!--c-->"};
  std::mt19937 rng(2024);
  const auto pick = [&rng](const std::vector<std::string>& from, std::size_t plain) {
    // The first `plain` entries are the plain ones; three picks in four are among them.
    return from[rng() % 4 != 0 ? rng() % plain : rng() % from.size()];
  };
  AttributeTextReader scan;
  AttributeTextReader parser(AttributeTextReader::Reading::Parser);
  for (int i = 0; i < 20'000; ++i) {
    std::string text = pick(opens, 4);
    const std::size_t fields = rng() % 6;
    for (std::size_t f = 0; f < fields; ++f) {
      const std::string name = pick(names, 7);
      text += "<" + name + pick(attributes, 5);
      if (rng() % 50 == 0) {
        text += "/>";
        continue;
      }
      text += ">";
      for (std::size_t k = rng() % 5; k > 0; --k)
        text += pick(pieces, 10);
      const int end = static_cast<int>(rng() % 40);
      text += end == 0 ? "</" + name + " >" : end == 1 ? "</other>" : "</" + name + ">";
      text += pick(between, 6);
    }
    text += pick(closes, 3);
    SCOPED_TRACE(::testing::PrintToString(text));
    const bool read = parser.Read(text);
    ASSERT_EQ(scan.Read(text), read);
    ASSERT_EQ(scan.Fields().size(), parser.Fields().size());
    for (std::size_t f = 0; f < parser.Fields().size(); ++f) {
      EXPECT_EQ(scan.Fields()[f].name, parser.Fields()[f].name);
      EXPECT_EQ(scan.Fields()[f].type, parser.Fields()[f].type);
      EXPECT_EQ(scan.Fields()[f].value, parser.Fields()[f].value);
    }
  }
}

}  // namespace
}  // namespace vx::viewer
