#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace vx::testing {

// A folder of its own under the system's temporary folder, created empty and removed with
// everything in it when the value goes. Its name ends in a random suffix, so tests of two
// suites run at the same time on one machine never share a folder.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "vx_test") {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = base / (std::string(prefix) + "_" + std::to_string(random()));
      if (std::filesystem::create_directory(path_)) return;
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder.
  const std::filesystem::path& path() const { return path_; }
  // A name inside the folder.
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace vx::testing
