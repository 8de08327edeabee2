// Where the program or shared library holding a piece of code was loaded from, found at run
// time from the process's list of loaded files.
#pragma once

#include <string>

namespace vx {

// The folder (absolute, without a trailing separator) of the loaded file that holds `code`: the
// shared library it lies in, or the program itself (read from /proc/self/exe). When neither can
// be found, the current folder.
std::string ModuleFolder(const void* code);

}  // namespace vx
