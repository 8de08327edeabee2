// The script language's table of cases (tests/script_cases.h) run by vxsearch's session.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/cli/cli.h"
#include "tests/script_cases.h"
#include "tests/temp_folder.h"

namespace vx::cli {
namespace {

using vx::testing::ScriptCase;

TEST(ScriptLanguageTest, TheSessionRunsEveryCommandAsTheLanguageSays) {
  const vx::testing::TempFolder folder("vxsearch_script_language");
  const std::string scene = (folder / "scene.json").string();
  // The temporary stream closes at the end of this statement, so the scene is wholly written
  // before the first run opens it.
  std::ofstream(scene, std::ios::binary) << vx::testing::ScriptScene();
  for (const ScriptCase& c : vx::testing::ScriptCases()) {
    // A bit mask: a case without the session's bit is skipped, not failed.
    if (!(c.hosts & vx::testing::kSessionHost)) continue;
    std::istringstream in(c.script);
    // New for each case, so the output checked below holds nothing from an earlier script.
    std::ostringstream out, err;
    const int status = cli::Run(
        {"--layer", std::string(vx::testing::kScriptLayer), "--script", "-", scene}, in, out, err);
    vx::testing::ExpectScriptRun(c, status, out.str(), err.str(), "vxsearch");
  }
}

}  // namespace
}  // namespace vx::cli
