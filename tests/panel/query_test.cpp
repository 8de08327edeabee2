// Running queries from the panel, and composing them with its controls.
#include "panel_fixture.h"
#include "platform/script/script_control.h"

namespace vx::testing {
namespace {

using Strings = std::vector<std::string>;
using Flags = std::vector<bool>;

// Fixture that fills a layer with features, assigns it to the panel and runs queries through the
// panel's own controls. Expected flags list the table rows in the order the features were added.
class QueryTest : public PanelTest {
 protected:
  // Cities with a text field City, a numeric field Pop and a text field Note.
  void LoadCities() {
    // Rows 1 to 4 are Paris, Rome, Arles and Zürich. The values are chosen for their edge cases: a
    // population of 0 to divide by, a single and a double quote in Note, an empty Note and a
    // non-ASCII city name.
    layer = Tree().AddGroup(0, "Cities");
    Add("p", "Paris", "2100000", "capital", 2.35, 48.85);
    Add("r", "Rome", "2800000", "it's old", 12.5, 41.9);
    Add("a", "Arles", "50000", "say \"hi\"", 4.63, 43.68);
    Add("z", "Zürich", "0", "", 8.54, 47.37);
    Assign(layer);
  }
  // Adds a feature to the tree only; the table shows it after the next Assign. The number before
  // the comma is the field type, 0 for text and 1 for numeric, so an empty `pop` is still a
  // numeric field, just without a value.
  void Add(std::string id, std::string city, std::string pop, std::string note, double x,
           double y) {
    Feature(layer, id,
            AttributeText({{"City", "0,20", city}, {"Pop", "1,10", pop}, {"Note", "0,20", note}}),
            x, y);
  }
  // Returns the selection as it stands after the click, whether or not the run succeeded, so after
  // a failing run the flags can include ones set earlier. It does not clear ui.messages; tests
  // that check messages after several runs clear them first.
  Flags Run(const std::string& query) {
    Panel().Query.SetText(query);
    Panel().NewSearch_Click();
    return Selection();
  }
  // Kept so that a test can add features to the same layer later and assign it again.
  ItemId layer = 0;
};

// Later runs reuse what earlier ones worked out of the cells, but only while the rows stay as
// they were: a table changed without a reload, or a reload of changed features, is read anew.
TEST_F(QueryTest, LaterRunsReadTheRowsAsTheyAreNow) {
  LoadCities();
  const std::string query = "[Pop] > 1000000 AND [City] #contains# 'r'";
  EXPECT_EQ(Run(query), (Flags{true, true, false, false}));
  // Removes Paris from the table but not from the layer, so Rome moves up to row 1. Verdicts
  // remembered by row number would now be one row off.
  Panel().ListView1.RemoveRows({true, false, false, false});
  EXPECT_EQ(Run(query), (Flags{true, false, false}));
  Panel().ListView1.SetSubItem(1, 4, "Florence");  // Rome's City
  EXPECT_EQ(Run(query), (Flags{true, false, false}));
  // Florence contains an "r" just as Rome does, so the query above gives the same flags either
  // way. Only this one shows that the edited cell was read.
  EXPECT_EQ(Run("[City] #contains# 'flo'"), (Flags{true, false, false}));
  Add("m", "Marseille", "870000", "", 5.37, 43.3);
  // The reload rebuilds the table from the layer: Paris is back as row 1 and Marseille, with
  // 870000, becomes row 5.
  Assign(layer);
  EXPECT_EQ(Run("[Pop] > 800000 AND [City] #contains# 'r'"),
            (Flags{true, true, false, false, true}));
}

TEST_F(QueryTest, SelectsExactlyTheMatchingRows) {
  LoadCities();
  // A row is selected when its result equals True, which is -1 in VBScript; hence "-1" selects all
  // rows and "1" none. In the 'it''s' case the search text is just "it", which also occurs in
  // Paris's note "capital". Multiplying a comparison by 1 turns it into -1 or 0 before it is
  // joined to text, so the text still reads as a number.
  struct Case {
    const char* query;
    Flags selected;
  } cases[] = {
      {"[City] #CONTAINS# 'AR' AND [Pop] > 1000", {true, false, true, false}},
      {"[city] #starts# 'r' or [pop] = 0", {false, true, false, true}},
      {"[City] #EQUALS# 'paris'", {true, false, false, false}},
      {"[City] #CONTAINS# 'ZÜR'", {false, false, false, true}},
      {"NOT ([Pop] >= 2100000)", {false, false, true, true}},
      {"[X] > 4 AND [Y] < 48", {false, true, true, true}},
      // The search text ends at the next quote; what follows it is a VBScript comment.
      {"[Note] #contains# 'it''s'", {true, true, false, false}},
      {"[Note] #contains# '\"hi\"'", {false, false, true, false}},
      {"[Note] #contains# 'old'", {false, true, false, false}},
      {"true", {true, true, true, true}},
      {"1 = 1", {true, true, true, true}},
      {"-1", {true, true, true, true}},
      {"1", {false, false, false, false}},
      {"[nosuch] > 1", {false, false, false, false}},  // stays in the text: not true or an error
      // A text field without a keyword is no text test.
      {"len([City]) = 5 and [pop] > 1", {false, false, false, false}},
      // A text result compares with True as a number: "-1" is true, "0" is not.
      {"\"\" & ([Pop] > 1000) * 1", {true, true, true, false}},
      {"\" \" & ([Pop] = 0) * 1 & \" \"", {false, false, false, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run(c.query), c.selected) << c.query;
}

// Text tests ignore case as the platform's VBScript maps it, on every build: all scripts, but
// not the mappings that do not come back (İ to i, ẞ to ß, ǅ to ǆ).
TEST_F(QueryTest, TextTestsIgnoreCaseAsThePlatformsScriptMapsIt) {
  layer = Tree().AddGroup(0, "Cities");
  // The city name doubles as the feature id, and the population plays no part here.
  for (const char* city : {"İstanbul", "STRAẞE", "ǅemal", "ÉCOLE"})
    Add(city, city, "1", "", 0, 0);
  Assign(layer);
  // A letter without a two-way mapping still matches itself while the letters around it fold:
  // 'İSTANBUL' finds "İstanbul" and 'straẞe' finds "STRAẞE", but 'istanbul' and 'ß' find nothing.
  struct Case {
    const char* query;
    Flags selected;
  } cases[] = {
      {"[City] #EQUALS# 'istanbul'", {false, false, false, false}},
      {"[City] #EQUALS# 'İSTANBUL'", {true, false, false, false}},
      {"[City] #CONTAINS# 'ß' OR [City] #STARTS# 'ǆ'", {false, false, false, false}},
      {"[City] #CONTAINS# 'straẞe' OR [City] #EQUALS# 'école'", {false, true, false, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Run(c.query), c.selected) << c.query;
}

TEST_F(QueryTest, ARunUpdatesTheStateAndTheCountUnderTheBusyConvention) {
  LoadCities();
  // Logging starts after the load, so the log holds only the calls made by the run itself.
  host->Faults().EnableCallLog(true);
  ui.pointerHistory.clear();
  Run("[Pop] > 1000");
  EXPECT_EQ(Panel().LastQuery, "[Pop] > 1000");
  EXPECT_EQ(Panel().SelectedCount, 3);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "3 Objects selected");
  EXPECT_TRUE(Panel().ListView1.HasFocus());
  EXPECT_EQ(ui.pointerHistory, (std::vector<int>{kPointerHourglass, kPointerDefault}));
  // The lock is taken once and released once for the whole run, although three rows become
  // selected.
  EXPECT_EQ(host->Faults().CallLog(),
            (Strings{"KXRender.SetRenderLock 1", "KXRender.SetRenderLock 0"}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Panel().Query.Text(), "[Pop] > 1000");  // the query text stays
}

TEST_F(QueryTest, AnEmptyQueryChangesOnlyLastQuery) {
  LoadCities();
  Run("[Pop] > 1000");
  ui.pointerHistory.clear();
  // The run before gave the list the focus. Taking it away lets the last check show that an empty
  // query does not set it again.
  Panel().ListView1.LoseFocus();
  // The flags, count and caption are those of the run above. The empty text is recorded as the
  // last query, but no row is evaluated.
  EXPECT_EQ(Run(""), (Flags{true, true, true, false}));
  EXPECT_EQ(Panel().LastQuery, "");
  EXPECT_EQ(Panel().SelectedCount, 3);
  EXPECT_EQ(Panel().FoundObjects.Caption(), "3 Objects selected");
  EXPECT_TRUE(ui.pointerHistory.empty());
  EXPECT_FALSE(Panel().ListView1.HasFocus());
}

TEST_F(QueryTest, AFailingRowShowsTwoBoxesAndKeepsTheLaterRowsAsTheyWere) {
  LoadCities();
  Panel().ListView1.SetSelected(3, true);
  // Row 4 is the one that fails, so its flag can only come from here. Row 3 is decided by the run
  // itself before the failure.
  Panel().ListView1.SetSelected(4, true);
  Panel().ListView1.LoseFocus();
  ui.pointerHistory.clear();
  // Row 4 has population 0: the division fails there.
  EXPECT_EQ(Run("1 / [Pop] > 0 and [City] #contains# 'r'"), (Flags{true, true, true, true}));
  // The second box holds the expression of the failing row as passed to the engine: the field
  // replaced by its value, the text test rewritten to instr and both of its operands in lower
  // case.
  EXPECT_EQ(MessageTexts(),
            (Strings{"Syntax error in query string. Please make sure to enter valid query",
                     "1 / 0 > 0 and instr(\"zürich\",\"r\")>0 "}));
  EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
  EXPECT_EQ(Panel().SelectedCount, 3);  // rows 1 to 3 were selected by this run
  // The failure path writes its own caption, with a capital S and a fixed 0, while SelectedCount
  // keeps the rows selected before the error.
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects Selected");
  EXPECT_FALSE(Panel().ListView1.HasFocus());
  // The lock and the pointer must be restored on the failure path too, or the host would stay
  // locked and the pointer busy.
  EXPECT_EQ(host->RenderLockDepth(), 0);
  EXPECT_EQ(ui.pointerHistory, (std::vector<int>{kPointerHourglass, kPointerDefault}));
}

TEST_F(QueryTest, BrokenQueriesTakeTheFailurePathAtTheirFirstRow) {
  LoadCities();
  // `working` is the text for row 1, hence the 2100000 of Paris. Without its closing quote a text
  // test is not rewritten and stays in the text in lower case, while a numeric field beside it is
  // still replaced. Joining a bare comparison to "" gives the word True, which is no number,
  // unlike the -1 that multiplying by 1 gives.
  struct Case {
    const char* query;
    const char* working;
  } cases[] = {
      {"[Pop] >", "2100000 >"},
      {"([Pop] > 1", "(2100000 > 1"},
      {"[City] #contains# 'par", "[city] #contains# 'par"},
      {"[Pop] > 1 and [City] #contains# 'par", "2100000 > 1 and [city] #contains# 'par"},
      // A text result that is no number is a type mismatch.
      {"\"x\" & [Pop]", "\"x\" & 2100000"},
      {"\"\" & ([Pop] > 1)", "\"\" & (2100000 > 1)"},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    Run(c.query);
    // One pair of boxes per run, not per row, as the run stops at its first failure. The assertion
    // also guards the index below.
    ASSERT_EQ(ui.messages.size(), 2u) << c.query;
    EXPECT_EQ(ui.messages[1].text, c.working) << c.query;
  }
  // An empty numeric value fails at its row only.
  ui.messages.clear();
  Add("e", "Empty", "", "", 0, 0);
  Assign(layer);
  // Zürich's 0 satisfies >= 0. The new row 5 fails and keeps the unselected state it had after the
  // reload.
  EXPECT_EQ(Run("[Pop] >= 0"), (Flags{true, true, true, true, false}));
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, " >= 0");
}

TEST_F(QueryTest, TextTestsSeeValuesWithLineBreaksWhole) {
  // The values cover a CR LF pair, a leading LF with a trailing CR, a lone CR, and one line
  // without a break for comparison.
  layer = Tree().AddGroup(0, "Notes");
  Add("a", "A", "1", "first line\r\nsecond line", 0, 0);
  Add("b", "B", "2", "\nit's \"quoted\"\r", 0, 0);
  Add("c", "C", "3", "one line", 0, 0);
  Add("d", "D", "0", "cr\ronly", 0, 0);
  Assign(layer);
  struct Case {
    const char* query;
    Flags selected;
  } cases[] = {
      {"[Note] #contains# 'second'", {true, false, false, false}},
      {"[Note] #contains# 'line'", {true, false, true, false}},
      {"[Note] #starts# 'first'", {true, false, false, false}},
      {"[Note] #contains# '\"quoted\"'", {false, true, false, false}},
      {"[Note] #equals# 'one line'", {false, false, true, false}},
      {"[Note] #contains# 'only' and [Pop] = 0", {false, false, false, true}},
  };
  for (const auto& c : cases) {
    ui.messages.clear();
    EXPECT_EQ(Run(c.query), c.selected) << c.query;
    EXPECT_TRUE(ui.messages.empty()) << c.query;
  }
  // The failure box shows the line breaks joined on as the engine was given them.
  ui.messages.clear();
  // The first three populations are 1, 2 and 3, so the division first fails at row 4, whose note
  // holds the lone CR.
  Run("[Note] #contains# 'x' or 1 / [Pop] > 0");
  EXPECT_EQ(MessageTexts(),
            (Strings{"Syntax error in query string. Please make sure to enter valid query",
                     "instr(\"cr\" & vbcr & \"only\",\"x\")>0  or 1 / 0 > 0"}));
}

TEST_F(QueryTest, NoEngineMeansTheFailurePathBeforeAnyRow) {
  LoadCities();
  Run("[Pop] > 1000");
  registry.Unregister(script::kScriptControlProgId);
  ui.messages.clear();
  // No city exceeds 3000000, so a run that reached the rows would have cleared the flags. The
  // second box is empty because no row's expression had been built yet.
  EXPECT_EQ(Run("[Pop] > 3000000"), (Flags{true, true, true, false}));
  EXPECT_EQ(MessageTexts(),
            (Strings{"Syntax error in query string. Please make sure to enter valid query", ""}));
  EXPECT_EQ(Panel().SelectedCount, 3);
  EXPECT_EQ(host->RenderLockDepth(), 0);
}

TEST_F(QueryTest, AnEmptyTableCountsZero) {
  Assign(Tree().AddGroup(0, "Empty"));
  Run("true");
  // The small s is the caption of a successful run; the failure path writes "0 Objects Selected".
  EXPECT_EQ(Panel().FoundObjects.Caption(), "0 Objects selected");
}

// The argument is taken by reference and overwritten with the escaped text, which is also
// returned. A number becomes text, Empty becomes an empty string and Null raises an error.
TEST_F(QueryTest, SafeStringDoublesBothQuotesInTheCallersVariable) {
  Variant s("it's \"a\" test");
  EXPECT_EQ(Panel().SafeString(s), "it''s \"\"a\"\" test");
  EXPECT_EQ(s, Variant("it''s \"\"a\"\" test"));
  Variant n(std::int16_t{42});
  EXPECT_EQ(Panel().SafeString(n), "42");
  EXPECT_EQ(n, Variant("42"));  // now a text variant
  Variant empty;
  EXPECT_EQ(Panel().SafeString(empty), "");
  Variant null = Variant::Null();
  EXPECT_EQ(ErrorNumber([&] { Panel().SafeString(null); }), err::kInvalidUseOfNull);
}

// Starts each test with the cities loaded and an empty query box. The load also fills the field
// list: entry 0 is the pivot entry, followed by City, Pop and Note.
class ComposerTest : public QueryTest {
 protected:
  void SetUp() override {
    LoadCities();
    Panel().Query.SetText("");
  }
  std::string QueryText() { return Panel().Query.Text(); }
};

TEST_F(ComposerTest, EveryButtonAppendsItsPiece) {
  VXSearch& p = Panel();
  p.NumericValue.SetText("12");
  p.SearchText.SetText("par'is");
  using Click = void (VXSearch::*)();
  // Each piece brings its own leading space, so the clicks need no separator between them. The
  // apostrophe in par'is goes in as typed, not doubled, and the second Equal_Click shows that a
  // piece can be repeated.
  struct Case {
    Click click;
    const char* piece;
  } cases[] = {
      {&VXSearch::Equal_Click, " ="},
      {&VXSearch::Greater_Click, " >"},
      {&VXSearch::Smaller_Click, " <"},
      {&VXSearch::GreaterEqual_Click, " >="},
      {&VXSearch::SmallerEqual_Click, " <="},
      {&VXSearch::Different_Click, " <>"},
      {&VXSearch::NumericAdd_Click, " 12"},
      {&VXSearch::AnyPart_Click, " #CONTAINS#"},
      {&VXSearch::StartField_Click, " #STARTS#"},
      {&VXSearch::WholeField_Click, " #EQUALS#"},
      {&VXSearch::TextAdd_Click, " 'par'is'"},
      {&VXSearch::ANDButton_Click, " AND"},
      {&VXSearch::ORButton_Click, " OR"},
      {&VXSearch::NotButton_Click, " NOT"},
      {&VXSearch::OpenPar_Click, " ("},
      {&VXSearch::ClosePar_Click, " )"},
      {&VXSearch::Equal_Click, " ="},
  };
  std::string expected;
  for (const auto& c : cases) {
    (p.*c.click)();
    expected += c.piece;
    EXPECT_EQ(QueryText(), expected) << c.piece;
  }
  p.ClearQuery_Click();
  EXPECT_EQ(QueryText(), "");
  p.NumericValue.SetText("");
  // An empty value still appends the leading space.
  p.NumericAdd_Click();
  EXPECT_EQ(QueryText(), " ");
}

TEST_F(ComposerTest, FieldsAreInsertedByNameExceptThePivotEntry) {
  VXSearch& p = Panel();
  p.FieldAdd_Click();  // nothing selected
  EXPECT_EQ(QueryText(), "");
  // The pivot entry names no field, so neither a double click nor the Add button inserts anything
  // for it.
  p.SearchAttribute.SetListIndex(0);
  p.SearchAttribute_DblClick();
  p.FieldAdd_Click();
  EXPECT_EQ(QueryText(), "");
  p.SearchAttribute.SetListIndex(2);
  p.SearchAttribute_DblClick();
  p.SearchAttribute.SetListIndex(1);
  p.FieldAdd_Click();
  EXPECT_EQ(QueryText(), " [Pop] [City]");
}

TEST_F(ComposerTest, TheFieldTypeChoosesTheOperatorPanel) {
  VXSearch& p = Panel();
  // Order of the flags: text, numeric, pivot. One frame is visible at a time.
  auto frames = [&] {
    return Flags{p.TextFrame.Visible(), p.NumericFrame.Visible(), p.PivotFrame.Visible()};
  };
  p.SearchAttribute.SetListIndex(2);  // Pop, numeric
  p.SearchAttribute_Click();
  EXPECT_EQ(frames(), (Flags{false, true, false}));
  p.SearchAttribute.SetListIndex(0);  // the pivot entry
  p.SearchAttribute_Click();
  EXPECT_EQ(frames(), (Flags{false, false, true}));
  EXPECT_EQ(p.AreaMode, 1);
  EXPECT_TRUE(p.Y2Text.Visible());
  p.SearchAttribute.SetListIndex(1);  // City, text
  p.SearchAttribute_Click();
  EXPECT_EQ(frames(), (Flags{true, false, false}));
  // Entry 3 is Note. With the unknown type 7 the text frame, already showing from City, is still
  // the visible one; types 1 and 2 both bring up the numeric frame.
  p.SearchAttribute.SetItemData(3, 7);  // a type the panel does not know
  p.SearchAttribute.SetListIndex(3);
  p.SearchAttribute_Click();
  EXPECT_EQ(frames(), (Flags{true, false, false}));
  p.SearchAttribute.SetItemData(3, 2);
  p.SearchAttribute_Click();
  EXPECT_EQ(frames(), (Flags{false, true, false}));
}

TEST_F(ComposerTest, EnterRunsOrAppendsAndThenReachesTheBox) {
  VXSearch& p = Panel();
  p.NumericValue.SetText("5");
  // A key other than Enter appends nothing: the 5 is missing from the first text checked below.
  p.NumericValue_KeyPress('a');
  p.SearchText.SetText("ar");
  // The panel's handler sees the key before the box does, so each Enter is played in two steps:
  // first KeyPress, then ReceiveKey.
  p.SearchText_KeyPress(13);
  p.SearchText.ReceiveKey(13);  // a single-line box ignores the line break
  EXPECT_EQ(QueryText(), " 'ar'");
  p.NumericValue_KeyPress(13);
  EXPECT_EQ(QueryText(), " 'ar' 5");
  p.Query.SetText("[Pop] > 2500000");
  // The caret goes to the end so that the line break lands after the query and does not split it.
  p.Query.SetSelStart(p.Query.Text().size());
  p.Query_KeyPress(13);
  p.Query.ReceiveKey(13);
  EXPECT_EQ(p.LastQuery, "[Pop] > 2500000");  // run on the text before the Enter
  EXPECT_EQ(Selection(), (Flags{false, true, false, false}));
  EXPECT_EQ(QueryText(), "[Pop] > 2500000\r\n");
  // The box text now ends in a line break. LastQuery still without it shows that an ordinary key
  // starts no run.
  p.Query_KeyPress('x');
  EXPECT_EQ(p.LastQuery, "[Pop] > 2500000");
}

}  // namespace
}  // namespace vx::testing
