#include "platform/script/script_control.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vx::script {
namespace {

int ErrorOf(auto&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

TEST(ScriptControl, CreatedByProgIdAndEvaluatesVbscript) {
  ObjectRegistry registry;
  RegisterScriptControl(registry);
  auto control = registry.CreateAs<ScriptControl>("MSScriptControl.ScriptControl");
  EXPECT_EQ(control->Language(), "");
  EXPECT_EQ(ErrorOf([&] { control->Eval("1"); }), 380);
  control->SetLanguage("vbscript");
  EXPECT_EQ(control->Language(), "VBScript");
  EXPECT_EQ(control->Eval("instr(\"paris\",\"ar\")>0  and 2100000 > 1000"), Variant(true));
  EXPECT_EQ(ErrorOf([&] { control->SetLanguage("JScript"); }), 380);
  EXPECT_EQ(control->Language(), "VBScript");
}

}  // namespace
}  // namespace vx::script
