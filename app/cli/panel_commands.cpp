#include "app/cli/panel_commands.h"

#include "app/cli/output.h"
#include "app/cli/row_clicks.h"
#include "control/event_handlers.h"
#include "platform/error.h"

namespace vx::cli {

using commands::MalformedLine;

std::size_t FailureBoxes(const HeadlessUi& ui) {
  std::size_t n = 0;
  for (const HeadlessUi::Message& m : ui.messages)
    if ((m.buttons & 0xF) == kMsgOkOnly) ++n;
  return n;
}

forms::TextBox& PanelCommands::TextBoxNamed(std::string_view name) {
  auto* box = dynamic_cast<forms::TextBox*>(panel_.FindControl(name));
  if (!box) throw MalformedLine(commands::NoTextBoxNamed(name));
  return *box;
}

void PanelCommands::Do(const commands::Layer& command) {
  panel_.SetLayerID(std::to_string(FindLayer(command.layer)));
}

void PanelCommands::Do(const commands::Type& command) {
  TextBoxNamed(command.box).Type(command.text);
}

void PanelCommands::Do(const commands::Set& command) {
  TextBoxNamed(command.box).SetText(command.text);
}

void PanelCommands::Do(const commands::Select& command) {
  panel_.SearchAttribute.SetListIndex(command.index);
  panel_.SearchAttribute_Click();
}

void PanelCommands::Do(const commands::Click& command) {
  const PanelEventHandler click = ClickHandlerNamed(command.name);
  if (!click) throw MalformedLine(commands::NothingToClickNamed(command.name));
  click(panel_);
}

void PanelCommands::Do(const commands::DblClick&) {
  panel_.SearchAttribute_DblClick();
}

void PanelCommands::Do(const commands::Key& command) {
  forms::TextBox& box = TextBoxNamed(command.box);
  // The box's handler runs, then the key reaches the box.
  if (const PanelKeyHandler press = KeyPressHandlerNamed(command.box)) press(panel_, command.code);
  box.ReceiveKey(command.code);
}

void PanelCommands::Do(const commands::Resize& command) {
  panel_.Resize(static_cast<float>(command.width), static_cast<float>(command.height));
}

void PanelCommands::Do(const commands::Answer& command) {
  ui_.answers.push_back(command.yes ? kAnswerYes : kAnswerNo);
}

void PanelCommands::Do(const commands::Rows& command) {
  ClickRowsOnly(panel_, command.rows);
}

void PanelCommands::Do(const commands::Perform& command) {
  // As from the menu: only an entry the user could choose.
  if (const auto refused = RefusedPerformEntry(panel_, command.entry->name))
    throw MalformedLine(*refused);
  // An action reports its failures in a message box, as with --perform.
  const std::size_t before = FailureBoxes(ui_);
  panel_.PerformMenuEntry_Click(command.entry->code);
  failed_ = FailureBoxes(ui_) > before;
}

void PanelCommands::Do(const commands::Output& command) {
  ui_.savePaths.push_back(command.path.value_or(std::string()));
}

void PanelCommands::Do(const commands::Print& command) {
  using commands::Printed;
  switch (command.what) {
    case Printed::kTable:
      return WriteTable(out_, panel_.ListView1);
    case Printed::kFields:
      return WriteFields(out_, panel_.SearchAttribute);
    case Printed::kQuery:
      WriteEscaped(out_, panel_.Query.Text());
      break;
    case Printed::kCount:
      out_ << panel_.FoundObjects.Caption();
      break;
    case Printed::kControl: {
      // Any text box's text or label's caption.
      const forms::Control* control = panel_.FindControl(command.name);
      if (const auto* box = dynamic_cast<const forms::TextBox*>(control))
        WriteEscaped(out_, box->Text());
      else if (control && control->Kind() == forms::ControlKind::Label)
        WriteEscaped(out_, control->Caption());
      else
        throw MalformedLine(commands::NothingToPrintNamed(command.name));
      break;
    }
    default:
      return PrintFromHost(command.what);
  }
  out_ << '\n';
}

bool PanelCommands::TakeFailure() {
  return std::exchange(failed_, false);
}

}  // namespace vx::cli
