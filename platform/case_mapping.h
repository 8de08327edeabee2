// The panel's simple case mapping of one UTF-16 unit, for platform/text.cpp: the platform's
// VBScript LCase and UCase, from the table platform/case_table.inc (tools/case_table/ makes it),
// the same on every system the panel is built for.
#pragma once

namespace vx {

// The lower-case (`lower`) or upper-case form of the UTF-16 unit `unit`; `unit` itself when it
// has none. A surrogate maps to itself, and no unit maps into or out of ASCII.
char16_t MapCaseUnit(char16_t unit, bool lower);

}  // namespace vx
