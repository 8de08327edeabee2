#include "platform/module_folder.h"

#include <link.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace vx {

namespace {

// What the walk over the loaded files looks for and finds.
struct Search {
  std::uintptr_t address = 0;  // the code address
  bool found = false;          // whether a loaded segment holds it
  std::string file;            // that file's name as the loader knows it ("" for the program)
};

int FindSegment(dl_phdr_info* info, std::size_t, void* data) {
  auto& search = *static_cast<Search*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search.address < start || search.address - start >= segment.p_memsz) continue;
    search.found = true;
    search.file = info->dlpi_name ? info->dlpi_name : "";
    return 1;
  }
  return 0;
}

}  // namespace

std::string ModuleFolder(const void* code) {
  namespace fs = std::filesystem;
  Search search;
  search.address = reinterpret_cast<std::uintptr_t>(code);
  dl_iterate_phdr(FindSegment, &search);
  std::error_code ec;
  fs::path file;
  if (search.found && !search.file.empty()) {
    // A shared library: the loader keeps the name it was opened by.
    file = fs::absolute(search.file, ec);
  } else {
    // The program itself has no name in the list; the kernel knows its path.
    file = fs::read_symlink("/proc/self/exe", ec);
  }
  if (ec || file.empty() || !file.has_parent_path()) {
    fs::path here = fs::current_path(ec);
    return ec ? std::string(".") : here.string();
  }
  return file.lexically_normal().parent_path().string();
}

}  // namespace vx
