// The Perform menu's entries, once for every reader: the panel's menu controls and its action
// driver, the programs' command lines and scripts (which choose an entry by its name), vxhost
// (which chooses it by its caption in the menu it is shown) and the manual pages and shell
// completion made from them at build time. A new entry is one line here, its menu control in
// vxsearch.h and its action in actions/perform_action.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// When a user can choose an entry.
enum class PerformAvailability : std::uint8_t {
  kAlways,     // shown and enabled
  kAnnotated,  // shown; enabled once an annotated layer was assigned
  kHidden,     // neither shown nor enabled
};

struct PerformEntry {
  std::string_view name;             // how command lines and scripts choose it
  std::string_view control;          // its menu control on the panel's form
  std::string_view caption;          // what the menu shows
  std::int16_t code;                 // the action code it runs PerformAction with
  PerformAvailability availability;  // when a user can choose it
};

// In menu order.
inline constexpr PerformEntry kPerformEntries[] = {
    {"show", "ShowExclusive", "Show Exclusive", 0, PerformAvailability::kAlways},
    {"hide", "HideExclusive", "Hide Exclusive", 1, PerformAvailability::kAlways},
    {"copy", "CopyCollection", "Copy Selected", 2, PerformAvailability::kHidden},
    {"group", "MoveCollection", "Group Selected", 3, PerformAvailability::kAlways},
    {"export", "ExportResult", "Export ...", 4, PerformAvailability::kAlways},
    {"edit", "Edit", "Edit ...", 5, PerformAvailability::kAlways},
    {"annotations", "EditAnnotations", "Edit Annotations ...", 6, PerformAvailability::kAnnotated},
    {"delete", "Delete", "Delete", 7, PerformAvailability::kAlways},
};

// The entry named `name`; nullptr for none.
constexpr const PerformEntry* FindPerformEntry(std::string_view name) {
  for (const PerformEntry& e : kPerformEntries)
    if (e.name == name) return &e;
  return nullptr;
}

// Why the entry captioned `caption` cannot be chosen: the menu does not offer it now (it is
// hidden or grayed), as the programs report a request for it.
inline std::string UnavailablePerformEntry(std::string_view caption) {
  return "the Perform menu's \"" + std::string(caption) + "\" cannot be chosen now";
}

// The entry of menu control `control`; a compile-time error when there is none.
consteval const PerformEntry& PerformEntryOf(std::string_view control) {
  for (const PerformEntry& e : kPerformEntries)
    if (e.control == control) return e;
  throw "no Perform entry has this menu control";
}

// The entries' names in menu order.
inline constexpr auto kPerformNames = [] {
  std::array<std::string_view, std::size(kPerformEntries)> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = kPerformEntries[i].name;
  return names;
}();

// The entries' names joined by "|" in menu order, as usage texts list them.
inline constexpr auto kPerformNameListText = [] {
  constexpr std::size_t size = [] {
    std::size_t n = 0;
    for (const PerformEntry& e : kPerformEntries)
      n += e.name.size() + 1;
    return n - 1;
  }();
  std::array<char, size> text{};
  std::size_t at = 0;
  for (const PerformEntry& e : kPerformEntries) {
    if (at > 0) text[at++] = '|';
    for (const char c : e.name)
      text[at++] = c;
  }
  return text;
}();
inline constexpr std::string_view kPerformNameList(kPerformNameListText.data(),
                                                   kPerformNameListText.size());

}  // namespace vx
