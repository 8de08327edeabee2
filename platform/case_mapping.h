// The system's simple case mapping of one UTF-16 unit, for platform/text.cpp.
#pragma once

namespace vx {

// The lower-case (`lower`) or upper-case form of the UTF-16 unit `unit`, which is neither
// ASCII nor a surrogate; `unit` itself when it has none or when that would take more than one
// unit.
char16_t MapCaseUnit(char16_t unit, bool lower);

}  // namespace vx
