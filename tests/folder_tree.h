#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace vx::testing {

// Everything below a folder that can be entered, links not followed: each path (relative to the
// folder) with its kind and contents: a file's bytes, a link's target, a folder's permissions.
using FolderTree = std::map<std::string, std::string>;

inline FolderTree TreeOf(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  FolderTree tree;
  for (auto it =
           fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied);
       it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().lexically_relative(folder).string();
    const fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      tree[name] = "link " + fs::read_symlink(it->path()).string();
    } else if (fs::is_directory(status)) {
      tree[name] = "folder " + std::to_string(static_cast<int>(status.permissions()));
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(it->path(), std::ios::binary);
      tree[name] = "file " + std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      tree[name] = "other";
    }
  }
  return tree;
}

// `tree` without the top-level entries whose names start with `prefix`.
inline FolderTree Without(FolderTree tree, std::string_view prefix) {
  std::erase_if(tree, [prefix](const auto& entry) {
    return entry.first.starts_with(prefix) && entry.first.find('/') == std::string::npos;
  });
  return tree;
}

}  // namespace vx::testing
