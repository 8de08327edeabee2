// Opening a source as both programs do: which .json files are scenes, the scene's own errors,
// and the layer group a user names.
#include "viewer/import/source_file.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vx::viewer {
namespace {

class SourceFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  vx::testing::TempFolder folder_{"vx_source"};
  const std::filesystem::path dir_ = folder_.path();
};

TEST_F(SourceFileTest, WhichJsonFilesAreScenes) {
  const struct {
    const char* name;
    const char* text;
    bool scene;
  } cases[] = {
      {"scene.json", R"({"layers": []})", true},
      // Not JSON at all: the scene loader says where it breaks, GDAL could not open it either.
      {"broken.json", R"({"layers": [)", true},
      {"geo.json", R"({"type": "FeatureCollection", "features": []})", false},
      {"scene.geojson", R"({"layers": []})", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadSceneFile(Write(c.name, c.text)).has_value(), c.scene) << c.name;
}

TEST_F(SourceFileTest, AMalformedSceneReportsItsOwnErrorWithItsPlace) {
  ObjectTree tree;
  const auto path = Write("bad.json", "{\"layers\": [\n  {\"group\": 1e400}]}");
  try {
    LoadSource(tree, path.string(), {});
    FAIL() << "a malformed scene loaded";
  } catch (const SourceError& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.find("vector dataset"), std::string::npos) << what;
    EXPECT_NE(what.find("line 2"), std::string::npos) << what;
  }
  EXPECT_THROW(LoadSource(tree, (dir_ / "missing.json").string(), {}), SourceError);
}

TEST_F(SourceFileTest, FindsTheLayerGroupANumberOrNameGives) {
  ObjectTree tree;
  const auto path = Write("s.json", R"({"layers": [
    {"group": "Roads", "children": [{"object": "r1", "x": 1, "y": 2, "text": ""}]},
    {"group": "Rivers", "children": []}]})");
  const LoadedSource loaded = LoadSource(tree, path.string(), {});
  ASSERT_EQ(loaded.added.size(), 2u);
  const ItemId roads = loaded.added[0], rivers = loaded.added[1];
  const ItemId feature = tree.FirstChild(roads);

  EXPECT_EQ(FindLayerGroup(tree, ""), roads);
  EXPECT_EQ(FindLayerGroup(tree, "", {feature, rivers}), rivers);
  EXPECT_EQ(FindLayerGroup(tree, "Rivers"), rivers);
  EXPECT_EQ(FindLayerGroup(tree, std::to_string(rivers)), rivers);
  for (const std::string& bad :
       {std::to_string(feature), std::string("999"), std::string("Lakes"), std::string("r1")})
    EXPECT_THROW(FindLayerGroup(tree, bad), SourceError) << bad;
  EXPECT_THROW(FindLayerGroup(ObjectTree(), ""), SourceError);
}

}  // namespace
}  // namespace vx::viewer
