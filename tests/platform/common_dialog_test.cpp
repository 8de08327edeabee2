// The save dialog's default extension, added as a desktop save dialog adds it.
#include "platform/forms/common_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace vx::forms {
namespace {

TEST(CommonDialog, TheDefaultExtensionGoesOnANameWithoutOne) {
  const std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("vx_dialog_" + std::to_string(std::random_device{}()));
  ASSERT_TRUE(std::filesystem::create_directory(made));
  const std::string folder = made.string();
  const CommonDialog dialog("d", "shp", "Export Result", "*.shp");
  const struct {
    std::string path, returned;
  } cases[] = {
      {"/data/out", "/data/out.shp"},
      {"out", "out.shp"},
      {"/data.2024/out", "/data.2024/out.shp"},  // a dot in a folder's name is no extension
      {"/data/out.shp", "/data/out.shp"},
      {"/data/out.SHP", "/data/out.SHP"},
      {"/data/table.dbf", "/data/table.dbf"},
      {"/data/v1.2", "/data/v1.2"},
      {"/data/.hidden", "/data/.hidden"},
      {"/data/", "/data/"},
      {folder, folder},  // an existing folder
      {"", ""},          // a cancelled dialog
  };
  for (const auto& c : cases)
    EXPECT_EQ(dialog.WithDefaultExt(c.path), c.returned) << c.path;
  EXPECT_EQ(CommonDialog("d", "", "t", "").WithDefaultExt("/data/out"), "/data/out");
  std::filesystem::remove(made);
}

}  // namespace
}  // namespace vx::forms
