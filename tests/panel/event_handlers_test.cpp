// The handlers the front ends bind a child control's events to, by the control's name.
#include <functional>
#include <stdexcept>
#include <string>

#include "control/event_handlers.h"
#include "panel_fixture.h"

namespace vx::testing {
namespace {

using EventHandlersTest = PanelTest;

TEST_F(EventHandlersTest, EveryClickableControlOfTheFormHasAClickHandler) {
  for (const forms::Control* c : Panel().Controls()) {
    const bool clickable = c->Kind() == forms::ControlKind::CommandButton ||
                           c->Kind() == forms::ControlKind::ListBox ||
                           c->Kind() == forms::ControlKind::ListView;
    EXPECT_EQ(ClickHandlerNamed(c->Name()) != nullptr, clickable) << c->Name();
    EXPECT_EQ(DblClickHandlerNamed(c->Name()) != nullptr, c->Name() == "SearchAttribute")
        << c->Name();
    const bool keys =
        c->Name() == "Query" || c->Name() == "NumericValue" || c->Name() == "SearchText";
    EXPECT_EQ(KeyPressHandlerNamed(c->Name()) != nullptr, keys) << c->Name();
  }
  // A control of an array answers to its name with and without its index, and to no other.
  EXPECT_EQ(ClickHandlerNamed("SelectAll"), ClickHandlerNamed("SelectAll(0)"));
  for (const char* name : {"Select", "SelectAll(1)", "SelectAll(", "selectall", ""})
    EXPECT_EQ(ClickHandlerNamed(name), nullptr) << name;
}

TEST_F(EventHandlersTest, EachNameRunsItsOwnControlsHandler) {
  VXSearch& p = Panel();
  p.SearchText.SetText("par");
  p.NumericValue.SetText("12");
  const struct {
    const char* name;
    const char* piece;
  } cases[] = {
      {"Equal", " ="},
      {"Greater", " >"},
      {"Smaller", " <"},
      {"GreaterEqual", " >="},
      {"SmallerEqual", " <="},
      {"Different", " <>"},
      {"NumericAdd", " 12"},
      {"AnyPart", " #CONTAINS#"},
      {"StartField", " #STARTS#"},
      {"WholeField", " #EQUALS#"},
      {"TextAdd", " 'par'"},
      {"ANDButton", " AND"},
      {"ORButton", " OR"},
      {"NotButton", " NOT"},
      {"OpenPar", " ("},
      {"ClosePar", " )"},
  };
  for (const auto& c : cases) {
    p.Query.SetText("");
    ClickHandlerNamed(c.name)(p);
    EXPECT_EQ(p.Query.Text(), c.piece) << c.name;
  }
  ClickHandlerNamed("ClearQuery")(p);
  EXPECT_EQ(p.Query.Text(), "");
  // Enter in a value box appends its piece; in the query box it runs the query.
  KeyPressHandlerNamed("NumericValue")(p, 13);
  KeyPressHandlerNamed("SearchText")(p, 13);
  EXPECT_EQ(p.Query.Text(), " 12 'par'");
  p.Query.SetText("1=1");
  KeyPressHandlerNamed("Query")(p, 13);
  EXPECT_EQ(p.LastQuery, "1=1");
  for (const auto& [name, caption] : {std::pair{"SelectAll(0)", "0 Objects selected"},
                                      std::pair{"ListView1", "0 Objects selected "}}) {
    p.FoundObjects.SetCaption("");
    ClickHandlerNamed(name)(p);
    EXPECT_EQ(p.FoundObjects.Caption(), caption) << name;
  }
}

// What escapes a handler is shown as an unhandled error is, and nothing else happens.
TEST(RunEventHandler, ShowsWhatEscapesAHandlerInAMessageBox) {
  const struct {
    std::function<void()> handler;
    const char* message;  // nullptr: no box
  } cases[] = {
      {[] {}, nullptr},
      {[] { throw RuntimeError(13, "Type mismatch", "VXSearch"); },
       "Run-time error '13':\n\nType mismatch"},
      {[] { throw std::runtime_error("disk full"); }, "Unexpected error: disk full"},
  };
  for (const auto& c : cases) {
    HeadlessUi ui;
    RunEventHandler(ui, c.handler);
    if (!c.message) {
      EXPECT_TRUE(ui.messages.empty());
      continue;
    }
    ASSERT_EQ(ui.messages.size(), 1u) << c.message;
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].buttons, kMsgOkOnly);
    EXPECT_EQ(ui.messages[0].title, "");
  }
}

}  // namespace
}  // namespace vx::testing
