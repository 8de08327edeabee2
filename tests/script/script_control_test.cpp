#include "platform/script/script_control.h"

#include <gtest/gtest.h>

#include "tests/raised_error.h"

namespace vx::script {
namespace {

using vx::testing::ErrorParts;
using vx::testing::RaisedError;

TEST(ScriptControl, CreatedByProgIdAndEvaluatesVbscript) {
  ObjectRegistry registry;
  RegisterScriptControl(registry);
  auto control = registry.CreateAs<ScriptControl>("MSScriptControl.ScriptControl");
  EXPECT_EQ(control->Language(), "");
  const ErrorParts noLanguage{380, "Invalid property value", "ScriptControl"};
  EXPECT_EQ(RaisedError([&] { control->Eval("1"); }), noLanguage);
  control->SetLanguage("vbscript");
  EXPECT_EQ(control->Language(), "VBScript");
  EXPECT_EQ(control->Eval("instr(\"paris\",\"ar\")>0  and 2100000 > 1000"), Variant(true));
  EXPECT_EQ(RaisedError([&] { control->SetLanguage("JScript"); }), noLanguage);
  EXPECT_EQ(control->Language(), "VBScript");
}

}  // namespace
}  // namespace vx::script
