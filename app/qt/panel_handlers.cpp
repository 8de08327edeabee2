#include "app/qt/panel_handlers.h"

#include <utility>

namespace vx::qt {

namespace {

// The handlers as plain functions, so that the tables hold no member pointers.
template <void (VXSearch::*Handler)()>
void Call(VXSearch& panel) {
  (panel.*Handler)();
}
template <void (VXSearch::*Handler)(int)>
void CallKey(VXSearch& panel, int keyAscii) {
  (panel.*Handler)(keyAscii);
}

constexpr std::pair<std::string_view, ClickHandler> kClicks[] = {
    {"ANDButton", &Call<&VXSearch::ANDButton_Click>},
    {"AnyPart", &Call<&VXSearch::AnyPart_Click>},
    {"ClearAll(1)", &Call<&VXSearch::ClearAll_Click>},
    {"ClearQuery", &Call<&VXSearch::ClearQuery_Click>},
    {"ClosePar", &Call<&VXSearch::ClosePar_Click>},
    {"Command1", &Call<&VXSearch::Command1_Click>},
    {"Different", &Call<&VXSearch::Different_Click>},
    {"Equal", &Call<&VXSearch::Equal_Click>},
    {"FieldAdd", &Call<&VXSearch::FieldAdd_Click>},
    {"GetPoint1", &Call<&VXSearch::GetPoint1_Click>},
    {"Greater", &Call<&VXSearch::Greater_Click>},
    {"Invert(2)", &Call<&VXSearch::Invert_Click>},
    {"ListView1", &Call<&VXSearch::ListView1_Click>},
    {"GreaterEqual", &Call<&VXSearch::GreaterEqual_Click>},
    {"NewSearch", &Call<&VXSearch::NewSearch_Click>},
    {"NotButton", &Call<&VXSearch::NotButton_Click>},
    {"NumericAdd", &Call<&VXSearch::NumericAdd_Click>},
    {"ORButton", &Call<&VXSearch::ORButton_Click>},
    {"OpenPar", &Call<&VXSearch::OpenPar_Click>},
    {"PerformButton", &Call<&VXSearch::PerformButton_Click>},
    {"PivotAdd", &Call<&VXSearch::PivotAdd_Click>},
    {"SearchAttribute", &Call<&VXSearch::SearchAttribute_Click>},
    {"SelectAll(0)", &Call<&VXSearch::SelectAll_Click>},
    {"Smaller", &Call<&VXSearch::Smaller_Click>},
    {"SmallerEqual", &Call<&VXSearch::SmallerEqual_Click>},
    {"StartField", &Call<&VXSearch::StartField_Click>},
    {"TextAdd", &Call<&VXSearch::TextAdd_Click>},
    {"WholeField", &Call<&VXSearch::WholeField_Click>},
};

constexpr std::pair<std::string_view, ClickHandler> kDblClicks[] = {
    {"SearchAttribute", &Call<&VXSearch::SearchAttribute_DblClick>},
};

constexpr std::pair<std::string_view, KeyPressHandler> kKeyPresses[] = {
    {"Query", &CallKey<&VXSearch::Query_KeyPress>},
    {"NumericValue", &CallKey<&VXSearch::NumericValue_KeyPress>},
    {"SearchText", &CallKey<&VXSearch::SearchText_KeyPress>},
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
