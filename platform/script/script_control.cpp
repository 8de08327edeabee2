#include "platform/script/script_control.h"

#include <memory>
#include <new>

#include "platform/script/errors.h"
#include "platform/script/evaluator.h"
#include "platform/script/parser.h"
#include "platform/text.h"

namespace vx::script {

namespace {

// The source of the control's own errors (the component that raises them).
constexpr std::string_view kControlSource = "ScriptControl";

// The control's error for a language it does not offer, or none set.
[[noreturn]] void RaiseInvalidLanguage() {
  throw RuntimeError(err::kInvalidPropertyValue, std::string(kControlSource));
}

}  // namespace

void ScriptControl::SetLanguage(std::string_view language) {
  if (!EqualsIgnoringAsciiCase(language, "vbscript")) RaiseInvalidLanguage();
  language_ = "VBScript";
}

Variant ScriptControl::Eval(std::string_view text) {
  if (language_.empty()) RaiseInvalidLanguage();
  try {
    // Evaluated once: parsed without folding constants, which would evaluate them twice.
    return EvaluateTree(ParseTree(text, {}, /*fold=*/false), {}).ToVariant();
  } catch (const std::bad_alloc&) {
    RaiseRuntime(err::kOutOfMemory);
  }
}

void RegisterScriptControl(vx::ObjectRegistry& registry) {
  registry.Register(kScriptControlProgId, [] { return std::make_shared<ScriptControl>(); });
}

}  // namespace vx::script
