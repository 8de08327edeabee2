#include "app/cli/perform_names.h"

#include <utility>
#include <vector>

namespace vx::cli {

namespace {

constexpr std::pair<std::string_view, PerformClick> kPerform[] = {
    {"show", &VXSearch::ShowExclusive_Click},          {"hide", &VXSearch::HideExclusive_Click},
    {"copy", &VXSearch::CopyCollection_Click},         {"group", &VXSearch::MoveCollection_Click},
    {"export", &VXSearch::ExportResult_Click},         {"edit", &VXSearch::Edit_Click},
    {"annotations", &VXSearch::EditAnnotations_Click}, {"delete", &VXSearch::Delete_Click},
};

constexpr std::pair<std::string_view, PerformClick> kSelect[] = {
    {"all", &VXSearch::SelectAll_Click},
    {"clear", &VXSearch::ClearAll_Click},
    {"invert", &VXSearch::Invert_Click},
};

template <std::size_t N>
const PerformClick* Find(const std::pair<std::string_view, PerformClick> (&table)[N],
                         std::string_view name) {
  for (const auto& [key, click] : table)
    if (key == name) return &click;
  return nullptr;
}

}  // namespace

const PerformClick* FindPerformClick(std::string_view name) {
  return Find(kPerform, name);
}

std::optional<std::string> RefusedPerformEntry(VXSearch& panel, std::string_view name) {
  const std::vector<forms::Control*> entries = panel.PerformEntries();
  for (std::size_t code = 0; code < std::size(kPerform); ++code) {
    if (kPerform[code].first != name) continue;
    const forms::Control* entry = entries.at(code);
    if (entry->Visible() && entry->Enabled()) return std::nullopt;
    return "the Perform menu's \"" + entry->Caption() + "\" cannot be chosen now";
  }
  return "no Perform entry named \"" + std::string(name) + "\"";
}

const PerformClick* FindSelectClick(std::string_view name) {
  return Find(kSelect, name);
}

}  // namespace vx::cli
