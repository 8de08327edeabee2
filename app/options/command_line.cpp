/*
 * Turns arguments into a Reading by looking them up in the option table, and writes the usage from
 * the same table, so the two agree on what a program offers. ReadCommandLine records an outcome
 * and prints nothing; Answer then prints and yields the exit status, or nullopt when the program
 * should go on. Values are kept as text in the order given, and the accessors filter that list by
 * option.
 */
#include "app/options/command_line.h"

#include <filesystem>
#include <system_error>

namespace vx::options {

namespace {

// The column the usage's option lists fill up to.
constexpr std::size_t kUsageWidth = 86;
// The column an alone form's note begins at.
constexpr std::size_t kNoteColumn = 34;

// The option `program` offers as `word` (its name or alias); nullptr for none.
const Option* Find(Program program, std::string_view word) {
  // The alias is compared only when there is one; otherwise an empty argument would match the
  // first option without an alias.
  for (const Option& o : kOptions)
    if (Offers(program, o) && (o.name == word || (!o.alias.empty() && o.alias == word))) return &o;
  return nullptr;
}

// The choices of `option` as a message lists them: "a, b or c", or for more than three
// "one of a|b|...".
std::string ChoiceText(const Option& option) {
  // Two choices read "yes or no", three "a, b or c"; from four on the usage's own form is reused.
  if (option.choices.size() > 3) return "one of " + ValueForm(option);
  std::string text;
  for (std::size_t i = 0; i < option.choices.size(); ++i)
    text.append(i == 0                           ? ""
                : i + 1 == option.choices.size() ? " or "
                                                 : ", ")
        .append(option.choices[i]);
  return text;
}

// Why `value` is no value of `option`; empty when it is one.
std::string ValueProblem(const Option& option, const std::string& value) {
  // Choices must match exactly, case included. Kinds other than choice and script pass unchecked
  // here and are left to the program.
  if (option.kind == ValueKind::kChoice) {
    for (const std::string_view choice : option.choices)
      if (choice == value) return {};
    return std::string(option.name) + " takes " + ChoiceText(option);
  }
  if (option.kind == ValueKind::kScript && value != "-") {
    // The path's bytes are UTF-8 on every platform.
    const std::u8string_view path(reinterpret_cast<const char8_t*>(value.data()), value.size());
    // With an error code the check does not throw. A path that cannot be examined, such as a
    // missing file, counts as no directory and passes here.
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(path), ec))
      return std::string(option.name) + " " + value + ": is a directory, not a script";
  }
  return {};
}

}  // namespace

bool CommandLine::Has(OptionId id) const {
  for (const auto& [given, value] : given_)
    if (given == id) return true;
  return false;
}

std::optional<std::string> CommandLine::Value(OptionId id) const {
  std::optional<std::string> last;
  // Later values overwrite earlier ones, so "--layer a --layer b" gives "b".
  for (const auto& [given, value] : given_)
    if (given == id) last = value;
  return last;
}

std::vector<std::string> CommandLine::Values(OptionId id) const {
  std::vector<std::string> values;
  for (const auto& [given, value] : given_)
    if (given == id) values.push_back(value);
  return values;
}

Reading ReadCommandLine(Program program, const std::vector<std::string>& args) {
  const ProgramInfo& info = InfoOf(program);
  Reading r;
  // Marks the reading as bad and returns a copy of it, so that every failure below is a single
  // return statement.
  const auto bad = [&r](std::string error) {
    r.outcome = Reading::Outcome::kBadUsage;
    r.error = std::move(error);
    return r;
  };
  const Option* alone = nullptr;  // the first option that is a form of its own
  bool others = false;            // an option besides it was given
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (const Option* option = Find(program, a)) {
      std::string value;
      if (option->kind != ValueKind::kNone) {
        if (i + 1 >= args.size()) return bad(a + " needs a value");
        // The next argument is the value whatever it looks like: "--query --help" searches for
        // "--help" and shows no usage. Advancing the index keeps it from being read again as an
        // option.
        value = args[++i];
        if (std::string problem = ValueProblem(*option, value); !problem.empty())
          return bad(std::move(problem));
      }
      // Returning here skips the checks after the loop, so --help and --version work without the
      // required operand and beside other options given earlier.
      if (option->id == OptionId::kHelp) {
        r.outcome = Reading::Outcome::kHelp;
        return r;
      }
      if (option->id == OptionId::kVersion) {
        r.outcome = Reading::Outcome::kVersion;
        return r;
      }
      if (option->alone && !alone) alone = option;
      // Relies on the line above: for an option with a form of its own, `alone` is set by now.
      // "--eval --eval" leaves this false, while "--eval --fields" sets it in either order.
      others = others || !option->alone || option->id != alone->id;
      r.line.Add(option->id, std::move(value));
    } else if (a.size() > 1 && a[0] == '-') {
      // A single "-" is too short to count as an option and becomes the operand.
      return bad("unknown option " + a);
    } else if (!r.line.Operand().empty()) {
      return bad("unexpected argument " + a + " (more than one " + std::string(info.operand) + ")");
    } else {
      // An empty argument leaves the operand empty, so a later argument can still take its place
      // and a required operand still counts as missing.
      r.line.SetOperand(a);
    }
  }
  // Checked only after the loop, because the operand or another option may come before or after
  // the one that stands alone.
  if (alone && (!r.line.Operand().empty() || others))
    return bad(std::string(alone->name) + " takes no " + std::string(info.operand) +
               " and no other option");
  if (!alone && r.line.Operand().empty() && info.operandRequired)
    return bad("no " + std::string(info.operand) + " given");
  return r;
}

// For a choice the form is built from the choices, which is why those rows can leave their value
// text empty.
std::string ValueForm(const Option& option) {
  if (option.kind != ValueKind::kChoice) return std::string(option.value);
  std::string form;
  for (const std::string_view choice : option.choices)
    form.append(form.empty() ? "" : "|").append(choice);
  return form;
}

std::string UsageText(Program program) {
  const ProgramInfo& info = InfoOf(program);
  const std::string start = "usage: " + std::string(info.name);
  std::vector<std::string> items;
  for (const Option& o : kOptions) {
    // Options that stand alone are left for the lines below the main form.
    if (!Offers(program, o) || o.alone) continue;
    std::string item = "[" + std::string(o.name);
    if (o.kind != ValueKind::kNone) item.append(" ").append(ValueForm(o));
    item.append(o.repeatable ? "]..." : "]");
    items.push_back(std::move(item));
  }
  items.push_back(info.operandRequired ? std::string(info.operand)
                                       : "[" + std::string(info.operand) + "]");
  // The option lists filled line by line, each line below the first starting under its first.
  std::string text = start;
  std::size_t column = start.size();
  for (const std::string& item : items) {
    // An item goes to a new line when it would pass the width: at column 70 one of 15 characters
    // ends at 86 and stays, one of 16 moves down. The first condition keeps an item too wide for
    // any line from leaving an empty line before it.
    if (column > start.size() && column + 1 + item.size() > kUsageWidth) {
      text.append("\n").append(start.size(), ' ');
      column = start.size();
    }
    text.append(" ").append(item);
    column += 1 + item.size();
  }
  text.append("\n");
  // The forms of their own: one line each with a note, the others together on one.
  const std::string indent = std::string(start.size() - info.name.size(), ' ');
  std::string others;
  for (const Option& o : kOptions) {
    if (!Offers(program, o) || !o.alone) continue;
    if (o.note.empty()) {
      others.append(others.empty() ? "" : " | ").append(o.name);
      continue;
    }
    std::string line = indent + std::string(info.name) + " " + std::string(o.name);
    // Pads up to the note column, or by one blank when the form already reaches it. "vxsearch
    // --eval" after its indent is 22 characters long, so 12 blanks follow.
    line.append(line.size() < kNoteColumn ? kNoteColumn - line.size() : 1, ' ');
    text.append(line).append(o.note).append("\n");
  }
  if (!others.empty())
    text.append(indent).append(info.name).append(" ").append(others).append("\n");
  return text.append(info.operandNote).append(info.notes);
}

std::string_view ProjectVersion() {
  return VX_VERSION;
}

std::string VersionText(Program program) {
  return std::string(InfoOf(program).name) + " " + std::string(ProjectVersion()) + "\n";
}

int ReportBadUsage(Program program, std::string_view message, std::ostream& err) {
  err << InfoOf(program).name << ": " << message << '\n' << UsageText(program);
  return kExitBadUsage;
}

std::optional<int> Answer(Program program, const Reading& reading, std::ostream& out,
                          std::ostream& err) {
  switch (reading.outcome) {
    case Reading::Outcome::kRun:
      return std::nullopt;
    case Reading::Outcome::kHelp:
      out << UsageText(program);
      return kExitAnswered;
    case Reading::Outcome::kVersion:
      out << VersionText(program);
      return kExitAnswered;
    case Reading::Outcome::kBadUsage:
      break;
  }
  // Only bad usage gets here, as the other outcomes return inside the switch.
  return ReportBadUsage(program, reading.error, err);
}

}  // namespace vx::options
