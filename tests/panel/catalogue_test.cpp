// The field list and the result columns read from the layer's first feature.
#include "panel_fixture.h"
#include "platform/pugi_xml_document.h"
#include "platform/xml.h"

namespace vx::testing {
namespace {

using EntryList = std::vector<std::pair<std::string, int>>;
using Strings = std::vector<std::string>;
using CatalogueTest = PanelTest;

// What a layer shows when it has a child but no field could be read from it. An empty layer shows
// no columns at all, so tests tell the two cases apart by comparing with this list or with an
// empty one.
const Strings kFixedColumns = {"ObjID", "AnnotationID", "X", "Y"};

// Fields follow the fixed columns in document order. The entry list opens with the pivot entry,
// code 3, and each field's entry carries the number before the comma of its definition: "2,8"
// gives 2 for AREA.
TEST_F(CatalogueTest, FieldsOfTheFirstFeatureBecomeEntriesAndColumns) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  Feature(layer, "a",
          AttributeText({{"CityName", "0,40", "Paris"},
                         {"Pop", "1,10", "2100000"},
                         {"AREA", "2,8", "105.4"},
                         {"Kind", "5,1", "x"}}));
  Assign(layer);
  EXPECT_EQ(Headers(),
            (Strings{"ObjID", "AnnotationID", "X", "Y", "CityName", "Pop", "AREA", "Kind"}));
  EXPECT_EQ(Entries(),
            (EntryList{
                {"# Pivot Location #", 3}, {"CityName", 0}, {"Pop", 1}, {"AREA", 2}, {"Kind", 5}}));
  auto& list = Panel().ListView1;
  // A zero width hides a column without removing it: the header list checked above still holds all
  // eight names, so cell positions do not shift.
  EXPECT_EQ(list.ColumnWidth(1), 0);
  EXPECT_EQ(list.ColumnWidth(2), 0);
  EXPECT_EQ(list.ColumnWidth(3), forms::ListView::kDefaultColumnWidth);
  EXPECT_EQ(list.ColumnWidth(5), forms::ListView::kDefaultColumnWidth);
  EXPECT_FALSE(Panel().HasAnnotations);
  EXPECT_EQ(Panel().SelectedCount, 0);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects Selected");
}

// When the features lie in a group inside the layer, the panel steps down into that group to find
// the first one.
TEST_F(CatalogueTest, AnAnnotatedLayerIsReadFromItsInnerGroup) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  const ItemId inner = Tree().AddGroup(layer, "features");
  Tree().AddGroup(layer, "labels");
  Feature(inner, "a", AttributeText({{"Name", "0,10", "Paris"}}, "lab1"));
  Assign(layer);
  EXPECT_TRUE(Panel().HasAnnotations);
  // The two ids part ways here: LayerID moves to the group that holds the features, while
  // BaseLayerID keeps the layer that was assigned. Both are held as text, hence the conversions.
  EXPECT_EQ(Panel().LayerID, std::to_string(inner));
  EXPECT_EQ(Panel().BaseLayerID, std::to_string(layer));
  EXPECT_TRUE(Panel().EditAnnotations.Enabled());
  EXPECT_EQ(Entries(), (EntryList{{"# Pivot Location #", 3}, {"Name", 0}}));
  ASSERT_EQ(Rows().size(), 1u);
  // The label id given as the third argument of AttributeText comes back in the second cell, under
  // AnnotationID.
  EXPECT_EQ(Rows()[0][1], "lab1");
  // An annotated layer whose inner group is empty: nothing at all.
  const ItemId emptyAnnotated = Tree().AddGroup(0, "Empty");
  Tree().AddGroup(emptyAnnotated, "features");
  // The panel is still filled from the layer before, so the empty lists also prove that old
  // columns and entries are cleared.
  Assign(emptyAnnotated);
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(Entries().empty());
}

TEST_F(CatalogueTest, ReloadingReplacesEverything) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  Feature(layer, "a", AttributeText({{"Name", "0,10", "Paris"}, {"Pop", "1,10", "1"}}));
  Feature(layer, "b", AttributeText({{"Name", "0,10", "Rome"}, {"Pop", "1,10", "2"}}));
  Assign(layer);
  // These are copies taken before the second load. A reload that appended instead of replacing
  // would give twelve headers instead of six, and four rows instead of two.
  const auto headers = Headers();
  const auto entries = Entries();
  const auto rows = Rows();
  Assign(layer);
  EXPECT_EQ(Headers(), headers);
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(Rows(), rows);
}

// Layers whose first feature yields only the fixed columns and the pivot entry, or nothing.
TEST_F(CatalogueTest, UnreadableFirstFeaturesGiveOnlyTheFixedColumns) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty text", ""},
      {"not well-formed", "<FieldsData><Name t=\"0,1\">x</FieldsData>"},
      {"no FieldsData", "<Other><Name t=\"0,1\">x</Name></Other>"},
      {"FieldsData without fields", "<FieldsData></FieldsData>"},
      {"undefined entity", "<FieldsData><Name t=\"0,1\">&nbsp;</Name></FieldsData>"},
      {"attribute twice", "<FieldsData><Name t=\"0,1\" t=\"1,1\">x</Name></FieldsData>"},
  };
  for (const auto& c : cases) {
    const ItemId layer = Tree().AddGroup(0, c.name);
    Feature(layer, std::string(c.name) + "1", c.text);
    // The second feature is readable on purpose: if the panel skipped a bad first feature and went
    // on to this one, a Name column and rows would appear.
    Feature(layer, std::string(c.name) + "2", AttributeText({{"Name", "0,10", "x"}}));
    Assign(layer);
    EXPECT_EQ(Headers(), kFixedColumns) << c.name;
    EXPECT_EQ(Entries(), (EntryList{{"# Pivot Location #", 3}})) << c.name;
    EXPECT_TRUE(Rows().empty()) << c.name;
    EXPECT_TRUE(ui.messages.empty()) << c.name;
  }
  // The child exists but has no object behind it. That still counts as a non-empty layer, so the
  // fixed columns stay.
  const ItemId noObject = Tree().AddGroup(0, "no object");
  Tree().AddEmpty(noObject, "nothing");
  Assign(noObject);
  EXPECT_EQ(Headers(), kFixedColumns);
  EXPECT_EQ(Panel().ObjectReadable, 0);

  // With no child at all not even the fixed columns remain, and the layer id "0" ends the same
  // way.
  const ItemId empty = Tree().AddGroup(0, "empty layer");
  Assign(empty);
  EXPECT_TRUE(Headers().empty());
  EXPECT_TRUE(Entries().empty());
  Panel().SetLayerID("0");
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects Selected");
}

// A document that, as the platform's may, takes no text longer than a limit of its own.
class LimitedDocument final : public XmlDocument {
 public:
  static constexpr std::size_t kLimit = 1000;
  // Texts of up to 1000 bytes go to the real parser. A longer one is refused, but a throwaway
  // document parses it first, so that a reason is set only if the text is well-formed.
  bool LoadXml(std::string_view text) override {
    reason_.clear();
    if (text.size() <= kLimit) return own_.LoadXml(text);
    // Loads empty text so that the nodes of an earlier document are not served after the refusal.
    own_.LoadXml("");
    if (PugiXmlDocument().LoadXml(text)) reason_ = "text too long (0x80004005)";
    return false;
  }
  // An empty reason after a failed load means malformed text, a filled one means well-formed but
  // refused. The panel's choice between silence and a message rests on this difference.
  std::string ParseError() const override { return reason_; }
  XmlNode DocumentElement() const override { return own_.DocumentElement(); }
  XmlNode SelectSingleNode(std::string_view path) const override {
    return own_.SelectSingleNode(path);
  }

 private:
  PugiXmlDocument own_;
  std::string reason_;
};

TEST_F(CatalogueTest, AWellFormedTextTheDocumentRefusesIsReportedWithTheFeature) {
  const std::string big = AttributeText({{"Name", "0,10", std::string(2000, 'v')}});
  // Loads a fresh layer with the given text first and a short readable feature second. The layer
  // id goes into the feature names to keep them distinct across calls, and is returned so that the
  // expected message can be built.
  const auto load = [&](const std::string& first) {
    const ItemId layer = Tree().AddGroup(0, "layer");
    Feature(layer, "first" + std::to_string(layer), first);
    Feature(layer, "second" + std::to_string(layer), AttributeText({{"Name", "0,10", "x"}}));
    ui.messages.clear();
    Assign(layer);
    return layer;
  };
  // Our own document takes any well-formed text.
  load(big);
  EXPECT_EQ(Entries(), (EntryList{{"# Pivot Location #", 3}, {"Name", 0}}));
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_TRUE(ui.messages.empty());

  // The new document class must be registered before the panel is built again; the reset drops the
  // panel that was made with the earlier one.
  registry.Register(kXmlDocumentProgId, [] { return std::make_shared<LimitedDocument>(); });
  panel.reset();
  const ItemId refused = load(big);
  EXPECT_EQ(Headers(), kFixedColumns);
  EXPECT_TRUE(Rows().empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The attribute text of feature first" + std::to_string(refused) +
                                     " is well-formed but cannot be read: text too long "
                                     "(0x80004005)DIVuravoduvaVidiz");
  EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
  EXPECT_EQ(ui.messages[0].title, "");
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects Selected");
  // A malformed text, however long, ends the catalogue without a word.
  load(big.substr(0, big.size() - 1));
  // One character shorter, the text is still over the limit and is refused by the same branch, but
  // the throwaway parse fails too, so no reason is given.
  EXPECT_EQ(Headers(), kFixedColumns);
  EXPECT_TRUE(ui.messages.empty());
}

// Unlike unreadable XML, a bad definition in a readable text raises an error out of the
// assignment. 40000 overflows because codes must fit 16 signed bits, at most 32767. In the last
// three cases loose text, a comment or a processing instruction under the root is taken as a
// field, not skipped.
TEST_F(CatalogueTest, BrokenFieldDefinitionsFailTheAssignment) {
  struct Case {
    std::string text;
    int error;
  } cases[] = {
      {AttributeText({{"Name", "5", "x"}}), err::kTypeMismatch},   // no comma
      {AttributeText({{"Name", ",5", "x"}}), err::kTypeMismatch},  // nothing before the comma
      {AttributeText({{"Name", "abc,5", "x"}}), err::kTypeMismatch},
      {AttributeText({{"Name", "40000,5", "x"}}), err::kOverflow},
      {AttributeText({{"Name", "", "x"}}), err::kInvalidUseOfNull},  // no "t" at all
      {"<FieldsData>loose text<Name t=\"0,1\">x</Name></FieldsData>", err::kNoSuchMember},
      {"<FieldsData><!-- note --><Name t=\"0,1\">x</Name></FieldsData>", err::kNoSuchMember},
      {"<FieldsData><?app x?><Name t=\"0,1\">x</Name></FieldsData>", err::kNoSuchMember},
  };
  for (const auto& c : cases) {
    const ItemId layer = Tree().AddGroup(0, "layer");
    Feature(layer, "f" + std::to_string(layer), c.text);
    EXPECT_EQ(ErrorNumber([&] { Assign(layer); }), c.error) << c.text;
    // The error leaves in the middle of loading, so this checks that the render lock is released
    // on that path too.
    EXPECT_EQ(host->RenderLockDepth(), 0);
  }
}

// A leading space and a minus sign are accepted, and what follows the comma is not checked: " 1,x"
// gives 1, "-3," gives -3 and "0,1,2" gives 0.
TEST_F(CatalogueTest, CodesAreReadUpToTheFirstComma) {
  const ItemId layer = Tree().AddGroup(0, "layer");
  Feature(layer, "f",
          AttributeText(
              {{"A", "2,8", "1"}, {"B", " 1,x", "2"}, {"C", "-3,", "3"}, {"D", "0,1,2", "4"}}));
  Assign(layer);
  EXPECT_EQ(Entries(),
            (EntryList{{"# Pivot Location #", 3}, {"A", 2}, {"B", 1}, {"C", -3}, {"D", 0}}));
}

}  // namespace
}  // namespace vx::testing
