#include "platform/xml.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/raised_error.h"

namespace vx {
namespace {

TEST(XmlDocument, LoadsWellFormedTextAndFindsFieldsAtAnyDepth) {
  XmlDocument doc;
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
  XmlDocument doc;
  ASSERT_TRUE(doc.LoadXml("<FieldsData/>"));
  for (const char* bad : {"<FieldsData>", "not xml", "<a/><b/>", "<a>x</b>", "text<a/>"}) {
    EXPECT_FALSE(doc.LoadXml(bad)) << bad;
    EXPECT_TRUE(doc.DocumentElement().IsEmpty()) << bad;
    EXPECT_TRUE(doc.SelectSingleNode("//FieldsData").IsEmpty());
  }
}

TEST(XmlNode, TextNodesHaveNoTagName) {
  XmlDocument doc;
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
