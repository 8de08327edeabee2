#include "platform/xml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

#include "platform/error.h"
#include "platform/pugi_xml_document.h"
#include "tests/raised_error.h"

namespace vx {
namespace {

TEST(XmlDocument, LoadsWellFormedTextAndFindsFieldsAtAnyDepth) {
  PugiXmlDocument doc;
  ASSERT_TRUE(
      doc.LoadXml("<Root><FieldsData a=\"1\">\n  <Name t=\"0,20\">Paris</Name>\n"
                  "  <Pop t=\"1,10\">2100000</Pop></FieldsData></Root>"));
  EXPECT_FALSE(doc.DocumentElement().IsEmpty());
  const XmlNode fields = doc.SelectSingleNode("//FieldsData");
  ASSERT_FALSE(fields.IsEmpty());
  const auto children = fields.ChildNodes();
  ASSERT_EQ(children.size(), 2u);  // whitespace between the elements is no node
  EXPECT_EQ(children[0].TagName(), "Name");
  EXPECT_EQ(children[1].GetAttribute("t"), Variant("1,10"));
  EXPECT_TRUE(children[1].GetAttribute("missing").IsNull());
}

TEST(XmlDocument, AFailedLoadLeavesNoDocumentElement) {
  PugiXmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<FieldsData/>"));
  for (const char* bad : {"<FieldsData>", "not xml", "<a/><b/>", "<a>x</b>", "text<a/>",
                          // undefined entities and bad character references
                          "<a>&foo;</a>", "<a>&amp</a>", "<a>AT&T</a>", "<a>&#0;</a>",
                          "<a>&#xD800;</a>", "<a>&#x;</a>", "<a>&#12a;</a>", "<a b=\"&nbsp;\"/>",
                          // an attribute twice
                          "<a x=\"1\" x=\"2\"/>", "<a><b t=\"0,1\" t=\"1,1\">v</b></a>",
                          // a declaration anywhere but at the very start
                          " <?xml version=\"1.0\"?><a/>", "<!--c--><?xml version=\"1.0\"?><a/>",
                          "<a><?xml version=\"1.0\"?></a>", "<a><?XmL x?></a>"}) {
    EXPECT_FALSE(doc.LoadXml(bad)) << bad;
    EXPECT_TRUE(doc.DocumentElement().IsEmpty()) << bad;
    EXPECT_TRUE(doc.SelectSingleNode("//FieldsData").IsEmpty());
  }
}

TEST(XmlDocument, AcceptsWhatXmlAllows) {
  for (const char* good :
       {"<?xml version=\"1.0\"?><a>v</a>", "<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x1F600;</a>",
        "<a><![CDATA[&foo; & <]]></a>", "<!-- &foo; --><a><!-- & --></a>", "<a><?app &x?></a>",
        "<a x=\"1\" y=\"1\"/>"}) {
    PugiXmlDocument doc;
    EXPECT_TRUE(doc.LoadXml(good)) << good;
    EXPECT_FALSE(doc.DocumentElement().IsEmpty()) << good;
  }
  PugiXmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<a z=\"&amp;&#x3C;\"/>"));
  EXPECT_EQ(doc.DocumentElement().GetAttribute("z"), Variant("&<"));  // references decoded
}

TEST(XmlDocument, SaysWhyOnlyWhenTheTextIsNotAtFault) {
  // Memory that runs out is the one reason our own document refuses a text that may be
  // well-formed; a malformed text and a good one have none.
  const auto allocate = pugi::get_memory_allocation_function();
  const auto deallocate = pugi::get_memory_deallocation_function();
  static pugi::allocation_function plain = allocate;
  pugi::set_memory_management_functions(
      [](std::size_t size) { return size > (1 << 20) ? nullptr : plain(size); }, deallocate);
  PugiXmlDocument doc;
  const bool loaded = doc.LoadXml("<a>" + std::string(2 << 20, 'v') + "</a>");
  const std::string reason = doc.ParseError();
  pugi::set_memory_management_functions(allocate, deallocate);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(doc.DocumentElement().IsEmpty());
  EXPECT_EQ(reason, "Could not allocate memory");
  EXPECT_FALSE(doc.LoadXml("<a>" + std::string(2 << 20, 'v') + "</b>"));
  EXPECT_EQ(doc.ParseError(), "");
  EXPECT_TRUE(doc.LoadXml("<a>" + std::string(2 << 20, 'v') + "</a>"));
  EXPECT_EQ(doc.ParseError(), "");
}

TEST(XmlNode, CommentsAndProcessingInstructionsAreNodesWithoutTagName) {
  PugiXmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<FieldsData><!-- note --><?app do?><A t=\"0,1\">v</A></FieldsData>"));
  const auto children = doc.SelectSingleNode("//FieldsData").ChildNodes();
  ASSERT_EQ(children.size(), 3u);
  for (int i : {0, 1}) {
    EXPECT_FALSE(children[i].IsElement());
    EXPECT_THROW((void)children[i].TagName(), RuntimeError);
  }
  EXPECT_EQ(children[2].TagName(), "A");
}

TEST(XmlNode, TextNodesHaveNoTagName) {
  PugiXmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<FieldsData>loose<A t=\"0,1\">v</A></FieldsData>"));
  const auto children = doc.SelectSingleNode("//FieldsData").ChildNodes();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(testing::ErrorNumber([&] { (void)children[0].TagName(); }), err::kNoSuchMember)
      << "a text node has no tag name";
  EXPECT_TRUE(XmlNode().IsEmpty());
  EXPECT_TRUE(XmlNode().ChildNodes().empty());
}

}  // namespace
}  // namespace vx
