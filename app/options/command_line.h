// Reads a program's command line against the option table, and writes its usage and version.
// Every program reports bad usage alike: "NAME: MESSAGE", then the usage, on stderr, status 2;
// --help prints the usage and --version the version on stdout, status 0.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options/option_table.h"

namespace vx::options {

// The statuses of the answers the reader gives itself.
inline constexpr int kExitAnswered = 0;  // --help, --version
inline constexpr int kExitBadUsage = 2;

// The options and the operand a command line gave.
class CommandLine {
 public:
  // Whether option `id` was given.
  bool Has(OptionId id) const;
  // The value option `id` was last given; nullopt when it was not given.
  std::optional<std::string> Value(OptionId id) const;
  // Every value option `id` was given, in order.
  std::vector<std::string> Values(OptionId id) const;
  // The operand; empty when none was given.
  const std::string& Operand() const { return operand_; }

  // Adds an option given with `value` (empty for a switch), or the operand.
  void Add(OptionId id, std::string value) { given_.emplace_back(id, std::move(value)); }
  void SetOperand(std::string operand) { operand_ = std::move(operand); }

 private:
  std::vector<std::pair<OptionId, std::string>> given_;  // in the order given
  std::string operand_;
};

// What reading a command line came to.
struct Reading {
  enum class Outcome : std::uint8_t {
    kRun,       // run with `line`
    kHelp,      // print the usage
    kVersion,   // print the version
    kBadUsage,  // report `error`
  };
  Outcome outcome = Outcome::kRun;
  CommandLine line;
  std::string error;  // kBadUsage: why, without the program's name
};

// Reads `args` (without the program's name) as `program` takes them, from the first to the
// last; the first argument that is wrong, or --help or --version, ends the reading.
Reading ReadCommandLine(Program program, const std::vector<std::string>& args);

// How usage texts show the value of `option`: its choices joined by "|", or its form
// ("NAME|ID").
std::string ValueForm(const Option& option);
// The program's usage text: its forms, with the options it offers, then its notes.
std::string UsageText(Program program);
// The project's version ("1.0").
std::string_view ProjectVersion();
// "NAME VERSION" and a line break.
std::string VersionText(Program program);
// Writes "NAME: MESSAGE" and the usage to `err`; returns kExitBadUsage.
int ReportBadUsage(Program program, std::string_view message, std::ostream& err);
// Answers a reading that does not run the program: the usage or the version on `out`
// (kExitAnswered), or the bad usage on `err` (kExitBadUsage); nullopt for one that runs.
std::optional<int> Answer(Program program, const Reading& reading, std::ostream& out,
                          std::ostream& err);

}  // namespace vx::options
