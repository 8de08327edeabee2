// A query run with the compiled form (the columns kept from the load, the verdicts decided
// ahead of the row loop) against the same run on an engine the compiled form is not proven
// against, which rewrites and evaluates every row itself: the same selection, count, caption
// and messages, on layers with NULL, text, huge and hostile values, a run that fails part way
// included, before and after the table is edited.
#include <random>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "platform/script/script_control.h"

namespace vx::testing {
namespace {

// The engine itself, for which no compiled form is proven.
class RowByRowEngine : public script::ScriptControl {
 public:
  bool CompiledRowsAgree() const override { return false; }
};

// A panel of its own on the shared host.
struct Side {
  Side(std::shared_ptr<viewer::ViewerHost> host, bool rowByRow) {
    viewer::RegisterHostObjects(registry, host);
    if (rowByRow) {
      registry.Unregister(script::kScriptControlProgId);
      registry.Register(script::kScriptControlProgId,
                        [] { return std::make_shared<RowByRowEngine>(); });
    }
    panel = std::make_unique<VXSearch>(registry, ui);
  }
  // What a run left: selection, count, caption and the messages shown.
  std::string Run(const std::string& query) {
    ui.messages.clear();
    panel->Query.SetText(query);
    panel->NewSearch_Click();
    std::string out;
    for (std::int64_t r = 1; r <= panel->ListView1.RowCount(); ++r)
      out += panel->ListView1.Selected(r) ? '1' : '0';
    out += " " + std::to_string(panel->SelectedCount) + " " + panel->FoundObjects.Caption();
    for (const auto& m : ui.messages)
      out += " | " + m.text;
    return out;
  }
  ObjectRegistry registry;
  HeadlessUi ui;
  std::unique_ptr<VXSearch> panel;
};

const std::vector<std::string> kPops = {"2100000", "0",    "",      "abc",    "1e308", "-7",
                                        "32768",   "&h10", "1.5e3", "000012", "9e999"};
const std::vector<std::string> kNames = {
    "Paris",  "Rome",      "O'Brien", "say &quot;hi&quot;", "[Pop]",
    "Zürich", "MARSEILLE", "",        "Lagos &amp; Co"};

// A layer of `n` features, every tenth row of its second half holding an odd value (so that a
// run that fails there has decided half the table first).
ItemId MakeLayer(viewer::ObjectTree& tree, int n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const ItemId layer = tree.AddGroup(0, "Layer");
  for (int i = 0; i < n; ++i) {
    const bool odd = i >= n / 2 && i % 10 == 3;
    const std::string pop = odd ? kPops[rng() % kPops.size()] : std::to_string(rng() % 1000000);
    const std::string name = odd ? kNames[rng() % kNames.size()] : kNames[rng() % 3];
    const std::string area = std::to_string(static_cast<int>(rng() % 2000) - 1000);
    const std::string text =
        AttributeText({{"City", "0,20", name}, {"Pop", "1,10", pop}, {"Area", "2,10", area}});
    const std::string id = "f" + std::to_string(i);
    const double x = static_cast<double>(static_cast<int>(rng() % 3600) - 1800) / 10.0;
    const double y = static_cast<double>(static_cast<int>(rng() % 1800) - 900) / 10.0;
    tree.AddFeature(layer, id, viewer::FeatureData{id, x, y, 0, text});
  }
  return layer;
}

const std::vector<std::string> kQueries = {
    "[Pop] > 500000 AND [City] #CONTAINS# 'ar' AND (([X]>=-100 AND [X]<=100) AND ([Y]<=45 AND "
    "[Y]>=-45))",
    "[x] >= 10 and [x] <= 20 and [y] >= -5 and [y] <= 5",
    "[City] #starts# 'r' or [Area] < 0",
    "[city] #contains# 'o''b' and [area] > -500",
    "[Pop] + 1 > 5",              // fails at the first row with an empty Pop
    "[area] > 0 and [pop] > 10",  // the same, after the rows the first clause rejects
    "[area] > 990 and 1 / [area] > 0",
    "[x] > 1e300 or [y] < -1e300",
    "not [x] < 0 and [city] #equals# 'rome'",
    "true",
};

TEST(QueryPaths, TheCompiledRunGivesWhatTheEngineGivesRowByRow) {
  for (const int n : {2000, 70000}) {
    SCOPED_TRACE(n);
    auto host = std::make_shared<viewer::ViewerHost>();
    const ItemId layer = MakeLayer(host->Tree(), n, static_cast<std::uint32_t>(n));
    Side fast(host, false), exact(host, true);
    fast.panel->SetLayerID(std::to_string(layer));
    exact.panel->SetLayerID(std::to_string(layer));
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& query : kQueries) {
        SCOPED_TRACE(query);
        // A selection from before the run, which a failing run keeps on its later rows.
        fast.Run("[area] > 0");
        exact.Run("[area] > 0");
        const std::string want = exact.Run(query);
        ASSERT_EQ(fast.Run(query), want);
        if (pass == 0 && query == kQueries[0]) {
          ASSERT_NE(want.find('1'), std::string::npos);
        }
      }
      // Coordinates and values edited into the table: NULL, text and huge values.
      for (Side* side : {&fast, &exact}) {
        forms::ListView& list = side->panel->ListView1;
        for (std::int64_t r = 5; r <= list.RowCount(); r += 7) {
          list.SetSubItem(r, 2, r % 3 == 0 ? "" : r % 3 == 1 ? "abc" : "1.7976931348623157e308");
          if (r % 2 == 0) list.SetSubItem(r, 3, "-1e308");
        }
      }
    }
  }
}

}  // namespace
}  // namespace vx::testing
