// Attribute text as the viewer writes it: field names made XML names, value escaping, the exact
// layout the panel cuts values out of, and the layer schema text.
#include "viewer/tree/attribute_text.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "tests/viewer/gdal_test_support.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {
namespace {

using testing::PanelAnnotationId;
using testing::PanelCut;
using testing::ParseText;

// Whether an XML parser accepts `name` as an element name and reads it back unchanged.
bool ParsesAsElementName(const std::string& name) {
  const std::string text = "<" + name + "></" + name + ">";
  pugi::xml_document doc;
  return doc.load_string(text.c_str()) && doc.document_element().name() == name;
}

struct NameCase {
  const char* source;
  const char* expected;
};

TEST(XmlNameTest, CleansInvalidCharactersAndStarts) {
  const NameCase cases[] = {
      {"population", "population"},
      {"pop 2000", "pop_2000"},
      {"2000pop", "_2000pop"},
      {"-dash", "_-dash"},
      {".dot", "_.dot"},
      {"ns:name", "ns_name"},
      {"a&b<c>\"d'", "a_b_c__d_"},
      {"tab\there", "tab_here"},
      {"", "_"},
      {"xmlish", "_xmlish"},
      {"XmLid", "_XmLid"},
      {"xm", "xm"},
      {"_ok-1.2", "_ok-1.2"},
      {"Stra\xC3\x9F"
       "e",
       "Stra\xC3\x9F"
       "e"},                                                     // Straße
      {"\xE5\x90\x8D\xE5\x89\x8D", "\xE5\x90\x8D\xE5\x89\x8D"},  // 名前
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},                // été
      {"\xCC\x81"
       "acute",
       "_\xCC\x81"
       "acute"},                        // combining mark first
      {"\xC2\xB7mid", "_\xC2\xB7mid"},  // middle dot first
      {"a\xC3\x97"
       "b",
       "a_b"},  // multiplication sign
      {"bad\xFF"
       "byte",
       "bad_byte"},
      {"cut\xE5\x90", "cut__"},  // truncated sequence: each byte replaced
  };
  for (const NameCase& c : cases) {
    const std::string cleaned = MakeXmlName(c.source);
    EXPECT_EQ(cleaned, c.expected) << "source: " << c.source;
    EXPECT_TRUE(ParsesAsElementName(cleaned)) << cleaned;
  }
}

TEST(XmlNameTest, MakesNamesDistinctIgnoringCase) {
  struct Case {
    std::vector<std::string> source, expected;
  };
  const Case cases[] = {
      {{"a", "b", "c"}, {"a", "b", "c"}},
      {{"a b", "a_b"}, {"a_b", "a_b_2"}},
      // A name that is distinct already keeps it; the duplicate takes the next free suffix.
      {{"a", "a", "a_2"}, {"a", "a_3", "a_2"}},
      {{"Name", "NAME", "name"}, {"Name", "NAME_2", "name_3"}},
      {{"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9_2"}},
      {{"", " ", "_"}, {"_", "__2", "__3"}},
      // Beyond Latin-1 too, since the panel lower-cases every script: Greek, Cyrillic.
      {{"\xCE\xA3", "\xCF\x83"}, {"\xCE\xA3", "\xCF\x83_2"}},
      {{"\xD0\x98\xD0\xBC\xD1\x8F", "\xD0\xB8\xD0\xBC\xD1\x8F"},
       {"\xD0\x98\xD0\xBC\xD1\x8F", "\xD0\xB8\xD0\xBC\xD1\x8F_2"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MakeXmlNames(c.source), c.expected);
}

struct EscapeCase {
  std::string source;   // the value
  std::string escaped;  // as written into the text
  std::string decoded;  // as an XML parser reads it back
};

TEST(XmlEscapeTest, EscapesMarkupAndKeepsTextParseable) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  const EscapeCase cases[] = {
      {"plain text", "plain text", "plain text"},
      {"A & B", "A &amp; B", "A & B"},
      {"<tag>", "&lt;tag&gt;", "<tag>"},
      {"\"q\" 's'", "\"q\" 's'", "\"q\" 's'"},
      {"N'Djamena", "N'Djamena", "N'Djamena"},
      {"&amp;", "&amp;amp;", "&amp;"},
      {"  padded  ", "  padded  ", "  padded  "},
      {"tab\tline\nend", "tab\tline\nend", "tab\tline\nend"},
      // Written as it is: the panel shows the text as written, while a parser reads a line end.
      {"cr\r\nlf", "cr\r\nlf", "cr\nlf"},
      {"cr\ronly", "cr\ronly", "cr\nonly"},
      {std::string("n\0u\x01l\x1F", 6) + "l", "null", "null"},
      {"Z\xC3\xBCrich \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC",
       "Z\xC3\xBCrich \xE2\x80\x93 "
       "\xE6\x9D\xB1\xE4\xBA\xAC",
       "Z\xC3\xBCrich \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC"},
      {"\xF0\x9F\x97\xBA map", "\xF0\x9F\x97\xBA map", "\xF0\x9F\x97\xBA map"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz", "xyz"},  // U+FFFE, U+FFFF
      {"bad\xFF", "bad" + kReplacement, "bad" + kReplacement},
      {"over\xC0\xAF", "over" + kReplacement + kReplacement, "over" + kReplacement + kReplacement},
      {"sur\xED\xA0\x80", "sur" + kReplacement + kReplacement + kReplacement,
       "sur" + kReplacement + kReplacement + kReplacement},
      {"cut\xE6\x9D", "cut" + kReplacement + kReplacement, "cut" + kReplacement + kReplacement},
  };
  for (const EscapeCase& c : cases) {
    std::string out = "kept:";
    AppendXmlEscaped(out, c.source);
    EXPECT_EQ(out, "kept:" + c.escaped) << c.source;
    EXPECT_EQ(out.find_first_of("<>"), std::string::npos);
    const std::string text = "<FieldsData><v t=\"0,0\">" + c.escaped + "</v></FieldsData>";
    const auto parsed = ParseText(text);
    ASSERT_EQ(parsed.values.size(), 1u) << text;
    EXPECT_EQ(parsed.values[0], c.decoded) << text;
  }
}

// A writer for three fields: an integer, a text and a real.
class AttributeTextWriterTest : public ::testing::Test {
 protected:
  std::vector<AttributeField> fields = {
      {"count", kIntegerCode, 5}, {"street", kTextCode, 0}, {"ratio", kRealCode, 12}};
  AttributeTextWriter writer{fields};
};

TEST_F(AttributeTextWriterTest, WritesTheExactLayout) {
  const std::string_view values[] = {"12", "", "Main St"};
  EXPECT_EQ(writer.Write(values),
            "<FieldsData><count t=\"1,5\">12</count><street t=\"0,0\"></street>"
            "<ratio t=\"2,12\">Main St</ratio></FieldsData>");
  EXPECT_EQ(writer.Write(values, "cities:7:label"),
            "<FieldsData AnnotationID=\"cities:7:label\"><count t=\"1,5\">12</count>"
            "<street t=\"0,0\"></street><ratio t=\"2,12\">Main St</ratio></FieldsData>");
  // The attribute's own quote is escaped, the value's quotes are not.
  const std::string_view quotes[] = {"\"a\" 'b'"};
  EXPECT_EQ(writer.Write(quotes, "it's \"7\""),
            "<FieldsData AnnotationID=\"it's &quot;7&quot;\"><count t=\"1,5\">\"a\" 'b'</count>"
            "<street t=\"0,0\"></street><ratio t=\"2,12\"></ratio></FieldsData>");
}

TEST_F(AttributeTextWriterTest, FillsMissingFieldsAndRefusesExtraOnes) {
  writer.Begin();
  writer.Add("1");
  EXPECT_EQ(writer.Finish(),
            "<FieldsData><count t=\"1,5\">1</count><street t=\"0,0\"></street>"
            "<ratio t=\"2,12\"></ratio></FieldsData>");
  writer.Begin();  // starts over
  writer.Add("1");
  writer.Add("2");
  writer.Add("3");
  EXPECT_THROW(writer.Add("4"), std::out_of_range);
  EXPECT_EQ(writer.Finish().find("<FieldsData><count t=\"1,5\">1</count>"), 0u);
}

TEST_F(AttributeTextWriterTest, PanelCutGivesTheEscapedValuesInOrder) {
  const std::vector<std::vector<std::string_view>> rows = {
      {"12", "", "Main St"},
      {"", "", ""},
      {"<0>", "A & B \"quoted\" 'single'", " spaced "},
      {"\xC3\xBC", "line\nbreak\r", "&lt;"},
  };
  for (const auto& row : rows) {
    for (const std::string_view id : {std::string_view(), std::string_view("layer:3:label")}) {
      const std::string text = writer.Write(row, id);
      std::vector<std::string> escaped;
      for (const std::string_view v : row) {
        escaped.emplace_back();
        AppendXmlEscaped(escaped.back(), v);
      }
      std::string rest;
      EXPECT_EQ(PanelCut(text, 3, &rest), escaped) << text;
      EXPECT_EQ(rest, "</ratio></FieldsData>");
      EXPECT_EQ(PanelAnnotationId(text), id);
      const auto parsed = ParseText(text);
      EXPECT_EQ(parsed.names, (std::vector<std::string>{"count", "street", "ratio"}));
      EXPECT_EQ(parsed.types, (std::vector<std::string>{"1,5", "0,0", "2,12"}));
      // As a parser reads it back: every line end (CR LF, lone CR) as one line feed.
      std::vector<std::string> lines;
      for (const std::string_view v : row) {
        std::string line;
        for (std::size_t i = 0; i < v.size(); ++i) {
          if (v[i] == '\r' && i + 1 < v.size() && v[i + 1] == '\n') continue;
          line += v[i] == '\r' ? '\n' : v[i];
        }
        lines.push_back(std::move(line));
      }
      EXPECT_EQ(parsed.values, lines);
      EXPECT_EQ(parsed.annotationId, id);
    }
  }
}

TEST(LayerBaseInfoTest, RoundTripsAndRejectsOtherText) {
  LayerBaseInfo info;
  info.layer = "caf\xC3\xA9s \"2024\"";
  info.geometryType = "POINT";
  info.wkbType = 1;
  info.srsAuthority = "EPSG:4326";
  info.srsWkt = "GEOGCS[\"WGS 84\"]";
  info.fields = {{"pop 2000", "pop_2000", "Integer", 1, 10, 0},
                 {"name", "name", "String", 0, 80, 0}};
  const std::string text = FormatLayerBaseInfo(info);
  EXPECT_EQ(ParseLayerBaseInfo(text), info);
  EXPECT_EQ(text.find('\n'), std::string::npos);  // one line

  for (const char* other : {"", "not json", "[]", "{\"format\":\"other\",\"version\":1}",
                            "{\"format\":\"vx.layer-base-info\",\"version\":2}",
                            "{\"format\":\"vx.layer-base-info\",\"version\":1,\"layer\":3}"}) {
    EXPECT_FALSE(ParseLayerBaseInfo(other)) << other;
  }
}

}  // namespace
}  // namespace vx::viewer
