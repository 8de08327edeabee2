// The Windows form of platform/module_folder.cpp: the loader knows which module (the program or
// a DLL such as the control's .ocx) holds an address, and the file each module was loaded from.
#include "platform/module_folder.h"

#include "platform/win/win32.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win/text.h"

namespace vx {

std::string ModuleFolder(const void* code) {
  namespace fs = std::filesystem;
  HMODULE module = nullptr;
  // An address in no module stands for the program, as on Linux.
  if (!code || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   static_cast<LPCWSTR>(code), &module))
    module = nullptr;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      path.clear();
      break;
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const fs::path file(path);
  if (path.empty() || !file.has_parent_path()) {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    return ec ? std::string(".") : Utf8FromWide(here.wstring());
  }
  return Utf8FromWide(file.lexically_normal().parent_path().wstring());
}

}  // namespace vx
