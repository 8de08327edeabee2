/*
 * Turns one script line into a command value by looking its first word up in a table of forms and
 * handing the rest of the line to that form's parse function. Those functions take their arguments
 * apart with a few small helpers and throw MalformedLine on bad input; ParseLine catches it and
 * returns the reason as text, so a malformed line reaches the caller as a value. The table also
 * holds the usage texts, two of which are built from the lists of words they show, so texts and
 * accepted words stay in step.
 */
#include "app/script/parser.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>

namespace vx::commands {

namespace {

// How much of a script's text a message quotes at the most.
constexpr std::size_t kMaxQuoted = 200;

// `line` without the blanks (spaces and tabs) around it.
std::string_view TrimBlanks(std::string_view line) {
  // Once a non-blank is found the second search cannot fail, so the length is at least 1; a line
  // of blanks alone has returned before it.
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// Splits off the first blank-separated word of `rest`; `rest` keeps what follows the blank.
std::string_view NextWord(std::string_view& rest) {
  // A space ends a word, a tab does not, and one space is consumed: from "Box  hi" the word is
  // "Box" and `rest` becomes " hi" with its second space kept. With no space left, the word is all
  // of `rest` and `rest` becomes empty.
  const auto blank = rest.find(' ');
  const std::string_view word = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  return word;
}

// `text` as a whole number of type T.
template <typename T>
T Number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Range comes first because from_chars reports it as an error of its own, with the digits well
  // formed. The check after it also compares `end`, since from_chars stops quietly at the first
  // character it cannot use: "12x" yields 12 with `end` at the "x".
  if (ec == std::errc::result_out_of_range)
    throw MalformedLine(Quoted(text) + " is out of range (" +
                        std::to_string(std::numeric_limits<T>::min()) + " to " +
                        std::to_string(std::numeric_limits<T>::max()) + ")");
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw MalformedLine(Quoted(text) + " is not a whole number");
  return value;
}

// Two whole numbers "X Y".
std::pair<std::int32_t, std::int32_t> Pair(std::string_view args) {
  // NextWord moves `args` past the first number, and the second must be all that remains: "3 4 5"
  // fails because "4 5" is not a whole number.
  const auto x = Number<std::int32_t>(NextWord(args));
  return {x, Number<std::int32_t>(args)};
}

// The words `print` takes, in the order its form lists them.
constexpr std::pair<std::string_view, Printed> kPrinted[] = {
    {"table", Printed::kTable}, {"fields", Printed::kFields},   {"query", Printed::kQuery},
    {"count", Printed::kCount}, {"tree", Printed::kTree},       {"edit", Printed::kEdit},
    {"state", Printed::kState}, {"rects", Printed::kRects},     {"menus", Printed::kMenus},
    {"boxes", Printed::kBoxes}, {"dialogs", Printed::kDialogs},
};

// The form of command `name` whose argument is one of `choices` (each written by `word`),
// joined by "|", followed by `last` ("|NAME").
template <typename Choices, typename Word>
std::string ChoiceForm(std::string_view name, const Choices& choices, std::string_view last,
                       Word word) {
  std::string form(name);
  form += ' ';
  // The form ends in a space just before the first choice, so that one gets no bar: "print "
  // becomes "print table", then "print table|fields".
  for (const auto& choice : choices)
    form.append(form.back() == ' ' ? "" : "|").append(word(choice));
  return form.append(last);
}

std::string_view PrintForm() {
  // Static because kForms, and through it ParsedLine::form, keeps a view of this text; a local
  // string would leave them dangling.
  static const std::string form =
      ChoiceForm("print", kPrinted, "|NAME", [](const auto& p) { return p.first; });
  return form;
}

std::string_view PerformForm() {
  static const std::string form =
      ChoiceForm("perform", kPerformEntries, "", [](const PerformEntry& e) { return e.name; });
  return form;
}

// One command of the language: its name, its form (for messages) and how the text after the
// name becomes the command.
struct Form {
  std::string_view name;
  std::string_view form;
  // Gets the text after the command's name, possibly empty, and throws MalformedLine when it does
  // not fit. A plain function pointer, so the lambdas in the table must capture nothing.
  Command (*parse)(std::string_view args);
};

// The field list, the one control select and dblclick take.
constexpr std::string_view kFieldList = "SearchAttribute";

Press PressAt(bool left, std::string_view args) {
  const auto [x, y] = Pair(args);
  return {left, x, y};
}

// Built at start: the forms of perform and print are made from the tables they list.
const Form kForms[] = {
    {"layer", "layer NAME|ID",
     [](std::string_view args) -> Command { return Layer{std::string(args)}; }},
    {"type", "type BOX TEXT",
     [](std::string_view args) -> Command {
       // The box must be split off first, as this leaves `args` holding the text with its inner
       // blanks. The text may be empty: "set BOX" clears the box.
       const std::string_view box = NextWord(args);
       return Type{std::string(box), std::string(args)};
     }},
    {"set", "set BOX TEXT",
     [](std::string_view args) -> Command {
       const std::string_view box = NextWord(args);
       return Set{std::string(box), std::string(args)};
     }},
    {"select", "select SearchAttribute INDEX",
     [](std::string_view args) -> Command {
       // The comparison also consumes the name, which leaves just the index for Number.
       if (NextWord(args) != kFieldList) throw MalformedLine("select takes SearchAttribute");
       return Select{Number<int>(args)};
     }},
    {"click", "click NAME",
     [](std::string_view args) -> Command { return Click{std::string(args)}; }},
    {"dblclick", "dblclick SearchAttribute",
     [](std::string_view args) -> Command {
       if (args != kFieldList) throw MalformedLine("dblclick takes SearchAttribute");
       return DblClick{};
     }},
    {"key", "key BOX CODE",
     [](std::string_view args) -> Command {
       const std::string_view box = NextWord(args);
       return Key{std::string(box), Number<int>(args)};
     }},
    {"resize", "resize W H",
     [](std::string_view args) -> Command {
       const auto [w, h] = Pair(args);
       return Resize{w, h};
     }},
    {"answer", "answer yes|no",
     [](std::string_view args) -> Command {
       if (args != "yes" && args != "no") throw MalformedLine("answer yes or no");
       return Answer{args == "yes"};
     }},
    {"rows", "rows N,N,...",
     [](std::string_view list) -> Command {
       // Every number is read before any row changes; blanks around each are dropped.
       Rows rows;
       // Numbers keep their order and duplicates: "3, 5,3" gives 3, 5, 3. An empty list gives no
       // rows, while an empty item between commas, as in "3,,5", is refused by Number.
       while (!list.empty()) {
         const auto comma = list.find(',');
         rows.rows.push_back(Number<std::int64_t>(TrimBlanks(list.substr(0, comma))));
         list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
       }
       return rows;
     }},
    {"perform", PerformForm(),
     [](std::string_view args) -> Command {
       const PerformEntry* entry = FindPerformEntry(args);
       if (!entry) throw MalformedLine("no Perform entry named " + Quoted(args));
       return Perform{entry};
     }},
    {"output", "output PATH|cancel",
     [](std::string_view args) -> Command {
       if (args.empty()) throw MalformedLine("output takes a path or cancel");
       // Only the exact word cancels, so "cancel.txt" is a path.
       if (args == "cancel") return Output{std::nullopt};
       return Output{std::string(args)};
     }},
    {"view", "view W H",
     [](std::string_view args) -> Command {
       const auto [w, h] = Pair(args);
       if (w < 1 || h < 1)
         throw MalformedLine("the map view needs a width and a height of at least 1");
       return View{w, h};
     }},
    {"mouse", "mouse X Y",
     [](std::string_view args) -> Command {
       const auto [x, y] = Pair(args);
       return Mouse{x, y};
     }},
    {"lbutton", "lbutton X Y",
     [](std::string_view args) -> Command { return PressAt(true, args); }},
    {"rbutton", "rbutton X Y",
     [](std::string_view args) -> Command { return PressAt(false, args); }},
    {"frame", "frame [N]",
     [](std::string_view args) -> Command {
       const std::int32_t n = args.empty() ? 1 : Number<std::int32_t>(args);
       if (n < 1) throw MalformedLine("the number of frames must be at least 1");
       return Frame{n};
     }},
    {"print", PrintForm(),
     [](std::string_view args) -> Command {
       // The fixed words win over control names: a control called "table" cannot be printed by
       // name. Any other text, even none, becomes kControl, and it is left to the back end to
       // refuse a name it does not know.
       for (const auto& [word, what] : kPrinted)
         if (word == args) return Print{what, {}};
       return Print{Printed::kControl, std::string(args)};
     }},
    {"screenshot", "screenshot FILE",
     [](std::string_view args) -> Command {
       if (args.empty()) throw MalformedLine("screenshot takes a file");
       return Screenshot{std::string(args)};
     }},
};

}  // namespace

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  if (text.size() <= kMaxQuoted) {
    out.append(text);
  } else {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back until the first
    // byte dropped starts one. With a two-byte character at offsets 199 and 200, the cut goes from
    // 200 to 199 and the whole character is left out. Reading text[cut] is in bounds because the
    // text is longer than the limit.
    std::size_t cut = kMaxQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
      --cut;
    out.append(text.substr(0, cut)).append("...");
  }
  return out + "\"";
}

std::string_view PrintedWord(Printed what) {
  for (const auto& [word, w] : kPrinted)
    if (w == what) return word;
  return {};
}

ParsedLine ParseLine(std::string_view line) {
  // Must come before the trimming, which does not treat a carriage return as a blank; a blank line
  // ending in one would otherwise be an unknown command.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view rest = TrimBlanks(line);
  ParsedLine parsed;
  // Neither a command nor an error is set, which the runner takes as a line to skip.
  if (rest.empty() || rest.starts_with('#')) return parsed;
  const std::string_view name = NextWord(rest);
  const Form* form = nullptr;
  for (const Form& f : kForms)
    if (f.name == name) form = &f;
  if (!form) {
    parsed.error = "unknown command " + Quoted(name);
    return parsed;
  }
  // Set before parsing, so that a line with bad arguments still carries its usage text.
  parsed.form = form->form;
  try {
    // When the parse function throws, the assignment never happens and `command` stays empty
    // beside the error.
    parsed.command = form->parse(rest);
  } catch (const MalformedLine& e) {
    parsed.error = e.what();
  }
  return parsed;
}

}  // namespace vx::commands
