// The script control: the object the panel creates by ProgID to evaluate query expressions.
#pragma once

#include <string>
#include <string_view>

#include "platform/objects.h"
#include "platform/variant.h"

namespace vx::script {

// The ProgID the control is registered under.
inline constexpr std::string_view kScriptControlProgId = "MSScriptControl.ScriptControl";

// Evaluates VBScript expressions. The language must be set to "VBScript" (any case) first;
// setting any other language raises 380 (Invalid property value) and leaves the language as it
// was, and Eval with no language set raises 380 too.
// The Windows build also offers the platform's own script control behind this interface.
class ScriptControl : public vx::Object {
 public:
  // Sets the script language; only VBScript is offered.
  virtual void SetLanguage(std::string_view language);
  // The language set ("" before any).
  virtual const std::string& Language() const { return language_; }
  // Evaluates one expression; raises the engine's compilation and run-time errors.
  virtual Variant Eval(std::string_view text);
  // Whether the panel's compiled form of a query gives this engine's answers: it was proven
  // against this engine, so any other evaluates every row itself.
  virtual bool CompiledRowsAgree() const { return true; }

 private:
  std::string language_;
};

// Registers ScriptControl under kScriptControlProgId.
void RegisterScriptControl(vx::ObjectRegistry& registry);

}  // namespace vx::script
