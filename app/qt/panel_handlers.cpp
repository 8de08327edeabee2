#include "app/qt/panel_handlers.h"

#include <utility>

namespace vx::qt {

namespace {

constexpr std::pair<std::string_view, ClickHandler> kClicks[] = {
    {"ANDButton", &VXSearch::ANDButton_Click},
    {"AnyPart", &VXSearch::AnyPart_Click},
    {"ClearQuery", &VXSearch::ClearQuery_Click},
    {"ClosePar", &VXSearch::ClosePar_Click},
    {"Command1", &VXSearch::Command1_Click},
    {"Different", &VXSearch::Different_Click},
    {"Equal", &VXSearch::Equal_Click},
    {"FieldAdd", &VXSearch::FieldAdd_Click},
    {"GetPoint1", &VXSearch::GetPoint1_Click},
    {"Greater", &VXSearch::Greater_Click},
    {"GreaterEqual", &VXSearch::GreaterEqual_Click},
    {"NewSearch", &VXSearch::NewSearch_Click},
    {"NotButton", &VXSearch::NotButton_Click},
    {"NumericAdd", &VXSearch::NumericAdd_Click},
    {"ORButton", &VXSearch::ORButton_Click},
    {"OpenPar", &VXSearch::OpenPar_Click},
    {"PerformButton", &VXSearch::PerformButton_Click},
    {"PivotAdd", &VXSearch::PivotAdd_Click},
    {"SearchAttribute", &VXSearch::SearchAttribute_Click},
    {"Smaller", &VXSearch::Smaller_Click},
    {"SmallerEqual", &VXSearch::SmallerEqual_Click},
    {"StartField", &VXSearch::StartField_Click},
    {"TextAdd", &VXSearch::TextAdd_Click},
    {"WholeField", &VXSearch::WholeField_Click},
};

constexpr std::pair<std::string_view, ClickHandler> kDblClicks[] = {
    {"SearchAttribute", &VXSearch::SearchAttribute_DblClick},
};

constexpr std::pair<std::string_view, KeyPressHandler> kKeyPresses[] = {
    {"Query", &VXSearch::Query_KeyPress},
    {"NumericValue", &VXSearch::NumericValue_KeyPress},
    {"SearchText", &VXSearch::SearchText_KeyPress},
};

template <typename Handler, std::size_t N>
Handler Find(const std::pair<std::string_view, Handler> (&table)[N], std::string_view name) {
  for (const auto& [n, h] : table)
    if (n == name) return h;
  return nullptr;
}

}  // namespace

ClickHandler ClickHandlerOf(std::string_view control) {
  return Find(kClicks, control);
}
ClickHandler DblClickHandlerOf(std::string_view control) {
  return Find(kDblClicks, control);
}
KeyPressHandler KeyPressHandlerOf(std::string_view control) {
  return Find(kKeyPresses, control);
}

}  // namespace vx::qt
