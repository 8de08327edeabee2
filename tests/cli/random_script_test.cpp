// Seeded random scripts against a failing viewer: lines a user and the host could produce in
// any order (layer changes, typing, clicks, picks, frames, actions and exports), with some host
// operations failing. Whatever happens, the run ends with a status the program documents and
// the host and the panel at rest: rendering unlocked, tree updates resumed, parameter 500 at 0,
// the default pointer, and no picking mode without a pick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli.h"
#include "tests/temp_folder.h"
#include "viewer/host/fault_injector.h"

namespace vx::cli {
namespace {

namespace fs = std::filesystem;

// A plain layer "Cities" (items 1 to 5, a nested group at 4), an annotated layer "Towns"
// (item 6: features at 7, labels at 10) and an empty layer "Rivers" (item 13).
constexpr std::string_view kScene = R"({"layers": [
  {"group": "Cities", "clientData": {"LayerBaseInfo": "cities"}, "children": [
    {"object": "p", "x": 2.35, "y": 48.85,
     "text": "<FieldsData><Name t=\"0,20\">Paris</Name><Pop t=\"1,10\">2100000</Pop></FieldsData>"},
    {"object": "r", "x": 12.5, "y": 41.9,
     "text": "<FieldsData><Name t=\"0,20\">Rome</Name><Pop t=\"1,10\">2800000</Pop></FieldsData>"},
    {"group": "more", "children": [
      {"object": "s", "x": 2.1, "y": 41.4,
       "text": "<FieldsData><Name t=\"0,20\">Barcelona</Name><Pop t=\"1,10\">1600000</Pop></FieldsData>"}]}]},
  {"group": "Towns", "clientData": {"LayerBaseInfo": "towns"}, "children": [
    {"group": "features", "children": [
      {"object": "t1", "x": 5, "y": 45,
       "text": "<FieldsData AnnotationID=\"l1\"><Name t=\"0,20\">Lyon</Name><Pop t=\"2,10\">500000</Pop></FieldsData>"},
      {"object": "t2", "x": 7, "y": 44,
       "text": "<FieldsData><Name t=\"0,20\">Nice</Name><Pop t=\"2,10\">340000</Pop></FieldsData>"}]},
    {"group": "labels", "children": [
      {"label": "l1", "x": 5, "y": 45, "text": "l1"},
      {"label": "l2", "x": 7, "y": 44, "text": "l2"}]}]},
  {"group": "Rivers", "children": []}
]})";

// Draws the parts of a script line.
class Lines {
 public:
  Lines(std::uint32_t seed, std::string folder) : random_(seed), folder_(std::move(folder)) {}

  // Whether the script starts on the annotated layer.
  void SetAnnotated(bool annotated) { annotated_ = annotated; }

  // One well-formed script line.
  std::string Next() {
    switch (Below(16)) {
      case 0:
        return "layer " +
               Pick<std::string>({"Cities", "Towns", "Rivers", "1", "6", "7", "0", "-1", "999"});
      case 1:
        return std::string(Below(2) ? "type " : "set ") + Box() + " " + Text();
      case 2:
        return "select SearchAttribute " + std::to_string(Between(-1, 4));
      case 3:
      case 4:
      case 5:
        return "click " +
               Pick<std::string>({"ANDButton",    "AnyPart",         "ClearQuery", "ClearAll",
                                  "ClosePar",     "Command1",        "Different",  "Equal",
                                  "FieldAdd",     "GetPoint1",       "Greater",    "GreaterEqual",
                                  "Invert",       "ListView1",       "NewSearch",  "NotButton",
                                  "NumericAdd",   "ORButton",        "OpenPar",    "PerformButton",
                                  "PivotAdd",     "SearchAttribute", "SelectAll",  "Smaller",
                                  "SmallerEqual", "StartField",      "TextAdd",    "WholeField"});
      case 6:
        return "key " + Pick<std::string>({"Query", "NumericValue", "SearchText"}) + " " +
               Pick<std::string>({"13", "13", "65"});
      case 7:
        return Pick<std::string>({"dblclick SearchAttribute", "resize 11190 8595",
                                  "resize 1900 3100", "resize 100 100", "view 400 200",
                                  "view 1 1"});
      case 8:
      case 9:
        return Pick<std::string>({"lbutton ", "lbutton ", "rbutton ", "mouse "}) + Pixel();
      case 10:
        return "frame " + std::to_string(Between(1, 3));
      case 11:
        return std::string("answer ") + (Below(3) ? "yes" : "no");
      case 12: {
        std::string rows = "rows " + std::to_string(Between(1, 3));
        for (int extra = Between(0, 2); extra > 0; --extra)
          rows += "," + std::to_string(Between(1, 4));
        return rows;
      }
      case 13:
        // Edit Annotations only where it is offered from the start: on an annotated layer.
        if (annotated_ && Below(8) == 0) return "perform annotations";
        return "perform " +
               Pick<std::string>({"show", "hide", "group", "export", "export", "edit", "delete"});
      case 14:
        return Below(4) ? "output " + folder_ + "/out" + std::to_string(Below(2)) + ".shp"
                        : std::string("output cancel");
      default:
        return "print " + Pick<std::string>({"table", "fields", "query", "count", "tree", "state",
                                             "edit", "X1Text", "FoundObjects"});
    }
  }

  // A fault for --fail: an operation the panel calls, on its Nth call or on every call.
  std::string Fault() {
    static constexpr std::string_view kOperations[] = {
        "KXRender.SetRenderLock",  "KXRender.SetParam",
        "KXWindow.SetMouseMode",   "KXWindow.SetCursorFile",
        "KXWindow.PixelToWorld",   "KXWindow.GetMouseInfo",
        "KXCreator.CreatePolygon", "KXCreator.ObjectIDToItemID",
        "KXTree.GetNextItem",      "KXTree.IsGroup",
        "KXTree.GetObject",        "KXTree.FindItem",
        "KXTree.CreateGroup",      "KXTree.CreateSubGroup",
        "KXTree.MoveItem",         "KXTree.DeleteItem",
        "KXTree.SetVisibility",    "KXTree.GetClientData",
        "KXTree.SetClientData",    "KXTree.GetLayer",
        "KXTree.EditItems",        "KXTree.EnableTreeUpdates",
        "KXObject.GetPosition",    "KXObject.GetAttributeText",
        "KXPolygon.AddPoint",      "KXPolygon.SetPoint",
        "KXItem.SetParam",         "KXShapeExporter.Export"};
    std::string fault(kOperations[Below(std::size(kOperations))]);
    if (Below(4) != 0) fault += ":" + std::to_string(Between(1, 12));
    return fault;
  }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

 private:
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return *(choices.begin() + Below(choices.size()));
  }
  std::string Box() {
    return Pick<std::string>(
        {"Query", "NumericValue", "SearchText", "X1Text", "Y1Text", "X2Text", "Y2Text"});
  }
  std::string Text() {
    return Pick<std::string>({"10", "45", "-3.5", "1e400", "abc", "'", "[Pop] > 1000000",
                              "[Name] #CONTAINS# 'a'", "[X] >= 3 AND [Y] <= 46", "x",
                              "18.8888888888889"});
  }
  // A pixel on, beside or off the map view (800 x 600 unless a "view" line changed it).
  std::string Pixel() {
    return std::to_string(Between(-20, 820)) + " " + std::to_string(Between(-20, 620));
  }

  std::mt19937 random_;
  std::string folder_;
  bool annotated_ = false;
};

// The "name TAB value" lines of --print-state, which come last on stdout.
std::map<std::string, std::string> FinalState(const std::string& out) {
  std::map<std::string, std::string> state;
  const auto start = out.rfind("RenderLockDepth\t");
  if (start == std::string::npos) return state;
  std::istringstream lines(out.substr(start));
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) state[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return state;
}

// How many scripts each test runs, how many lines each has, and how many tests share the
// seeds: sized so that the whole set takes a few seconds under the sanitizers.
constexpr int kScriptsPerShard = 100;
constexpr int kLinesPerScript = 60;
constexpr int kShards = 6;

class RandomScripts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    scene_ = (dir_ / "scene.json").string();
    std::ofstream(scene_, std::ios::binary) << kScene;
  }
  vx::testing::TempFolder folder_{"vxsearch_random"};
  const fs::path dir_ = folder_.path();
  std::string scene_;
};

TEST_P(RandomScripts, EndAtRestWithADocumentedStatus) {
  for (int n = 0; n < kScriptsPerShard; ++n) {
    const auto seed = static_cast<std::uint32_t>(GetParam() * kScriptsPerShard + n);
    Lines lines(seed, dir_.string());
    std::vector<std::string> args = {"--print-state"};
    for (int faults = lines.Between(0, 2); faults > 0; --faults) {
      args.push_back("--fail");
      args.push_back(lines.Fault());
    }
    if (lines.Below(3) == 0) {
      args.push_back("--layer");
      args.push_back("Towns");
      lines.SetAnnotated(true);
    }
    std::string script;
    for (int i = 0; i < kLinesPerScript; ++i)
      script += lines.Next() + "\n";
    args.insert(args.end(), {"--script", "-", scene_});

    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = cli::Run(args, in, out, err);
    std::string command = "vxsearch";
    for (const std::string& a : args)
      command += " " + a;
    const std::string what = "seed " + std::to_string(seed) + ": " + command + "\n" + script;
    // A failing line is status 1; status 2 only for an entry the menu does not offer (Edit
    // Annotations when the annotated layer could not be loaded), which ends the run at once.
    if (status == kExitUsage) {
      EXPECT_NE(err.str().find("cannot be chosen now"), std::string::npos) << what << err.str();
      continue;
    }
    ASSERT_TRUE(status == kExitOk || status == kExitPanelError) << status << "\n" << what;
    const auto state = FinalState(out.str());
    ASSERT_FALSE(state.empty()) << what;
    EXPECT_EQ(state.at("RenderLockDepth"), "0") << what;
    EXPECT_EQ(state.at("TreeUpdatesSuspended"), "0") << what;
    EXPECT_TRUE(state.at("Param500").empty() || state.at("Param500") == "0") << what;
    EXPECT_EQ(state.at("MousePointer"), "0") << what;
    if (state.at("PickState") == "0") {
      EXPECT_EQ(state.at("MouseMode"), "0") << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomScripts, ::testing::Range(0, kShards));

}  // namespace
}  // namespace vx::cli
