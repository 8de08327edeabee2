// Fuzzes the scene loader: any text either loads or is rejected with a SceneError that names the
// source, and a rejected scene adds nothing to the tree. A scene that loads once is refused the
// second time (its object IDs are taken), again without adding anything.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "viewer/import/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vx::viewer::ObjectTree tree;
  bool loaded = false;
  try {
    vx::viewer::LoadScene(tree, text, "fuzz.json");
    loaded = true;
  } catch (const vx::viewer::SceneError& e) {
    if (!std::string_view(e.what()).starts_with("fuzz.json: ")) __builtin_trap();
    if (tree.Size() != 0) __builtin_trap();
  }
  if (!loaded) return 0;
  const std::size_t items = tree.Size();
  bool hasObject = false;
  for (vx::ItemId id = 1; id <= static_cast<vx::ItemId>(items); ++id)
    hasObject |= tree.Feature(id).has_value();
  try {
    vx::viewer::LoadScene(tree, text, "fuzz.json");
    if (hasObject) __builtin_trap();  // the same object IDs cannot be loaded twice
  } catch (const vx::viewer::SceneError&) {
    if (tree.Size() != items) __builtin_trap();
  }
  return 0;
}
