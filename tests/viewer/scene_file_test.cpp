// Scene files: what a scene builds in the tree, the errors of malformed scenes with their
// place, and very deep nesting.
#include "viewer/import/scene_file.h"
#include "tests/raised_error.h"
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace vx::viewer {
namespace {

TEST(SceneFile, BuildsItemsInDocumentOrder) {
  ObjectTree tree;
  LoadScene(tree, R"({"layers": [
    {"group": "Roads", "clientData": {"LayerBaseInfo": "roads.shp"}, "children": [
      {"object": "r1", "x": 1.5, "y": -2, "text": "<FieldsData/>"},
      {"group": "Inner", "visible": false, "children": [
        {"object": 17, "x": 3, "y": 4, "z": 9},
        {"noObject": "placeholder"}
      ]},
      {"label": "lab1", "x": 5, "y": 6, "text": ""}
    ]},
    {"group": "Empty", "children": []},
    {"group": "NoChildrenKey"}
  ]})",
            "scene.json");
  ASSERT_EQ(tree.Size(), 8u);
  EXPECT_EQ(tree.Children(0), (std::vector<ItemId>{1, 7, 8}));
  EXPECT_EQ(tree.Children(1), (std::vector<ItemId>{2, 3, 6}));
  EXPECT_EQ(tree.Children(3), (std::vector<ItemId>{4, 5}));
  EXPECT_EQ(tree.Name(1), "Roads");
  EXPECT_EQ(tree.ClientData(1, "LayerBaseInfo"), "roads.shp");
  EXPECT_FALSE(tree.Visible(3));
  EXPECT_TRUE(tree.Visible(4));
  const struct {
    ItemId id;
    ItemKind kind;
    const char* objectId;
    double x, y, z;
    const char* text;
  } objects[] = {
      {2, ItemKind::Feature, "r1", 1.5, -2, 0, "<FieldsData/>"},
      {4, ItemKind::Feature, "17", 3, 4, 9, ""},
      {6, ItemKind::Annotation, "lab1", 5, 6, 0, ""},
  };
  for (const auto& o : objects) {
    SCOPED_TRACE(o.id);
    EXPECT_EQ(tree.Kind(o.id), o.kind);
    const std::optional<FeatureData> f = tree.Feature(o.id);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->objectId, o.objectId);
    EXPECT_EQ(tree.Name(o.id), o.objectId);
    EXPECT_EQ(tree.ItemOfObject(o.objectId), o.id);
    EXPECT_EQ(f->x, o.x);
    EXPECT_EQ(f->y, o.y);
    EXPECT_EQ(f->z, o.z);
    EXPECT_EQ(f->attributeText, o.text);
  }
  EXPECT_EQ(tree.Kind(5), ItemKind::Empty);
  EXPECT_EQ(tree.Name(5), "placeholder");
  EXPECT_EQ(tree.Kind(7), ItemKind::Group);
}

TEST(SceneFile, MalformedScenesNameThePlace) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"([1])", R"(s.json: the scene must be an object with "layers")"},
      {R"({"layers": {}})", R"(s.json: "layers" must be an array)"},
      {R"({"layers": [], "extra": 1})", R"(s.json: unknown key "extra")"},
      {R"({"layers": [7]})", "s.json: layers[0]: a node must be an object"},
      {R"({"layers": [{"grop": "a"}]})",
       R"(s.json: layers[0]: unknown node kind: expected one of "group", "object", "label", "noObject")"},
      {R"({"layers": [{"group": "a", "noObject": "b"}]})",
       R"(s.json: layers[0]: a node has exactly one of "group", "object", "label", "noObject")"},
      {R"({"layers": [{"group": 3}]})",
       R"(s.json: layers[0]: "group" must be a text (the item's name))"},
      {R"({"layers": [{"group": "a", "chidren": []}]})",
       R"(s.json: layers[0]: unknown key "chidren")"},
      {R"({"layers": [{"group": "a", "children": {}}]})",
       R"(s.json: layers[0]: "children" must be an array)"},
      {R"({"layers": [{"group": "a", "children": [{"noObject": "n"}, {"noObject": "m"},
          {"object": "o", "x": "1", "y": 2}]}]})",
       R"(s.json: layers[0].children[2]: "x" must be a number)"},
      {R"({"layers": [{"object": "o", "x": 1}]})", R"(s.json: layers[0]: missing "y")"},
      {R"({"layers": [{"object": 1.5, "x": 1, "y": 2}]})",
       R"(s.json: layers[0]: "object" must be a text or an integer (the object ID))"},
      {R"({"layers": [{"label": null, "x": 1, "y": 2}]})",
       R"(s.json: layers[0]: "label" must be a text or an integer (the object ID))"},
      {R"({"layers": [{"object": "o", "x": 1, "y": 2, "text": 5}]})",
       R"(s.json: layers[0]: "text" must be a text)"},
      {R"({"layers": [{"object": "o", "x": 1, "y": 2, "visible": 1}]})",
       R"(s.json: layers[0]: "visible" must be true or false)"},
      {R"({"layers": [{"group": "g", "clientData": {"k": 1}}]})",
       R"(s.json: layers[0]: "clientData" value "k" must be a text)"},
      {R"({"layers": [{"object": "7", "x": 1, "y": 2}, {"group": "g", "children": [
          {"label": 7, "x": 1, "y": 2}]}]})",
       R"(s.json: layers[1].children[0]: duplicate object ID "7")"},
      {R"({"layers": [{"object": "old", "x": 1, "y": 2}]})",
       R"(s.json: layers[0]: object ID "old" is already used in the viewer)"},
      {R"({"layers": [)",
       "s.json: parse error at line 1, column 13: syntax error while parsing value - unexpected "
       "end of input; expected '[', '{', or a literal"},
      // The text's own errors say where they are.
      {R"({"layers": [], "layers": []})",
       R"(s.json: parse error at line 1, column 16: duplicate key "layers")"},
      {"{\"layers\": [\n  {\"group\": \"a\", \"group\": \"b\"}]}",
       R"(s.json: parse error at line 2, column 18: duplicate key "group")"},
      {R"({"k\"": 1, "layers": [], "k\"": 2})",
       R"(s.json: parse error at line 1, column 26: duplicate key "k\"")"},
      {R"({"layers": [{"object": "o", "x": 1e400, "y": 2}]})",
       "s.json: parse error at line 1, column 38: number overflow parsing '1e400'"},
      {"{\"layers\": [\n{\"object\": \"o\", \"x\": 1,\n \"y\": -1e999}]}",
       "s.json: parse error at line 3, column 12: number overflow parsing '-1e999'"},
      {"{\"layers\": [{\"group\": \"\xFF\"}]}",
       "s.json: parse error at line 1, column 24: syntax error while parsing value - invalid "
       "string: ill-formed UTF-8 byte; last read: '\"\xFF'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ObjectTree tree;
    tree.AddFeature(0, "old", FeatureData{"old", 0, 0, 0, ""});
    try {
      LoadScene(tree, c.json, "s.json");
      ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(tree.Size(), 1u);  // a failed load adds nothing
  }
}

TEST(SceneFile, ANulByteIsAnErrorWhereItStands) {
  using namespace std::string_literals;
  const struct {
    std::string json;
    const char* place;
  } cases[] = {
      {"{\"layers\": [\n{\"group\": \"a\0b\"}]}"s, "line 2, column 13"},
      {"{\"layers\": []}\n\0 trailing"s, "line 2, column 1"},
      {"{\"layers\": []}\0"s, "line 1, column 15"},
      {"\0{\"layers\": []}"s, "line 1, column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    ObjectTree tree;
    try {
      LoadScene(tree, c.json, "s.json");
      ADD_FAILURE() << "no error";
    } catch (const SceneError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("s.json: parse error at ") + c.place +
                                           ": a NUL byte (U+0000) is not allowed in a scene file");
    }
    EXPECT_EQ(tree.Size(), 0u);
  }
}

// Builds a scene of `depth` nested groups, each holding one object; `tail` goes into the
// innermost group's children after its object.
std::string DeepScene(int depth, const std::string& tail = "") {
  std::string text = R"({"layers": [)";
  for (int i = 0; i < depth; ++i)
    text +=
        R"({"group": "g", "children": [{"object": )" + std::to_string(i) + R"(, "x": 0, "y": 0}, )";
  text.resize(text.size() - 2);  // the last ", "
  text += tail;
  for (int i = 0; i < depth; ++i)
    text += "]}";
  text += "]}";
  return text;
}

TEST(SceneFile, HundredThousandLevelsDeep) {
  constexpr int kDepth = 100'000;
  ObjectTree tree;
  LoadScene(tree, DeepScene(kDepth), "deep.json");
  EXPECT_EQ(tree.Size(), 2u * kDepth);
  // Pre-order: group 1, its object 2, group 3, its object 4, ...
  EXPECT_EQ(tree.Parent(2 * kDepth - 1), 2 * kDepth - 3);
  EXPECT_EQ(tree.Feature(2 * kDepth)->objectId, std::to_string(kDepth - 1));

  // An error at the bottom names the place with its middle levels left out.
  ObjectTree other;
  const auto e = testing::Caught<SceneError>(
      [&] { LoadScene(other, DeepScene(kDepth, R"(, {"noObject": 1})"), "deep.json"); });
  ASSERT_TRUE(e) << "no error";
  std::string expected = "deep.json: layers[0]";
  for (int i = 0; i < 7; ++i)
    expected += ".children[1]";
  expected += ".(99985 more levels)";
  for (int i = 0; i < 8; ++i)
    expected += ".children[1]";
  expected += ": \"noObject\" must be a text (the item's name)";
  EXPECT_EQ(std::string(e->what()), expected);
  EXPECT_EQ(other.Size(), 0u);
}

TEST(SceneFile, LoadsFromAFile) {
  const testing::TempFolder folder("vx_scene");
  const auto path = folder / "scene.json";
  {
    std::ofstream(path)
        << R"({"layers": [{"group": "g", "children": [{"object": "a", "x": 1, "y": 2}]}]})";
  }
  ObjectTree tree;
  LoadSceneFile(tree, path);
  EXPECT_EQ(tree.ItemOfObject("a"), 2);
  std::filesystem::remove(path);
  const auto e = testing::Caught<SceneError>([&] { LoadSceneFile(tree, path); });
  ASSERT_TRUE(e) << "no error";
  EXPECT_EQ(std::string(e->what()), path.string() + ": cannot open the file");
}

}  // namespace
}  // namespace vx::viewer
