// Creation, layer assignment, the ".." and "Perform >" buttons, resizing and dispatch.
#include <set>
#include <string>

#include "panel_fixture.h"

namespace vx::testing {
namespace {

using ShellTest = PanelTest;

TEST_F(ShellTest, CreationBindsToTheHostAndStartsIdle) {
  VXSearch& p = Panel();
  EXPECT_EQ(host->SinkCount(), 1u);
  EXPECT_EQ(p.KXTreeRef.get(), static_cast<KXTree*>(host.get()));
  EXPECT_NE(p.FieldsDocument, nullptr);
  EXPECT_EQ(p.PickState, 0);
  EXPECT_EQ(p.RubberBand, nullptr);
  EXPECT_EQ(p.SearchAttribute.ListCount(), 0);
  EXPECT_EQ(p.ListView1.ColumnCount(), 0);
  EXPECT_EQ(p.FoundObjects.Caption(), "0 Objects Selected");
  EXPECT_TRUE(p.TextFrame.Visible());
  EXPECT_FALSE(p.NumericFrame.Visible());
  EXPECT_FALSE(p.PivotFrame.Visible());
  EXPECT_FALSE(p.EditAnnotations.Enabled());
  EXPECT_FALSE(p.CopyCollection.Visible());
  panel.reset();
  EXPECT_EQ(host->SinkCount(), 0u);
}

TEST_F(ShellTest, CreationFailsWhenAnyObjectCannotBeCreated) {
  for (std::string_view progId : {kHostProgId, kXmlDocumentProgId}) {
    ObjectRegistry partial = registry;
    partial.Unregister(progId);
    EXPECT_EQ(ErrorNumber([&] { VXSearch p(partial, ui); }), err::kCantCreateObject) << progId;
  }
}

// A host main object that offers only some of the interfaces the panel asks for.
struct PartialHost : KX, KXRender {
  void Advise(std::weak_ptr<KXEvents>) override {}
  void Unadvise(const KXEvents*) override {}
  void SetRenderLock(std::int32_t) override {}
  void SetParam(std::int32_t, const Variant&) override {}
};

TEST_F(ShellTest, CreationFailsWhenTheHostLacksAnInterface) {
  registry.Register(kHostProgId, [] { return std::make_shared<PartialHost>(); });
  EXPECT_EQ(ErrorNumber([&] { VXSearch p(registry, ui); }), err::kTypeMismatch);
}

TEST_F(ShellTest, AssignmentReloadsUnderTheHourglassEveryTime) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  Feature(layer, "a", AttributeText({{"Name", "0,10", "Paris"}}));
  Assign(layer);
  Assign(layer);
  EXPECT_EQ(ui.pointerHistory, (std::vector<int>{kPointerHourglass, kPointerDefault,
                                                 kPointerHourglass, kPointerDefault}));
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Entries().size(), 2u);
  EXPECT_EQ(Panel().LayerID, std::to_string(layer));
  EXPECT_EQ(Panel().BaseLayerID, std::to_string(layer));
  EXPECT_EQ(host->RenderLockDepth(), 0);
}

TEST_F(ShellTest, AssignmentClearsHasAnnotationsButTheDotDotButtonDoesNot) {
  const ItemId annotated = Tree().AddGroup(0, "aaa");
  const ItemId inner = Tree().AddGroup(annotated, "features");
  Feature(inner, "f1", AttributeText({{"Name", "0,10", "x"}}, "l1"));
  const ItemId plain = Tree().AddGroup(0, "plain");
  Feature(plain, "p1", AttributeText({{"Name", "0,10", "y"}}));

  Assign(annotated);
  EXPECT_TRUE(Panel().HasAnnotations);
  Assign(plain);
  EXPECT_FALSE(Panel().HasAnnotations);
}

TEST_F(ShellTest, DotDotLoadsTheLayerNamedAaaAndKeepsTheFlag) {
  const ItemId annotated = Tree().AddGroup(0, "annotated");
  const ItemId inner = Tree().AddGroup(annotated, "features");
  Feature(inner, "f1", AttributeText({{"Name", "0,10", "x"}}, "l1"));
  const ItemId aaa = Tree().AddGroup(0, "aaa");
  Feature(aaa, "p1", AttributeText({{"Name", "0,10", "y"}}));

  Assign(annotated);
  ui.pointerHistory.clear();
  Panel().Command1_Click();
  EXPECT_EQ(Panel().LayerID, std::to_string(aaa));
  EXPECT_EQ(Panel().BaseLayerID, std::to_string(aaa));
  EXPECT_TRUE(Panel().HasAnnotations);  // left from the annotated layer
  EXPECT_TRUE(ui.pointerHistory.empty());
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0][0], "p1");
}

TEST_F(ShellTest, DotDotWithoutAnAaaGroupShowsAnEmptyPanel) {
  Panel().Command1_Click();
  EXPECT_EQ(Panel().LayerID, "0");
  EXPECT_EQ(Panel().ListView1.ColumnCount(), 0);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects Selected");
}

TEST_F(ShellTest, AFailedAssignmentLeavesNothingStuck) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  Feature(layer, "a", AttributeText({{"Name", "", "Paris"}}));  // no "t": invalid use of Null
  EXPECT_EQ(ErrorNumber([&] { Assign(layer); }), err::kInvalidUseOfNull);
  EXPECT_EQ(host->RenderLockDepth(), 0);
  EXPECT_TRUE(Panel().ListView1.Visible());
  EXPECT_EQ(ui.MousePointer(), kPointerDefault);
  EXPECT_EQ(ErrorNumber([&] { Panel().SetLayerID("not a number"); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumber([&] { Panel().SetLayerID(""); }), err::kTypeMismatch);
  EXPECT_EQ(host->RenderLockDepth(), 0);
  EXPECT_EQ(ui.MousePointer(), kPointerDefault);
}

TEST_F(ShellTest, AFailingHostCallDuringTheReloadReachesTheCaller) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  Feature(layer, "a", AttributeText({{"Name", "0,10", "Paris"}}));
  host->Faults().FailAlways("KXTree.GetNextItem", {91, "Broken tree", "Host"});
  EXPECT_EQ(RaisedError([&] { Assign(layer); }), (ErrorParts{91, "Broken tree", "Host"}));
  EXPECT_EQ(host->RenderLockDepth(), 0);
  EXPECT_TRUE(Panel().ListView1.Visible());
}

TEST_F(ShellTest, ResizeFollowsThePanelsSize) {
  struct Case {
    float w, h;
    float listW, listH, frameW, buttonsLeft, queryW, bottomTop, okLeft;
  } cases[] = {
      {11190, 8595, 10990, 5495, 11090, 9490, 9290, 8050, 8005},
      {1900, 3100, 1700, 0, 1800, 200, 0, 2555, -1285},
      {1000, 3100, 800, 0, 900, -700, 0, 2555, -2185},  // query box never negative
  };
  for (const auto& c : cases) {
    VXSearch p(registry, ui);
    p.Resize(c.w, c.h);
    EXPECT_EQ(p.ListView1.Width(), c.listW) << c.w;
    EXPECT_EQ(p.ListView1.Height(), c.listH) << c.w;
    EXPECT_EQ(p.Frame1.Width(), c.frameW) << c.w;
    EXPECT_EQ(p.ClearQuery.Left(), c.buttonsLeft) << c.w;
    EXPECT_EQ(p.NewSearch.Left(), c.buttonsLeft) << c.w;
    EXPECT_EQ(p.Query.Width(), c.queryW) << c.w;
    EXPECT_EQ(p.SelectFrame.Top(), c.bottomTop) << c.w;
    EXPECT_EQ(p.OkCalncelFrame.Top(), c.bottomTop) << c.w;
    EXPECT_EQ(p.OkCalncelFrame.Left(), c.okLeft) << c.w;
    EXPECT_EQ(p.ListView1.Left(), 0);
    EXPECT_EQ(p.ListView1.Top(), 2520);
  }
}

TEST_F(ShellTest, ResizeBelowTheMinimumMovesNothing) {
  for (auto [w, h] : {std::pair{199.f, 8000.f}, {8000.f, 3099.f}, {0.f, 9000.f}, {9000.f, 0.f}}) {
    VXSearch p(registry, ui);
    p.Resize(w, h);
    EXPECT_EQ(p.ListView1.Width(), 10935) << w << "x" << h;
    EXPECT_EQ(p.Query.Width(), 9255);
    EXPECT_EQ(p.SelectFrame.Top(), 6840);
  }
}

TEST_F(ShellTest, PerformPopsUpTheActionMenuBesideTheButton) {
  Panel().Resize(11190, 8595);
  Panel().PerformButton_Click();
  ASSERT_EQ(ui.popups.size(), 1u);
  EXPECT_EQ(ui.popups[0].x, 9120);
  EXPECT_EQ(ui.popups[0].y, 6800);
  EXPECT_EQ(ui.popups[0].captions,
            (std::vector<std::string>{"Show Exclusive", "Hide Exclusive", "Copy Selected",
                                      "Group Selected", "Export ...", "Edit ...",
                                      "Edit Annotations ...", "Delete"}));
}

TEST_F(ShellTest, LayerIDIsWriteOnlyThroughDispatch) {
  const ItemId layer = Tree().AddGroup(0, "Cities");
  Feature(layer, "a", AttributeText({{"Name", "0,10", "Paris"}}));
  std::vector<Variant> args{Variant(std::to_string(layer))};
  Panel().Invoke("LayerID", DispatchKind::PropertyPut, args);
  EXPECT_EQ(Rows().size(), 1u);
  std::vector<Variant> none;
  EXPECT_EQ(ErrorNumber([&] { Panel().Invoke("layerid", DispatchKind::PropertyGet, none); }),
            err::kNoSuchMember);
  std::vector<Variant> s{Variant("it's \"x\"")};
  EXPECT_EQ(Panel().Invoke("SafeString", DispatchKind::Method, s), Variant("it''s \"\"x\"\""));
  EXPECT_EQ(s[0], Variant("it''s \"\"x\"\""));
  EXPECT_EQ(ErrorNumber([&] { Panel().Invoke("Other", DispatchKind::Method, none); }),
            err::kNoSuchMember);
  // Member names are matched ignoring case, as automation clients may spell them.
  std::vector<Variant> upper{Variant("'")};
  EXPECT_EQ(Panel().Invoke("SAFESTRING", DispatchKind::Method, upper), Variant("''"));
  std::vector<Variant> again{Variant(std::to_string(layer))};
  ui.pointerHistory.clear();
  Panel().Invoke("layerid", DispatchKind::PropertyPut, again);
  EXPECT_EQ(ui.pointerHistory, (std::vector<int>{kPointerHourglass, kPointerDefault}));
  EXPECT_EQ(ErrorNumber([&] { Panel().Invoke("SafeStrings", DispatchKind::Method, upper); }),
            err::kNoSuchMember);
}

TEST_F(ShellTest, ChildControlsCarryTheFormsSettings) {
  VXSearch& p = Panel();
  EXPECT_EQ(p.NewSearch.GetFont().name, "Arial");
  EXPECT_TRUE(p.NewSearch.GetFont().bold);
  EXPECT_EQ(p.NewSearch.GetFont().charset, 177);
  EXPECT_EQ(p.NewSearch.BackColor(), 0x80000018u);
  EXPECT_TRUE(p.FoundObjects.GetFont().underline);
  EXPECT_EQ(p.FoundObjects.BackColor(), 0x00C0FFFFu);
  EXPECT_EQ(p.FoundObjects.ForeColor(), 0x80000001u);
  EXPECT_TRUE(p.FoundObjects.Centered());
  EXPECT_EQ(p.FieldAdd.PictureWidth(), 22);
  EXPECT_EQ(p.GetPoint1.PictureHeight(), 13);
  EXPECT_EQ(p.PivotAdd.BackColor(), 0x80000010u);
  EXPECT_EQ(p.Query.Container(), &p.Frame1);
  EXPECT_EQ(p.SearchText.Container(), &p.TextFrame);
  EXPECT_TRUE(p.Query.MultiLine());
  EXPECT_EQ(p.CommonDialog1.DialogTitle(), "Export Result");
}

TEST_F(ShellTest, EveryChildControlIsFoundByItsFormName) {
  VXSearch& p = Panel();
  EXPECT_EQ(p.FindControl("Query"), &p.Query);
  EXPECT_EQ(p.FindControl("SelectAll(0)"), &p.SelectAll);
  EXPECT_EQ(p.FindControl("Delete"), &p.Delete);
  EXPECT_EQ(p.FindControl("Nothing"), nullptr);
  // Names are unique, and every container is itself one of the controls.
  std::set<std::string> names;
  for (const forms::Control* c : p.Controls()) {
    EXPECT_TRUE(names.insert(c->Name()).second) << c->Name();
    if (c->Container()) {
      EXPECT_EQ(p.FindControl(c->Container()->Name()), c->Container());
    }
  }
  for (const forms::Control* e : p.PerformEntries())
    EXPECT_EQ(p.FindControl(e->Name()), e);
}

}  // namespace
}  // namespace vx::testing
