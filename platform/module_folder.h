// Where the program or shared library holding a piece of code was loaded from, found at run
// time from the process's list of loaded files.
#pragma once

#include <string>

namespace vx {

// The folder (absolute, without a trailing separator) of the loaded file that holds `code`: the
// shared library it lies in, or else the program (read from /proc/self/exe), which also stands
// for an address that lies in no loaded file. When even that cannot be read, the current
// folder.
std::string ModuleFolder(const void* code);

}  // namespace vx
