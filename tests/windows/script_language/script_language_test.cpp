// The script language's table of cases (tests/script_cases.h) run by the Windows hosts: vxhost
// through the panel's windows (under an X server), and the COM test client vxsearch_com.
//   win_script_language_tests VXHOST.EXE VXSEARCH_COM.EXE   (Windows paths)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/text.h"
#include "tests/script_cases.h"
#include "tests/windows/child_process.h"
#include "tests/windows/test_arguments.h"

namespace vx {
namespace {

using testing::TestArguments;

// Runs every case the host `bit` holds for with `program`, which names itself `name`.
void RunCases(std::uint8_t bit, const std::string& program, std::string_view name) {
  const testing::Scratch scratch;
  const std::wstring scene = scratch.Write(L"scene.json", testing::ScriptScene()).wstring();
  for (const testing::ScriptCase& c : testing::ScriptCases()) {
    if (!(c.hosts & bit)) continue;
    const std::wstring script = scratch.Write(L"script.vxs", c.script).wstring();
    const testing::ChildRun run = testing::RunChild(
        WideFromUtf8(program),
        {L"--layer", WideFromUtf8(testing::kScriptLayer), L"--script", script, scene},
        scratch.path());
    testing::ExpectScriptRun(c, static_cast<int>(run.status), run.out, run.err, name);
  }
}

class ScriptLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TestArguments().size() < 2) GTEST_SKIP() << "usage: VXHOST.EXE VXSEARCH_COM.EXE";
  }
};

TEST_F(ScriptLanguageTest, VxhostRunsEveryCommandAsTheLanguageSays) {
  RunCases(testing::kWindowsHost, TestArguments()[0], "vxhost");
}

TEST_F(ScriptLanguageTest, TheComClientRunsEveryCommandAsTheLanguageSays) {
  RunCases(testing::kComHost, TestArguments()[1], "vxsearch");
}

}  // namespace
}  // namespace vx
