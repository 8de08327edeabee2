#include "platform/win/dispatch_script_control.h"

namespace vx::win {

DispatchScriptControl::DispatchScriptControl(ComPtr<IDispatch> control)
    : control_(std::move(control), "ScriptControl"),
      languageId_(control_.IdOf(L"Language")),
      evalId_(control_.IdOf(L"Eval")) {}

void DispatchScriptControl::SetLanguage(std::string_view language) {
  control_.Put(languageId_, Variant(language));
  language_ = language;
}

Variant DispatchScriptControl::Eval(std::string_view text) {
  const Variant argument(text);
  return control_.Call(evalId_, std::span<const Variant>(&argument, 1));
}

}  // namespace vx::win
