// The platform's script control ("MSScriptControl.ScriptControl") behind the panel's script
// control interface, driven through its IDispatch.
#pragma once

#include <string>
#include <string_view>

#include "platform/script/script_control.h"
#include "platform/win/dispatch_client.h"

namespace vx::win {

class DispatchScriptControl final : public script::ScriptControl {
 public:
  explicit DispatchScriptControl(ComPtr<IDispatch> control);

  // Sets the control's Language property; the control's own errors are raised.
  void SetLanguage(std::string_view language) override;
  const std::string& Language() const override { return language_; }
  // Evaluates one expression with the control's Eval; its errors are raised as it reports
  // them.
  Variant Eval(std::string_view text) override;
  // The panel's compiled queries were proven against our own engine, not this one.
  bool CompiledRowsAgree() const override { return false; }

 private:
  DispatchClient control_;
  DISPID languageId_;
  DISPID evalId_;
  std::string language_;
};

}  // namespace vx::win
