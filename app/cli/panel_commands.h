// The script commands carried out on the panel's own models, as a user's clicks, keys and
// typing change them: the back end of the programs that hold the panel in their process
// (vxsearch, and the COM test client, whose host is reached through COM). What concerns the
// host (the layer's item, the map window, the tree and its state) is left to the program.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "app/script/back_end.h"
#include "control/vxsearch.h"
#include "platform/headless_ui.h"

namespace vx::cli {

// How many message boxes with an OK button only `ui` showed so far: a handler that reports a
// failure (an action that did not complete) shows one.
std::size_t FailureBoxes(const HeadlessUi& ui);

class PanelCommands : public commands::BackEnd {
 public:
  // Drives `panel`, whose questions and save dialogs `ui` answers; prints to `out`.
  PanelCommands(VXSearch& panel, HeadlessUi& ui, std::ostream& out)
      : panel_(panel), ui_(ui), out_(out) {}

  using commands::BackEnd::Do;
  void Do(const commands::Layer& command) override;
  void Do(const commands::Type& command) override;
  void Do(const commands::Set& command) override;
  void Do(const commands::Select& command) override;
  void Do(const commands::Click& command) override;
  void Do(const commands::DblClick& command) override;
  void Do(const commands::Key& command) override;
  void Do(const commands::Resize& command) override;
  void Do(const commands::Answer& command) override;
  void Do(const commands::Rows& command) override;
  void Do(const commands::Perform& command) override;
  void Do(const commands::Output& command) override;
  void Do(const commands::Print& command) override;
  bool TakeFailure() override;

 protected:
  // The item ID of the layer group `layer` names (as --layer takes it); a LineFailure when
  // there is none.
  virtual ItemId FindLayer(const std::string& layer) = 0;
  // Prints what the host holds (`print tree`, `edit`, `state`, ...); the table, the field list,
  // the query, the count and the controls' texts are the panel's.
  virtual void PrintFromHost(commands::Printed what) = 0;

  std::ostream& Out() { return out_; }

 private:
  forms::TextBox& TextBoxNamed(std::string_view name);

  VXSearch& panel_;
  HeadlessUi& ui_;
  std::ostream& out_;
  bool failed_ = false;  // the last line's action reported a failure in a message box
};

}  // namespace vx::cli
