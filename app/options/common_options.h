// What the options the programs share ask for, read alike for each program from its command
// line; a program's own options struct adds what only it takes.
#pragma once

#include <optional>
#include <string>

#include "app/options/command_line.h"
#include "control/perform_entries.h"
#include "control/selection_buttons.h"

namespace vx::options {

struct CommonOptions {
  std::string operand;                      // SOURCE or SCENE; empty when none was given
  std::string layer;                        // --layer: a layer's name or item ID; empty: none
  std::optional<std::string> annotate;      // --annotate: the label field of annotated layers
  std::optional<std::string> query;         // --query: typed into the query box and run
  const SelectionButton* select = nullptr;  // --select: the selection button clicked then
  const PerformEntry* perform = nullptr;    // --perform: the Perform entry chosen then
  std::optional<bool> answerYes;            // --answer: every question answered yes or no
  std::optional<std::string> output;        // --output: what the save dialog returns
  std::optional<std::string> script;        // --script: the script's path, - for stdin
  std::optional<std::string> screenshot;    // --screenshot: where the pictures go

  // The layer's name when --layer gives a name rather than an item ID (which also chooses the
  // one layer of a dataset to load); empty otherwise.
  std::string LayerName() const;
};

// The common options `line` gives, each as last given.
CommonOptions CommonOptionsOf(const CommandLine& line);

}  // namespace vx::options
