// The one reader of the three programs' command lines: what each program takes, and the
// message each kind of bad usage gets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/options/command_line.h"
#include "tests/temp_folder.h"

namespace vx::options {
namespace {

using Outcome = Reading::Outcome;

TEST(OptionsTest, EachProgramReadsWhatItOffersAndNamesWhatIsWrong) {
  const vx::testing::TempFolder folder{"vx_options"};
  const std::string dir = folder.path().string();
  const struct {
    Program program;
    std::vector<std::string> args;
    Outcome outcome;
    std::string error;
  } cases[] = {
      {Program::kSearch,
       {"--layer", "2", "--fail", "KX.Advise", "--fail", "KX.Advise:2", "s"},
       Outcome::kRun,
       ""},
      {Program::kSearch, {"--eval"}, Outcome::kRun, ""},
      {Program::kSearch,
       {"--eval", "s"},
       Outcome::kBadUsage,
       "--eval takes no SOURCE and no other option"},
      {Program::kSearch,
       {"--fields", "--eval"},
       Outcome::kBadUsage,
       "--eval takes no SOURCE and no other option"},
      {Program::kSearch, {}, Outcome::kBadUsage, "no SOURCE given"},
      {Program::kSearch,
       {"--extent", "0,0,1,1", "s"},
       Outcome::kBadUsage,
       "unknown option --extent"},
      {Program::kSearch,
       {"--script", dir, "s"},
       Outcome::kBadUsage,
       "--script " + dir + ": is a directory, not a script"},
      {Program::kSearch, {"--script", "-", "s"}, Outcome::kRun, ""},
      {Program::kViewer, {}, Outcome::kRun, ""},
      {Program::kViewer, {"--script", "x", "s"}, Outcome::kBadUsage, "unknown option --script"},
      {Program::kViewer,
       {"a", "b"},
       Outcome::kBadUsage,
       "unexpected argument b (more than one SOURCE)"},
      {Program::kViewer,
       {"--select", "some"},
       Outcome::kBadUsage,
       "--select takes all, clear or invert"},
      {Program::kHost,
       {"--annotate", "name", "s"},
       Outcome::kBadUsage,
       "unknown option --annotate"},
      {Program::kHost, {"--answer", "maybe", "s"}, Outcome::kBadUsage, "--answer takes yes or no"},
      {Program::kHost,
       {"--perform", "nope", "s"},
       Outcome::kBadUsage,
       "--perform takes one of show|hide|copy|group|export|edit|annotations|delete"},
      {Program::kHost, {"s", "--query"}, Outcome::kBadUsage, "--query needs a value"},
      {Program::kHost, {"--layer", "x"}, Outcome::kBadUsage, "no SCENE given"},
      {Program::kHost, {"-x", "s"}, Outcome::kBadUsage, "unknown option -x"},
      // The first of an error and a question ends the reading.
      {Program::kHost, {"-h", "--bogus"}, Outcome::kHelp, ""},
      {Program::kHost, {"--bogus", "-h"}, Outcome::kBadUsage, "unknown option --bogus"},
      {Program::kViewer, {"--query", "--version"}, Outcome::kRun, ""},
      {Program::kViewer, {"--query", "q", "--version", "--bogus"}, Outcome::kVersion, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Reading r = ReadCommandLine(c.program, c.args);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.error, c.error);
  }
  // Values as last given, every one of a repeated option, the operand.
  const Reading r = ReadCommandLine(
      Program::kSearch, {"--layer", "1", "--fail", "a", "--layer", "2", "--fail", "b", "s"});
  EXPECT_EQ(r.line.Value(OptionId::kLayer), "2");
  EXPECT_EQ(r.line.Values(OptionId::kFail), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(r.line.Has(OptionId::kQuery));
  EXPECT_EQ(r.line.Operand(), "s");
}

// Bad usage is the program's name and the reason, then the usage, on stderr with status 2;
// the usage and the version go to stdout with status 0.
TEST(OptionsTest, AnswersGoWhereEachBelongs) {
  std::ostringstream out, err;
  EXPECT_EQ(Answer(Program::kHost, ReadCommandLine(Program::kHost, {"--bogus"}), out, err),
            kExitBadUsage);
  EXPECT_EQ(err.str(), "vxhost: unknown option --bogus\n" + UsageText(Program::kHost));
  EXPECT_EQ(out.str(), "");
  err.str({});
  EXPECT_EQ(Answer(Program::kHost, ReadCommandLine(Program::kHost, {"--version"}), out, err),
            kExitAnswered);
  EXPECT_EQ(out.str(), "vxhost " + std::string(ProjectVersion()) + "\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Answer(Program::kHost, ReadCommandLine(Program::kHost, {"s"}), out, err), std::nullopt);
}

// The synopsis fills its lines up to a width and lists each program's own options only.
TEST(OptionsTest, TheUsageListsTheProgramsOwnOptions) {
  EXPECT_TRUE(UsageText(Program::kHost)
                  .starts_with("usage: vxhost [--layer NAME|ID] [--query TEXT] "
                               "[--select all|clear|invert]\n"
                               "              "
                               "[--perform show|hide|copy|group|export|edit|annotations|delete]\n"))
      << UsageText(Program::kHost);
  EXPECT_NE(UsageText(Program::kSearch).find("\n       vxsearch --eval            (evaluates"),
            std::string::npos);
  for (const Program p : {Program::kSearch, Program::kViewer, Program::kHost}) {
    const std::string usage = UsageText(p);
    SCOPED_TRACE(usage);
    for (const Option& o : kOptions) {
      if (o.alone) continue;
      const std::string value = o.kind == ValueKind::kNone ? "" : " " + ValueForm(o);
      const std::string item = "[" + std::string(o.name) + value + "]";
      EXPECT_EQ(usage.find(item) != std::string::npos, Offers(p, o)) << o.name;
    }
    EXPECT_NE(usage.find(std::string(InfoOf(p).name) + " --help | --version\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace vx::options
