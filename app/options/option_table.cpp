/*
 * Holds the constant data behind the programs' command lines: rows of options, marked with the
 * bits of the programs that offer them, and rows of programs. kOptions hands out the first as a
 * view and InfoOf looks up the second. The usage lists options in row order, so moving a row
 * changes the text users see.
 */
#include "app/options/option_table.h"

#include <iterator>

#include "control/perform_entries.h"
#include "control/selection_buttons.h"

namespace vx::options {

namespace {

// The enum values are single bits, so a row can join them: kSearch | kHost is 5, and Offers finds
// the viewer's bit 2 missing from it.
constexpr std::uint8_t kSearch = static_cast<std::uint8_t>(Program::kSearch);
constexpr std::uint8_t kViewer = static_cast<std::uint8_t>(Program::kViewer);
constexpr std::uint8_t kHost = static_cast<std::uint8_t>(Program::kHost);
constexpr std::uint8_t kAll = kSearch | kViewer | kHost;

// An option row keeps only a view of its choices, so they need an array that lives as long as the
// table.
constexpr std::string_view kAnswers[] = {"yes", "no"};

// Short rows fill the members in declaration order; rows that skip some name them instead. Both
// --screenshot rows can stand here because their program bits do not overlap.
constexpr Option kTable[] = {
    {OptionId::kLayer, "--layer", "NAME|ID", ValueKind::kText, kAll},
    {OptionId::kAnnotate, "--annotate", "FIELD", ValueKind::kText, kSearch | kViewer},
    {OptionId::kFields, "--fields", "", ValueKind::kNone, kSearch},
    {OptionId::kQuery, "--query", "TEXT", ValueKind::kText, kAll},
    {OptionId::kSelect, "--select", "", ValueKind::kChoice, kAll, kSelectionButtonNames},
    {OptionId::kPerform, "--perform", "", ValueKind::kChoice, kAll, kPerformNames},
    {OptionId::kAnswer, "--answer", "", ValueKind::kChoice, kAll, kAnswers},
    {OptionId::kOutput, "--output", "PATH", ValueKind::kFile, kAll},
    {OptionId::kSelected, "--selected", "", ValueKind::kNone, kSearch},
    {OptionId::kPrintTree, "--print-tree", "", ValueKind::kNone, kSearch},
    {OptionId::kScript, "--script", "FILE|-", ValueKind::kScript, kSearch | kHost},
    {.id = OptionId::kFail,
     .name = "--fail",
     .value = "OPERATION[:N]",
     .kind = ValueKind::kHostOperation,
     .programs = kSearch,
     .repeatable = true},
    {OptionId::kLogCalls, "--log-calls", "FILE", ValueKind::kFile, kSearch},
    {OptionId::kPrintState, "--print-state", "", ValueKind::kNone, kSearch},
    {OptionId::kExtent, "--extent", "MINX,MINY,MAXX,MAXY", ValueKind::kText, kViewer},
    {OptionId::kSort, "--sort", "COLUMN[:desc]", ValueKind::kText, kViewer},
    {OptionId::kIdentify, "--identify", "X,Y", ValueKind::kText, kViewer},
    {OptionId::kScreenshot, "--screenshot", "DIR", ValueKind::kFolder, kViewer},
    {OptionId::kScreenshot, "--screenshot", "FILE", ValueKind::kFile, kHost},
    {OptionId::kInterfaceLog, "--interface-log", "FILE", ValueKind::kFile, kHost},
    {.id = OptionId::kEval,
     .name = "--eval",
     .value = "",
     .kind = ValueKind::kNone,
     .programs = kSearch,
     .alone = true,
     .note = "(evaluates expressions from stdin, one per line)"},
    {.id = OptionId::kHelp,
     .name = "--help",
     .value = "",
     .kind = ValueKind::kNone,
     .programs = kAll,
     .alias = "-h",
     .alone = true},
    {.id = OptionId::kVersion,
     .name = "--version",
     .value = "",
     .kind = ValueKind::kNone,
     .programs = kAll,
     .alone = true},
};

// No program offers two options of one name.
static_assert([] {
  // Two rows clash only if one program offers both: the --screenshot rows have bits 2 and 4, share
  // none and pass. IDs are compared as well as names because values are stored by ID, and two
  // options sharing one would mix theirs. A clash stops the build.
  for (const std::uint8_t program : {kSearch, kViewer, kHost})
    for (std::size_t i = 0; i < std::size(kTable); ++i)
      for (std::size_t j = i + 1; j < std::size(kTable); ++j)
        if ((kTable[i].programs & kTable[j].programs & program) != 0 &&
            (kTable[i].name == kTable[j].name || kTable[i].id == kTable[j].id))
          return false;
  return true;
}());

constexpr std::string_view kSourceNote =
    "SOURCE is a scene file (.json with \"layers\") or any vector dataset GDAL opens.\n";

// The usage appends these notes as they stand, so a note that is not empty must end with its own
// line break. An operand that is not required is shown in brackets.
const ProgramInfo kPrograms[] = {
    {Program::kSearch, "vxsearch", "SOURCE", true, kSourceNote, ""},
    {Program::kViewer, "vxviewer", "SOURCE", false, kSourceNote,
     "--query types TEXT into the query box and runs it; --select then clicks a selection\n"
     "button and --perform a Perform menu entry; one that reports a failure makes the exit\n"
     "status 1.\n"
     "--extent shows that part of the map, --sort sorts the result table by a column and\n"
     "--identify shows the fields of the feature at map point X,Y.\n"
     "--screenshot saves viewer.png and panel.png into DIR once that is done, with state.json\n"
     "(what the windows show), then quits. Without a user at the screen, questions are\n"
     "answered with --answer (yes unless told) and the save dialog returns --output.\n"},
    {Program::kHost, "vxhost", "SCENE", true, "",
     "--script - reads the script from standard input. Without --query, --select, --perform,\n"
     "--script and --screenshot the windows stay up for a user until one is closed.\n"},
};

}  // namespace

const std::span<const Option> kOptions(kTable);

// The reference is to static data, so callers may keep it. A value that matches no entry gets the
// first one, vxsearch.
const ProgramInfo& InfoOf(Program program) {
  for (const ProgramInfo& p : kPrograms)
    if (p.program == program) return p;
  return kPrograms[0];
}

}  // namespace vx::options
