// Finding the folder of the module (program or DLL) that holds a piece of code, on Windows.
#include "platform/module_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/text.h"
#include "platform/win/win32.h"

namespace vx {
namespace {

int CodeOfThisProgram() {
  return 1;
}

// The folder of the file the loader loaded `module` from, as the loader reports it.
std::filesystem::path LoadedFolder(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

TEST(ModuleFolder, IsTheFolderOfTheModuleHoldingTheCode) {
  const std::filesystem::path program = LoadedFolder(nullptr);
  EXPECT_EQ(ModuleFolder(reinterpret_cast<const void*>(&CodeOfThisProgram)),
            Utf8FromWide(program.wstring()));
  // Code in a system DLL: that DLL's folder (system32), not the program's.
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  const void* inLibrary = reinterpret_cast<const void*>(GetProcAddress(kernel, "GetTickCount"));
  ASSERT_NE(inLibrary, nullptr);
  ASSERT_NE(LoadedFolder(kernel), program);
  EXPECT_EQ(ModuleFolder(inLibrary), Utf8FromWide(LoadedFolder(kernel).wstring()));
  // An address in no module counts as the program's.
  EXPECT_EQ(ModuleFolder(nullptr), Utf8FromWide(program.wstring()));
}

TEST(WideText, RoundTripsEveryPlane) {
  struct Case {
    const char* utf8;
    const wchar_t* utf16;
  };
  const Case cases[] = {
      {"", L""},
      {"plain", L"plain"},
      {"\xC3\xA9t\xC3\xA9", L"\u00E9t\u00E9"},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", L"\u05E9\u05DC\u05D5\u05DD"},
      {"\xF0\x9F\x98\x80", L"\xD83D\xDE00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf8FromWide(c.utf16), c.utf8) << c.utf8;
  }
  // Broken sequences become the replacement character, never dropped text.
  EXPECT_EQ(WideFromUtf8("a\xFF"
                         "b"),
            L"a\uFFFDb");
  EXPECT_EQ(Utf8FromWide(std::wstring(L"a\xD800"
                                      L"b")),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace vx
