// The platform's XML document and script control behind the panel's interfaces, side by side
// with our own on the same inputs.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/objects.h"
#include "platform/pugi_xml_document.h"
#include "platform/script/script_control.h"
#include "platform/win/platform_objects.h"
#include "platform/xml.h"
#include "tests/raised_error.h"

namespace vx {
namespace {

ObjectRegistry PlatformRegistry() {
  ObjectRegistry registry;
  win::RegisterPlatformObjects(registry);
  return registry;
}

// What a document shows the panel of one text: whether it loaded, and the tag name and "t"
// attribute of every child element of its FieldsData element.
struct XmlView {
  bool loaded = false;
  bool hasFields = false;
  std::vector<std::string> fields;
  friend bool operator==(const XmlView&, const XmlView&) = default;
};

XmlView ViewOf(XmlDocument& doc, const std::string& text) {
  XmlView view;
  view.loaded = doc.LoadXml(text);
  if (doc.DocumentElement().IsEmpty()) return view;
  const XmlNode fields = doc.SelectSingleNode("//FieldsData");
  view.hasFields = !fields.IsEmpty();
  for (const XmlNode& child : fields.ChildNodes()) {
    if (!child.IsElement()) {
      view.fields.push_back("(not an element)");
      continue;
    }
    const Variant t = child.GetAttribute("t");
    view.fields.push_back(std::string(child.TagName()) + "=" +
                          (t.IsNull() ? std::string("Null") : t.AsString()));
  }
  return view;
}

TEST(PlatformXml, ShowsThePanelWhatOurOwnDocumentShows) {
  const std::string cases[] = {
      "<FieldsData><Name t=\"0,20\">Paris</Name><Pop t=\"1,10\">2100000</Pop></FieldsData>",
      "<Root><FieldsData AnnotationID=\"A7\">\n  <Name t=\"0,20\">O&apos;Neil &amp; "
      "&quot;Q&quot;</Name>\n</FieldsData></Root>",
      "<FieldsData><Nom t=\"0,20\">\xC3\x89"
      "cole</Nom><Note>no type</Note></FieldsData>",
      "<FieldsData><!-- a note --><A t=\"2,8\">1.5</A><?pi data?></FieldsData>",
      "<FieldsData><A t=\"0,5\"><![CDATA[<x>]]></A></FieldsData>",
      "<Other><A t=\"0,1\">x</A></Other>",
      "<FieldsData><A t=\"0,5\">unclosed</FieldsData>",
      "<FieldsData><A t=\"0,5\">&undefined;</A></FieldsData>",
      "<FieldsData><A t=\"0,5\" t=\"1,5\">twice</A></FieldsData>",
      "<A/><B/>",
      "",
      "not xml at all",
  };
  const ObjectRegistry registry = PlatformRegistry();
  const auto platform = registry.CreateAs<XmlDocument>(kXmlDocumentProgId);
  for (const std::string& text : cases) {
    PugiXmlDocument own;
    const XmlView ours = ViewOf(own, text);
    const XmlView theirs = ViewOf(*platform, text);
    EXPECT_EQ(theirs.loaded, ours.loaded) << text;
    EXPECT_EQ(theirs.hasFields, ours.hasFields) << text;
    EXPECT_EQ(theirs.fields, ours.fields) << text;
  }
}

TEST(PlatformXml, ResolvesNothingOutsideTheText) {
  // A document type that defines entities (one of them a file) is not processed: the load
  // fails, as our own document refuses entities it does not define.
  const std::string text =
      "<!DOCTYPE FieldsData [<!ENTITY file SYSTEM \"file:///C:/windows/win.ini\">"
      "<!ENTITY e \"expanded\">]><FieldsData><A t=\"0,5\">&e;&file;</A></FieldsData>";
  const auto platform = PlatformRegistry().CreateAs<XmlDocument>(kXmlDocumentProgId);
  EXPECT_FALSE(platform->LoadXml(text));
  EXPECT_TRUE(platform->DocumentElement().IsEmpty());
  PugiXmlDocument own;
  EXPECT_FALSE(own.LoadXml(text));
}

TEST(PlatformXml, SaysWhyItRefusesAWellFormedText) {
  // A value longer than the component's parser takes in one text node (libxml2's 10,000,000
  // bytes under wine): refused with a reason, while a malformed text has none.
  const std::string big =
      "<FieldsData><A t=\"0,5\">" + std::string(10 << 20, 'v') + "</A></FieldsData>";
  const struct {
    std::string text;
    bool refusedWithReason;
  } cases[] = {
      {big, true},
      {"<FieldsData><A t=\"0,5\">unclosed</FieldsData>", false},
      {"<FieldsData><A t=\"0,5\">&undefined;</A></FieldsData>", false},
      {"<FieldsData><A t=\"0,5\">fine</A></FieldsData>", false},
  };
  const auto platform = PlatformRegistry().CreateAs<XmlDocument>(kXmlDocumentProgId);
  for (const auto& c : cases) {
    const std::string_view shown = std::string_view(c.text).substr(0, 60);
    // Each case after a refusal: what the last load said does not stay.
    ASSERT_FALSE(platform->LoadXml(big));
    platform->LoadXml(c.text);
    EXPECT_EQ(!platform->ParseError().empty(), c.refusedWithReason)
        << shown << ": " << platform->ParseError();
    if (c.refusedWithReason) {
      EXPECT_TRUE(platform->DocumentElement().IsEmpty()) << shown;
    }
    PugiXmlDocument own;
    own.LoadXml(c.text);
    EXPECT_EQ(own.ParseError(), "") << shown;
  }
}

// What an engine made of one expression: its value's text and subtype, or its error number.
struct Outcome {
  std::optional<int> error;
  std::string value;
  VarType type = VarType::Empty;
  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (o.error) return out << "error " << *o.error;
    return out << o.value << " (subtype " << static_cast<int>(o.type) << ")";
  }
};

Outcome Evaluate(script::ScriptControl& engine, const std::string& text) {
  Outcome o;
  try {
    const Variant v = engine.Eval(text);
    o.type = v.type();
    o.value = v.IsNull() ? "Null" : ToText(v);
  } catch (const RuntimeError& e) {
    o.error = e.number();
  }
  return o;
}

Outcome Value(std::string text, VarType type) {
  return {std::nullopt, std::move(text), type};
}
Outcome Error(int number) {
  return {number, {}, VarType::Empty};
}

TEST(PlatformScript, EvaluatesQueryExpressionsAsOurOwnEngine) {
  // Expressions of the forms the query rewrite builds, and the errors a bad query meets.
  struct Case {
    std::string text;
    std::optional<Outcome> platform;  // wine's answer where it is known to differ from ours
  };
  const Case cases[] = {
      {"\"paris\" = \"paris\"", {}},
      {"instr(1, \"paris\", \"ri\", 1) > 0", {}},
      {"instr(1, \"paris\", \"RI\", 1) > 0", {}},
      {"left(\"paris\", len(\"pa\")) = \"pa\"", {}},
      {"strcomp(\"Paris\", \"paris\", 1) = 0", {}},
      {"2100000 > 1000000 and not (3 > 4)", {}},
      {"cdbl(\"1.5\") >= 1.5 or false", {}},
      {"\"10\" > \"9\"", {}},
      {"10 > 9", {}},
      {"(1 = 1) = true", {}},
      {"(4.5 < 5) and (\"a\" <> \"b\")", {}},
      {"lcase(\"PARIS\") = \"paris\"", {}},
      {"\"O'Neil \"\"Q\"\"\" = \"O'Neil \"\"Q\"\"\"", {}},
      {"1 / 0", {}},
      {"\"abc\" * 2", {}},
      {"null = 1", {}},
      // Numbers as text: Basic's form, and a Single rounded to seven digits (a shorter text,
      // 0.000976565, reads back as the same Single).
      {"cstr(0.00001) & \" \" & cstr(1.5e20) & \" \" & cstr(2 / 3)", {}},
      {"cstr(csng(0.00097656494472175837))", {}},
      // wine's LCase and UCase map ASCII letters only.
      {"lcase(\"\xC3\x89"
       "COLE\") = \"\xC3\xA9"
       "cole\"",
       Value("False", VarType::Boolean)},
      // wine's script control reports a syntax error as E_FAIL, without VBScript's number.
      {"1 +", Error(static_cast<int>(E_FAIL))},
      // A name the rewrite left alone: wine's engine answers Empty (neither True nor an
      // error, so the row is not selected); ours refuses it as undefined (500).
      {"[name] = 1", Value("", VarType::Empty)},
      // A call of a function that does not exist: wine says 438, ours 500.
      {"unknownfunction(1)", Error(err::kNoSuchMember)},
  };
  const ObjectRegistry registry = PlatformRegistry();
  const auto platform = registry.CreateAs<script::ScriptControl>(script::kScriptControlProgId);
  platform->SetLanguage("vbscript");
  EXPECT_FALSE(platform->CompiledRowsAgree());
  script::ScriptControl own;
  own.SetLanguage("vbscript");
  for (const Case& c : cases) {
    const Outcome theirs = Evaluate(*platform, c.text);
    const Outcome ours = Evaluate(own, c.text);
    if (c.platform) {
      EXPECT_EQ(theirs, *c.platform) << c.text;
      EXPECT_NE(ours, theirs) << c.text << ": no longer differs";
    } else {
      EXPECT_EQ(theirs, ours) << c.text;
    }
  }
}

TEST(PlatformObjects, AClassThatCannotBeCreatedIsError429) {
  for (const std::string_view progId : {"No.Such.Class", "", "MSXML.DOMDocument.99"}) {
    EXPECT_EQ(testing::ErrorNumber([&] { win::CreateComObject(progId); }), err::kCantCreateObject)
        << progId;
  }
}

}  // namespace
}  // namespace vx
