// Writes the manual pages and the shell completion from their templates, with what the programs
// themselves read filled in: the options (app/options/option_table.h), the Perform entries
// (control/perform_entries.h), the host operations (viewer/host/fault_injector.h) and the
// project's version. Run by the build:
//
//   make_texts man PROGRAM TEMPLATE OUTPUT
//   make_texts completion TEMPLATE OUTPUT
//
// In a manual page's template, "@SYNOPSIS@" is the synopsis, a line "@OPTION --name@" starts
// the option's entry (its tag: name and value), "@PERFORM_ENTRIES@" lists the Perform entries
// with their captions and "@VERSION@" is the version. Every option the program offers must have
// one entry, and no other option any: a page that lacks one fails the build. The completion's
// template takes the option lists, the host operations and the option names by kind of value.
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/options/command_line.h"
#include "app/options/option_table.h"
#include "control/perform_entries.h"
#include "viewer/host/fault_injector.h"

namespace {

using vx::options::Option;
using vx::options::Program;
using vx::options::ValueKind;

// A template that does not fit what it is filled with.
struct TemplateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `text` with every `from` replaced by `to`; a template without `from` is an error.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t first = text.find(from);
  if (first == std::string::npos) throw TemplateError("no " + std::string(from) + " in it");
  for (std::size_t at = first; at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// `text` as roff shows it literally: backslashes and minus signs escaped.
std::string Roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// An option's value in roff: words in capitals (what the user fills in) in italics, other
// words and a lone "-" (typed as they stand) in bold, the punctuation between them in roman.
std::string RoffValue(const Option& option) {
  const std::string form = vx::options::ValueForm(option);
  std::string out;
  for (std::size_t at = 0; at < form.size();) {
    std::size_t end = at;
    while (end < form.size() && std::isalnum(static_cast<unsigned char>(form[end])))
      ++end;
    if (end == at && form[at] == '-') end = at + 1;
    if (end == at) {
      out += Roff(form.substr(at, 1));
      ++at;
      continue;
    }
    const bool variable = std::isupper(static_cast<unsigned char>(form[at])) != 0;
    out += (variable ? "\\fI" : "\\fB") + Roff(form.substr(at, end - at)) + "\\fR";
    at = end;
  }
  return out;
}

// The name (and value) of an option as its entry's tag and the synopsis show it.
std::string RoffOption(const Option& option, std::string_view between) {
  std::string out = "\\fB" + Roff(option.name) + "\\fR";
  if (option.kind != ValueKind::kNone) out.append(between).append(RoffValue(option));
  return out;
}

std::string Synopsis(Program program) {
  const vx::options::ProgramInfo& info = vx::options::InfoOf(program);
  // Filled to the left margin only: option lists leave lines too ragged to adjust.
  std::string out = ".ad l\n.B " + std::string(info.name) + "\n";
  for (const Option& o : vx::options::kOptions) {
    if (!Offers(program, o) || o.alone) continue;
    // An unpaddable space keeps the name and its value on one line.
    out += "[" + RoffOption(o, "\\ ") + (o.repeatable ? "]...\n" : "]\n");
  }
  const std::string operand = "\\fI" + std::string(info.operand) + "\\fR";
  out += info.operandRequired ? operand + "\n" : "[" + operand + "]\n";
  std::string others;
  for (const Option& o : vx::options::kOptions) {
    if (!Offers(program, o) || !o.alone) continue;
    if (o.note.empty())
      others += (others.empty() ? "" : " | ") + RoffOption(o, " ");
    else
      out += ".br\n.B " + std::string(info.name) + " " + Roff(o.name) + "\n";
  }
  if (!others.empty()) out += ".br\n.B " + std::string(info.name) + "\n" + others + "\n";
  return out + ".ad";
}

// The Perform entries with their captions: "\fBshow\fR (Show Exclusive), ... or ...".
std::string PerformEntries() {
  std::string out;
  const std::size_t n = std::size(vx::kPerformEntries);
  for (std::size_t i = 0; i < n; ++i) {
    const vx::PerformEntry& e = vx::kPerformEntries[i];
    out += "\\fB" + Roff(e.name) + "\\fR (" + Roff(e.caption) + ")";
    out += i + 2 < n ? ",\n" : i + 1 < n ? " or\n" : "";
  }
  return out;
}

std::string ManualPage(Program program, const std::string& text) {
  std::set<std::string_view> offered;
  for (const Option& o : vx::options::kOptions)
    if (Offers(program, o)) offered.insert(o.name);
  std::istringstream lines(text);
  std::string out, line;
  std::set<std::string> described;
  while (std::getline(lines, line)) {
    if (line.starts_with("@OPTION ") && line.ends_with("@")) {
      const std::string name = line.substr(8, line.size() - 9);
      const Option* option = nullptr;
      for (const Option& o : vx::options::kOptions)
        if (Offers(program, o) && o.name == name) option = &o;
      if (!option) throw TemplateError("an entry for " + name + ", which the program lacks");
      if (!described.insert(name).second) throw TemplateError("two entries for " + name);
      line = ".TP\n" + RoffOption(*option, " ");
      if (!option->alias.empty()) line += ", \\fB" + Roff(option->alias) + "\\fR";
    }
    out += line + "\n";
  }
  for (const std::string_view name : offered)
    if (!described.count(std::string(name)))
      throw TemplateError("no entry for " + std::string(name));
  out = Replaced(out, "@SYNOPSIS@", Synopsis(program));
  out = Replaced(out, "@VERSION@", vx::options::ProjectVersion());
  return Replaced(out, "@PERFORM_ENTRIES@", PerformEntries());
}

std::string Completion(std::string text) {
  constexpr Program kCompleted[] = {Program::kSearch, Program::kViewer};
  // The option names of each program, and the kind of value of each name.
  std::map<std::string_view, ValueKind> kinds;
  std::map<std::string_view, const Option*> byName;
  for (const Program program : kCompleted) {
    std::string names;
    for (const Option& o : vx::options::kOptions) {
      if (!Offers(program, o)) continue;
      names += (names.empty() ? "" : " ") + std::string(o.name);
      if (const auto [it, added] = kinds.emplace(o.name, o.kind); !added && it->second != o.kind)
        throw TemplateError(std::string(o.name) + " takes different values in the programs");
      byName.emplace(o.name, &o);
    }
    const std::string_view name = vx::options::InfoOf(program).name;
    std::string upper;
    for (const char c : name)
      upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text = Replaced(text, "@" + upper + "_OPTIONS@", names);
  }
  std::string operations;
  for (const std::string_view op : vx::viewer::kHostOperations)
    operations += (operations.empty() ? "" : " ") + std::string(op);
  text = Replaced(text, "@HOST_OPERATIONS@", operations);
  std::string choices;
  for (const auto& [name, option] : byName) {
    if (option->kind != ValueKind::kChoice) continue;
    std::string words;
    for (const std::string_view choice : option->choices)
      words += (words.empty() ? "" : " ") + std::string(choice);
    choices += (choices.empty() ? "" : "\n") + std::string("    ") + std::string(name) +
               ") _vxsearch_reply '" + words + "'; return ;;";
  }
  text = Replaced(text, "@CHOICE_CASES@", choices);
  const std::pair<const char*, ValueKind> patterns[] = {
      {"@HOST_OPERATION_OPTIONS@", ValueKind::kHostOperation},
      {"@SCRIPT_OPTIONS@", ValueKind::kScript},
      {"@FILE_OPTIONS@", ValueKind::kFile},
      {"@FOLDER_OPTIONS@", ValueKind::kFolder},
      {"@TEXT_OPTIONS@", ValueKind::kText},
  };
  for (const auto& [placeholder, kind] : patterns) {
    std::string pattern;
    for (const auto& [name, k] : kinds)
      if (k == kind) pattern += (pattern.empty() ? "" : " | ") + std::string(name);
    if (pattern.empty()) throw TemplateError(std::string("no option for ") + placeholder);
    text = Replaced(text, placeholder, pattern);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool man = args.size() == 4 && args[0] == "man";
  if (!man && !(args.size() == 3 && args[0] == "completion")) {
    std::cerr << "usage: make_texts man PROGRAM TEMPLATE OUTPUT\n"
                 "       make_texts completion TEMPLATE OUTPUT\n";
    return 2;
  }
  const std::string& source = args[args.size() - 2];
  const std::string& target = args.back();
  std::ifstream in(source, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  if (!in) {
    std::cerr << "make_texts: cannot read " << source << '\n';
    return 1;
  }
  std::string filled;
  try {
    if (man) {
      std::optional<Program> program;
      for (const Program p : {Program::kSearch, Program::kViewer, Program::kHost})
        if (vx::options::InfoOf(p).name == args[1]) program = p;
      if (!program) throw TemplateError("no program named " + args[1]);
      filled = ManualPage(*program, text);
    } else {
      filled = Completion(text);
    }
  } catch (const TemplateError& e) {
    std::cerr << "make_texts: " << source << ": " << e.what() << '\n';
    return 1;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << filled;
  if (!out.flush()) {
    std::cerr << "make_texts: cannot write " << target << '\n';
    return 1;
  }
  return 0;
}
