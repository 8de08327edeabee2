// The command-line options of vxsearch, vxviewer and vxhost, declared once: each option's
// name, the form of its value, what the value may be and which programs offer it; and the three
// programs with their operand and the notes their usage ends with. The reader (command_line.h)
// checks a command line against it and writes each program's usage; the manual pages' synopses
// and option tags and the shell completion are made from it at build time
// (packaging/make_texts.cpp).
//
// A table of our own rather than a packaged parser (CLI11, cxxopts, QCommandLineParser): the
// three programs keep the messages, usage texts and exit statuses they always had, which none
// of those writes as they stand (each has its own wording, help layout and status), and the
// same table must also give the manual pages and the completion what they list, which none of
// them offers; the reader over the table is some hundred lines of standard C++ that builds for
// mingw as it does for Linux.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vx::options {

// The programs that read their options from the table (bits of Option::programs).
enum class Program : std::uint8_t {
  kSearch = 1,  // vxsearch
  kViewer = 2,  // vxviewer
  kHost = 4,    // vxhost
};

// The options by what they ask for; two rows may share one where programs take its value
// differently (--screenshot).
enum class OptionId : std::uint8_t {
  kLayer,
  kAnnotate,
  kFields,
  kQuery,
  kSelect,
  kPerform,
  kAnswer,
  kOutput,
  kSelected,
  kPrintTree,
  kScript,
  kFail,
  kLogCalls,
  kPrintState,
  kExtent,
  kSort,
  kIdentify,
  kScreenshot,
  kInterfaceLog,
  kEval,
  kHelp,
  kVersion,
};

// What an option's value is: how the reader checks it and how the shell completes it.
enum class ValueKind : std::uint8_t {
  kNone,           // a switch without a value
  kText,           // any text, checked by the program
  kChoice,         // one of the option's choices
  kFile,           // a file's path
  kFolder,         // a folder's path
  kScript,         // a script file's path, or - for standard input; never a folder
  kHostOperation,  // a host operation, with :N after it for its Nth call only
};

struct Option {
  OptionId id;
  std::string_view name;                           // "--layer"
  std::string_view value;                          // its value's form in the usage ("NAME|ID")
  ValueKind kind;                                  // what the value is
  std::uint8_t programs;                           // the programs that offer it (Program bits)
  std::span<const std::string_view> choices = {};  // kChoice: the values it takes
  std::string_view alias = {};                     // another spelling ("-h"); empty for none
  bool repeatable = false;                         // may be given more than once, every value kept
  bool alone = false;          // a form of the command of its own, with no operand or other option
  std::string_view note = {};  // for an alone option: what that form does, in the usage
};

// Every option, in the order the usage texts list them.
extern const std::span<const Option> kOptions;

// A program that reads the table.
struct ProgramInfo {
  Program program;
  std::string_view name;         // "vxsearch", as messages begin and the usage names it
  std::string_view operand;      // what its one operand is ("SOURCE")
  bool operandRequired;          // the operand must be given (unless an alone option is)
  std::string_view operandNote;  // the usage's lines on what the operand is
  std::string_view notes;        // the lines that end its usage
};

// The program's entry.
const ProgramInfo& InfoOf(Program program);
// Whether `program` offers `option`.
constexpr bool Offers(Program program, const Option& option) {
  return (option.programs & static_cast<std::uint8_t>(program)) != 0;
}

}  // namespace vx::options
