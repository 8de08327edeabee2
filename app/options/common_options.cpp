/*
 * Copies the shared options from a command line into plain fields, turning button and menu entry
 * names into table entries and leaving fields for options not given unset.
 */
#include "app/options/common_options.h"

namespace vx::options {

CommonOptions CommonOptionsOf(const CommandLine& line) {
  CommonOptions o;
  o.operand = line.Operand();
  o.layer = line.Value(OptionId::kLayer).value_or("");
  o.annotate = line.Value(OptionId::kAnnotate);
  o.query = line.Value(OptionId::kQuery);
  if (const auto select = line.Value(OptionId::kSelect)) o.select = FindSelectionButton(*select);
  if (const auto perform = line.Value(OptionId::kPerform)) o.perform = FindPerformEntry(*perform);
  // The reader admits only "yes" and "no" here, so anything but "yes" means no.
  if (const auto answer = line.Value(OptionId::kAnswer)) o.answerYes = *answer == "yes";
  o.output = line.Value(OptionId::kOutput);
  o.script = line.Value(OptionId::kScript);
  o.screenshot = line.Value(OptionId::kScreenshot);
  return o;
}

std::string CommonOptions::LayerName() const {
  // Digits alone, as in "12", are an item ID; "12a" is a name.
  return layer.find_first_not_of("0123456789") == std::string::npos ? std::string() : layer;
}

}  // namespace vx::options
