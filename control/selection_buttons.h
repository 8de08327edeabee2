// The selection buttons by the names the programs' command lines give them (`--select`).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vx {

struct SelectionButton {
  std::string_view name;    // how a command line chooses it
  std::string_view button;  // its command button, by the name scripts click it with
};

inline constexpr SelectionButton kSelectionButtons[] = {
    {"all", "SelectAll"},
    {"clear", "ClearAll"},
    {"invert", "Invert"},
};

// The button named `name`; nullptr for none.
constexpr const SelectionButton* FindSelectionButton(std::string_view name) {
  for (const SelectionButton& b : kSelectionButtons)
    if (b.name == name) return &b;
  return nullptr;
}

// The buttons' names, in the form's order.
inline constexpr auto kSelectionButtonNames = [] {
  std::array<std::string_view, std::size(kSelectionButtons)> names{};
  for (std::size_t i = 0; i < names.size(); ++i)
    names[i] = kSelectionButtons[i].name;
  return names;
}();

}  // namespace vx
