/*
 * Maps control names to the panel's event handlers through three constant tables, one each for
 * clicks, double clicks and key presses. A lookup scans its table with a shared name match and
 * returns a plain function pointer, which the caller then invokes with the panel. Perform entries
 * take another path: they are resolved through kPerformEntries and judged by the current state of
 * their menu control. Handler errors are turned into message boxes by a wrapper that the caller
 * applies, since the lookups themselves run nothing.
 */
#include "control/event_handlers.h"

#include <exception>
#include <string>
#include <utility>

#include "control/perform_entries.h"
#include "platform/error.h"

namespace vx {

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

// The compiler checks the member pointers but not the name strings: a misspelled name compiles and
// is simply never found. Controls of an array carry their index here, because the match adds a
// missing index but never drops a wrong one.
constexpr std::pair<std::string_view, PanelEventHandler> kClicks[] = {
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
    {"GreaterEqual", &Call<&VXSearch::GreaterEqual_Click>},
    {"Invert(2)", &Call<&VXSearch::Invert_Click>},
    {"ListView1", &Call<&VXSearch::ListView1_Click>},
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

constexpr std::pair<std::string_view, PanelEventHandler> kDblClicks[] = {
    {"SearchAttribute", &Call<&VXSearch::SearchAttribute_DblClick>},
};

constexpr std::pair<std::string_view, PanelKeyHandler> kKeyPresses[] = {
    {"NumericValue", &CallKey<&VXSearch::NumericValue_KeyPress>},
    {"Query", &CallKey<&VXSearch::Query_KeyPress>},
    {"SearchText", &CallKey<&VXSearch::SearchText_KeyPress>},
};

// Whether `name` names the control declared as `declared`: a control of an array answers to
// its name without the index as well ("SelectAll" for "SelectAll(0)"), as scripts write it.
bool Names(std::string_view declared, std::string_view name) {
  // The character after the prefix must be the opening parenthesis, so "Greater" does not match
  // "GreaterEqual" (next character 'E'), while "Invert" matches "Invert(2)". "Invert(1)" and an
  // empty name match nothing.
  return declared == name || (declared.size() > name.size() && declared.starts_with(name) &&
                              declared[name.size()] == '(');
}

template <typename Handler, std::size_t N>
Handler Find(const std::pair<std::string_view, Handler> (&table)[N], std::string_view name) {
  // The first match wins, so if two elements of one array were listed, the bare name would reach
  // the earlier one.
  for (const auto& [n, h] : table)
    if (Names(n, name)) return h;
  return nullptr;
}

}  // namespace

PanelEventHandler ClickHandlerNamed(std::string_view name) {
  return Find(kClicks, name);
}
PanelEventHandler DblClickHandlerNamed(std::string_view name) {
  return Find(kDblClicks, name);
}
PanelKeyHandler KeyPressHandlerNamed(std::string_view name) {
  return Find(kKeyPresses, name);
}

std::optional<std::string> RefusedPerformEntry(VXSearch& panel, std::string_view name) {
  const PerformEntry* entry = FindPerformEntry(name);
  if (!entry) return "no Perform entry named \"" + std::string(name) + "\"";
  // The result is used unchecked, so each entry's control name must be one registered on the
  // panel's form.
  const forms::Control* control = panel.FindControl(entry->control);
  // Reads the live control, not the entry's availability, so "annotations" is accepted as soon as
  // its control is enabled.
  if (control->Visible() && control->Enabled()) return std::nullopt;
  return UnavailablePerformEntry(control->Caption());
}

void RunEventHandler(UiServices& ui, const std::function<void()>& handler) {
  try {
    // An empty `handler` throws std::bad_function_call here, which ends up in the "Unexpected
    // error" box.
    handler();
  } catch (const RuntimeError& e) {
    ui.MessageBox("Run-time error '" + std::to_string(e.number()) + "':\n\n" + e.description(),
                  kMsgOkOnly, {});
  } catch (const std::exception& e) {
    ui.MessageBox(std::string("Unexpected error: ") + e.what(), kMsgOkOnly, {});
  }
}

}  // namespace vx
