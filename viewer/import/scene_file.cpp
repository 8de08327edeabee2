#include "viewer/import/scene_file.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace vx::viewer {

namespace {

using Json = nlohmann::json;

// One array of nodes being walked: "layers" at the bottom, then nested "children".
struct Frame {
  const Json* nodes;      // the array
  std::size_t index = 0;  // the node being visited
  ItemId parent = 0;      // the tree item the nodes go into (when building)
};

// Paths deeper than this show their first and last levels only.
constexpr std::size_t kPathHead = 8, kPathTail = 8;

// The place of the node at the top of `stack`, e.g. "layers[0].children[2]".
std::string PathOf(const std::vector<Frame>& stack) {
  std::string path;
  const auto level = [&](std::size_t i) {
    path += i == 0 ? "layers[" : ".children[";
    path += std::to_string(stack[i].index);
    path += ']';
  };
  const std::size_t depth = stack.size();
  if (depth <= kPathHead + kPathTail + 1) {
    for (std::size_t i = 0; i < depth; ++i)
      level(i);
    return path;
  }
  for (std::size_t i = 0; i < kPathHead; ++i)
    level(i);
  path += ".(" + std::to_string(depth - kPathHead - kPathTail) + " more levels)";
  for (std::size_t i = depth - kPathTail; i < depth; ++i)
    level(i);
  return path;
}

// The kinds of node and the keys each one allows.
enum class NodeKind { Group, Object, Label, NoObject };

class SceneLoader {
 public:
  // A loader into `tree`, naming `source` in errors.
  SceneLoader(ObjectTree& tree, std::string_view source) : tree_(tree), source_(source) {}

  // Checks the whole document (build = false), or adds its items (build = true; only after
  // a successful check, so nothing can fail half-way).
  void Walk(const Json& document, bool build);

 private:
  // Raises a SceneError for `place` (empty: the whole document).
  [[noreturn]] void Fail(const std::string& place, const std::string& message) const {
    throw SceneError(source_ + ": " + (place.empty() ? "" : place + ": ") + message);
  }
  // The kind of `node`, checking that it is an object with exactly one kind key.
  NodeKind KindOf(const Json& node, const std::vector<Frame>& stack) const;
  // Checks the keys and value types of `node`.
  void Check(const Json& node, NodeKind kind, const std::vector<Frame>& stack);
  // Adds the item of `node` under `parent`; returns it.
  ItemId Add(const Json& node, NodeKind kind, ItemId parent);
  // The object ID text of an object or label node (a string or an integer).
  static std::string ObjectId(const Json& value);

  ObjectTree& tree_;                           // where the items go
  std::string source_;                         // the name errors start with
  std::unordered_set<std::string> objectIds_;  // IDs met so far while checking
};

NodeKind SceneLoader::KindOf(const Json& node, const std::vector<Frame>& stack) const {
  if (!node.is_object()) Fail(PathOf(stack), "a node must be an object");
  static constexpr std::pair<const char*, NodeKind> kKinds[] = {{"group", NodeKind::Group},
                                                                {"object", NodeKind::Object},
                                                                {"label", NodeKind::Label},
                                                                {"noObject", NodeKind::NoObject}};
  int found = 0;
  NodeKind kind = NodeKind::Group;
  for (const auto& [key, k] : kKinds) {
    if (node.contains(key)) {
      ++found;
      kind = k;
    }
  }
  if (found == 0)
    Fail(PathOf(stack),
         "unknown node kind: expected one of \"group\", \"object\", \"label\", \"noObject\"");
  if (found > 1)
    Fail(PathOf(stack), "a node has exactly one of \"group\", \"object\", \"label\", \"noObject\"");
  return kind;
}

std::string SceneLoader::ObjectId(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  return std::to_string(value.get<std::int64_t>());
}

void SceneLoader::Check(const Json& node, NodeKind kind, const std::vector<Frame>& stack) {
  const auto place = [&] { return PathOf(stack); };
  for (const auto& [key, value] : node.items()) {
    const bool common = key == "visible" || key == "clientData";
    bool known = common;
    switch (kind) {
      case NodeKind::Group:
        known |= key == "group" || key == "children";
        break;
      case NodeKind::Object:
      case NodeKind::Label:
        known |= key == "object" || key == "label" || key == "x" || key == "y" || key == "z" ||
                 key == "text";
        break;
      case NodeKind::NoObject:
        known |= key == "noObject";
        break;
    }
    if (!known) Fail(place(), "unknown key \"" + key + "\"");
    if (key == "visible" && !value.is_boolean()) Fail(place(), "\"visible\" must be true or false");
    if (key == "clientData") {
      if (!value.is_object()) Fail(place(), "\"clientData\" must be an object of texts");
      for (const auto& [k, text] : value.items())
        if (!text.is_string()) Fail(place(), "\"clientData\" value \"" + k + "\" must be a text");
    }
    if ((key == "group" || key == "noObject") && !value.is_string())
      Fail(place(), "\"" + key + "\" must be a text (the item's name)");
    if (key == "children" && !value.is_array()) Fail(place(), "\"children\" must be an array");
    if ((key == "x" || key == "y" || key == "z") && !value.is_number())
      Fail(place(), "\"" + key + "\" must be a number");
    if (key == "text" && !value.is_string()) Fail(place(), "\"text\" must be a text");
  }
  if (kind != NodeKind::Object && kind != NodeKind::Label) return;
  const char* idKey = kind == NodeKind::Object ? "object" : "label";
  const Json& id = node[idKey];
  if (!id.is_string() && !id.is_number_integer())
    Fail(place(), "\"" + std::string(idKey) + "\" must be a text or an integer (the object ID)");
  for (const char* key : {"x", "y"})
    if (!node.contains(key)) Fail(place(), "missing \"" + std::string(key) + "\"");
  std::string text = ObjectId(id);
  if (tree_.ItemOfObject(text) != 0)
    Fail(place(), "object ID \"" + text + "\" is already used in the viewer");
  if (!objectIds_.insert(text).second) Fail(place(), "duplicate object ID \"" + text + "\"");
}

ItemId SceneLoader::Add(const Json& node, NodeKind kind, ItemId parent) {
  ItemId id = 0;
  switch (kind) {
    case NodeKind::Group:
      id = tree_.AddGroup(parent, node["group"].get_ref<const std::string&>());
      break;
    case NodeKind::NoObject:
      id = tree_.AddEmpty(parent, node["noObject"].get_ref<const std::string&>());
      break;
    case NodeKind::Object:
    case NodeKind::Label: {
      FeatureData data;
      data.objectId = ObjectId(node[kind == NodeKind::Object ? "object" : "label"]);
      data.x = node["x"].get<double>();
      data.y = node["y"].get<double>();
      if (auto z = node.find("z"); z != node.end()) data.z = z->get<double>();
      if (auto t = node.find("text"); t != node.end()) data.attributeText = t->get<std::string>();
      const std::string name = data.objectId;
      id = kind == NodeKind::Object ? tree_.AddFeature(parent, name, std::move(data))
                                    : tree_.AddAnnotation(parent, name, std::move(data));
      break;
    }
  }
  if (auto v = node.find("visible"); v != node.end()) tree_.SetVisible(id, v->get<bool>());
  if (auto cd = node.find("clientData"); cd != node.end())
    for (const auto& [key, text] : cd->items())
      tree_.SetClientData(id, key, text.get_ref<const std::string&>());
  return id;
}

void SceneLoader::Walk(const Json& document, bool build) {
  if (!document.is_object() || !document.contains("layers"))
    Fail("", "the scene must be an object with \"layers\"");
  for (const auto& [key, value] : document.items())
    if (key != "layers") Fail("", "unknown key \"" + key + "\"");
  const Json& layers = document["layers"];
  if (!layers.is_array()) Fail("", "\"layers\" must be an array");

  // Pre-order over an explicit stack, so nesting depth costs heap, not call stack.
  std::vector<Frame> stack{Frame{&layers, 0, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.index >= top.nodes->size()) {
      stack.pop_back();
      if (!stack.empty()) ++stack.back().index;
      continue;
    }
    const Json& node = (*top.nodes)[top.index];
    const NodeKind kind = KindOf(node, stack);
    ItemId id = 0;
    if (build)
      id = Add(node, kind, top.parent);
    else
      Check(node, kind, stack);
    if (kind == NodeKind::Group) {
      if (auto children = node.find("children"); children != node.end() && !children->empty()) {
        stack.push_back(Frame{&*children, 0, id});
        continue;
      }
    }
    ++top.index;
  }
}

// "line L, column C" of the byte at `offset` in `text` (both counted from 1; the column in bytes,
// as the JSON library counts it).
std::string PlaceOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t lineStart =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart);
}

// The offset of the opening quote of the `n`th (from 0) object key in `text`, a JSON text that is
// well-formed up to that key.
std::size_t OffsetOfKey(std::string_view text, std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    std::size_t end = i + 1;  // the closing quote
    while (end < text.size() && text[end] != '"')
      end += text[end] == '\\' ? 2 : 1;
    std::size_t after = end + 1;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t' ||
                                   text[after] == '\n' || text[after] == '\r'))
      ++after;
    if (after < text.size() && text[after] == ':' && seen++ == n) return i;
    i = end;
  }
  return text.size();
}

// Builds the document with the JSON library's own DOM builder, and refuses a key that an object
// already has (the library would keep the last one). Records why and where a parse stopped.
class StrictBuilder {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

  explicit StrictBuilder(Json& result) : dom_(result, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(Json::string_t& v) { return dom_.string(v); }
  bool binary(Json::binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) {
    if (depth_ == keys_.size()) keys_.emplace_back();
    keys_[depth_++].clear();
    return dom_.start_object(n);
  }
  bool key(Json::string_t& k) {
    const std::size_t index = keyCount_++;
    if (!keys_[depth_ - 1].insert(k).second) {
      duplicate_ = k;
      duplicateIndex_ = index;
      return false;
    }
    return dom_.key(k);
  }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return dom_.start_array(n); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    position_ = position;
    message_ = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 5: ..." or
    // "[json.exception.out_of_range.406] number overflow parsing '1e400'"
    if (auto close = message_.find("] "); message_.starts_with("[json.") && close != message_.npos)
      message_.erase(0, close + 2);
    hasPlace_ = e.id >= 101 && e.id <= 199;  // a parse error's text already says where
    return false;
  }

  // Why the parse stopped, as "parse error at line L, column C: ..." for the text `text`.
  std::string Failure(std::string_view text) const {
    if (duplicate_)
      return "parse error at " + PlaceOf(text, OffsetOfKey(text, duplicateIndex_) + 1) +
             ": duplicate key " +
             Json(*duplicate_).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (hasPlace_) return message_;
    return "parse error at " + PlaceOf(text, position_) + ": " + message_;
  }

 private:
  Dom dom_;                                            // the library's builder
  std::vector<std::unordered_set<std::string>> keys_;  // keys of each open object, reused
  std::size_t depth_ = 0;                              // objects open
  std::size_t keyCount_ = 0;                           // keys met so far
  std::optional<std::string> duplicate_;               // a key met twice in one object
  std::size_t duplicateIndex_ = 0;                     // which key that was, counting from 0
  std::size_t position_ = 0;                           // bytes read when a parse error came
  std::string message_;                                // the library's description of it
  bool hasPlace_ = false;                              // whether message_ says where
};

}  // namespace

void LoadScene(ObjectTree& tree, std::string_view jsonText, std::string_view sourceName) {
  // The JSON library takes a NUL byte for the end of the text: one inside a string would be
  // reported without its place, and text after one would be passed over.
  if (const std::size_t nul = jsonText.find('\0'); nul != std::string_view::npos)
    throw SceneError(std::string(sourceName) + ": parse error at " + PlaceOf(jsonText, nul + 1) +
                     ": a NUL byte (U+0000) is not allowed in a scene file");
  Json document;
  StrictBuilder builder(document);
  if (!Json::sax_parse(jsonText.begin(), jsonText.end(), &builder))
    throw SceneError(std::string(sourceName) + ": " + builder.Failure(jsonText));
  SceneLoader loader(tree, sourceName);
  try {
    loader.Walk(document, false);
    loader.Walk(document, true);
  } catch (const Json::exception& e) {
    // The walk checks every value before it reads it; this is only a safety net.
    throw SceneError(std::string(sourceName) + ": " + e.what());
  }
}

void LoadSceneFile(ObjectTree& tree, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SceneError(path.string() + ": cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw SceneError(path.string() + ": cannot read the file");
  LoadScene(tree, text.str(), path.string());
}

}  // namespace vx::viewer
