// Finding the folder of the loaded file that holds a piece of code.
#include "platform/module_folder.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace vx {
namespace {

int CodeOfThisProgram() {
  return 1;
}

TEST(ModuleFolder, IsTheFolderOfTheFileHoldingTheCode) {
  namespace fs = std::filesystem;
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(ModuleFolder(reinterpret_cast<const void*>(&CodeOfThisProgram)), program.string());
  // Code in a shared library: that library's folder, not the program's.
  const void* inLibrary = dlsym(RTLD_DEFAULT, "strlen");
  ASSERT_NE(inLibrary, nullptr);
  Dl_info info{};
  ASSERT_NE(dladdr(inLibrary, &info), 0);
  const fs::path library = fs::absolute(info.dli_fname).lexically_normal().parent_path();
  ASSERT_NE(library, program);
  EXPECT_EQ(ModuleFolder(inLibrary), library.string());
  // An address in no loaded file counts as the program's.
  EXPECT_EQ(ModuleFolder(nullptr), program.string());
}

}  // namespace
}  // namespace vx
