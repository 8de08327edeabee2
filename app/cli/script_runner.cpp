#include "app/cli/script_runner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "app/cli/output.h"
#include "app/cli/row_clicks.h"
#include "app/cli/script_words.h"
#include "control/event_handlers.h"
#include "control/perform_entries.h"
#include "platform/error.h"
#include "viewer/tree/tree_text.h"

namespace vx::cli {

namespace {

// How much of a script's text an error message quotes at the most.
constexpr std::size_t kMaxQuoted = 200;

// What a command works with.
struct Context {
  Session& session;
  VXSearch& panel;
  std::ostream& out;
  std::string where;       // "script line N", for messages
  std::string_view usage;  // the command's form, for messages
  bool failed = false;     // the command reported a failure in a message box
};

// The perform command's form: its name and the Perform entries' names.
constexpr auto kPerformFormText = [] {
  constexpr std::string_view name = "perform ";
  std::array<char, name.size() + kPerformNameList.size()> text{};
  std::ranges::copy(name, text.begin());
  std::ranges::copy(kPerformNameList, text.begin() + name.size());
  return text;
}();
constexpr std::string_view kPerformForm(kPerformFormText.data(), kPerformFormText.size());

// One script command: its name, the form of its arguments (for messages) and what it does with
// the text after the name.
struct Command {
  std::string_view name;
  std::string_view usage;
  void (*run)(Context& c, std::string_view args);
};

// `text` in double quotes, cut to kMaxQuoted bytes (at a character boundary) with "..." after.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  if (text.size() <= kMaxQuoted) {
    out.append(text);
  } else {
    std::size_t cut = kMaxQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
      --cut;
    out.append(text.substr(0, cut)).append("...");
  }
  return out + "\"";
}

[[noreturn]] void Fail(const Context& c, std::string_view message) {
  std::string text = c.where + ": " + std::string(message);
  if (!c.usage.empty()) text.append(" (usage: ").append(c.usage).append(")");
  throw ScriptUsageError(text);
}

// `text` as a whole number of type T; a usage error when it is none or out of T's range.
template <typename T>
T Number(const Context& c, std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range)
    Fail(c, Quote(text) + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                " to " + std::to_string(std::numeric_limits<T>::max()) + ")");
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    Fail(c, Quote(text) + " is not a whole number");
  return value;
}

forms::TextBox& TextBoxNamed(const Context& c, std::string_view name) {
  auto* box = dynamic_cast<forms::TextBox*>(c.panel.FindControl(name));
  if (!box) Fail(c, "no text box named " + Quote(name));
  return *box;
}

// What `print` can print besides a control's text or caption.
constexpr std::pair<std::string_view, void (*)(Context&)> kPrints[] = {
    {"table", [](Context& c) { WriteTable(c.out, c.panel.ListView1); }},
    {"fields", [](Context& c) { WriteFields(c.out, c.panel.SearchAttribute); }},
    {"query",
     [](Context& c) {
       WriteEscaped(c.out, c.panel.Query.Text());
       c.out << '\n';
     }},
    {"count", [](Context& c) { c.out << c.panel.FoundObjects.Caption() << '\n'; }},
    {"tree", [](Context& c) { c.out << viewer::TreeText(c.session.Host().Tree()); }},
    {"edit",
     [](Context& c) {
       for (const ItemId id : c.session.Host().EditSet())
         c.out << id << '\n';
     }},
    {"state", [](Context& c) { WriteState(c.out, c.session); }},
};

// Two whole numbers "X Y" of type T.
template <typename T>
std::pair<T, T> Pair(const Context& c, std::string_view args) {
  const T x = Number<T>(c, NextWord(args));
  return {x, Number<T>(c, args)};
}

template <typename Value, std::size_t N>
const Value* Lookup(const std::pair<std::string_view, Value> (&table)[N], std::string_view name) {
  for (const auto& [key, value] : table)
    if (key == name) return &value;
  return nullptr;
}

void Print(Context& c, std::string_view what) {
  if (const auto* print = Lookup(kPrints, what)) return (*print)(c);
  // Any text box's text or label's caption.
  const forms::Control* control = c.panel.FindControl(what);
  if (const auto* box = dynamic_cast<const forms::TextBox*>(control)) {
    WriteEscaped(c.out, box->Text());
  } else if (control && control->Kind() == forms::ControlKind::Label) {
    WriteEscaped(c.out, control->Caption());
  } else {
    Fail(c, "nothing to print named " + Quote(what));
  }
  c.out << '\n';
}

// A user's clicks that leave exactly the rows in `list` (numbers from 1, separated by commas)
// selected, then the table's click. Every number is checked before any row changes.
void SelectRows(Context& c, std::string_view list) {
  std::vector<std::int64_t> rows;
  while (!list.empty()) {
    const auto comma = list.find(',');
    rows.push_back(Number<std::int64_t>(c, TrimBlanks(list.substr(0, comma))));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  ClickRowsOnly(c.panel, rows);
}

constexpr Command kCommands[] = {
    {"layer", "layer NAME|ID",
     [](Context& c, std::string_view args) {
       c.panel.SetLayerID(std::to_string(c.session.FindLayer(std::string(args))));
     }},
    {"type", "type BOX TEXT",
     [](Context& c, std::string_view args) {
       forms::TextBox& box = TextBoxNamed(c, NextWord(args));
       box.Type(args);
     }},
    {"set", "set BOX TEXT",
     [](Context& c, std::string_view args) {
       forms::TextBox& box = TextBoxNamed(c, NextWord(args));
       box.SetText(args);
     }},
    {"select", "select SearchAttribute INDEX",
     [](Context& c, std::string_view args) {
       if (NextWord(args) != "SearchAttribute") Fail(c, "select takes SearchAttribute");
       c.panel.SearchAttribute.SetListIndex(Number<int>(c, args));
       c.panel.SearchAttribute_Click();
     }},
    {"click", "click NAME",
     [](Context& c, std::string_view args) {
       const PanelEventHandler click = ClickHandlerNamed(args);
       if (!click) Fail(c, "nothing to click named " + Quote(args));
       click(c.panel);
     }},
    {"dblclick", "dblclick SearchAttribute",
     [](Context& c, std::string_view args) {
       if (args != "SearchAttribute") Fail(c, "dblclick takes SearchAttribute");
       c.panel.SearchAttribute_DblClick();
     }},
    {"key", "key BOX CODE",
     [](Context& c, std::string_view args) {
       const std::string_view name = NextWord(args);
       forms::TextBox& box = TextBoxNamed(c, name);
       const int code = Number<int>(c, args);
       if (const PanelKeyHandler press = KeyPressHandlerNamed(name)) press(c.panel, code);
       box.ReceiveKey(code);
     }},
    {"resize", "resize W H",
     [](Context& c, std::string_view args) {
       const auto w = Number<std::int32_t>(c, NextWord(args));
       const auto h = Number<std::int32_t>(c, args);
       c.panel.Resize(static_cast<float>(w), static_cast<float>(h));
     }},
    {"view", "view W H",
     [](Context& c, std::string_view args) {
       const auto [w, h] = Pair<std::int32_t>(c, args);
       if (w < 1 || h < 1) Fail(c, "the map view needs a width and a height of at least 1");
       // As a window opened at that size: the data fills it.
       c.session.Host().Window().SetViewSize(w, h);
       c.session.Host().FitToData();
     }},
    {"mouse", "mouse X Y",
     [](Context& c, std::string_view args) {
       const auto [x, y] = Pair<std::int32_t>(c, args);
       c.session.Host().SetMousePosition(x, y);
     }},
    {"lbutton", "lbutton X Y",
     [](Context& c, std::string_view args) {
       const auto [x, y] = Pair<std::int32_t>(c, args);
       c.session.Host().LeftButtonDown(x, y);
     }},
    {"rbutton", "rbutton X Y",
     [](Context& c, std::string_view args) {
       const auto [x, y] = Pair<std::int32_t>(c, args);
       c.session.Host().RightButtonDown(x, y);
     }},
    {"frame", "frame [N]",
     [](Context& c, std::string_view args) {
       const std::int32_t n = args.empty() ? 1 : Number<std::int32_t>(c, args);
       if (n < 1) Fail(c, "the number of frames must be at least 1");
       for (std::int32_t i = 0; i < n; ++i)
         c.session.Host().RenderFrame();
     }},
    {"answer", "answer yes|no",
     [](Context& c, std::string_view args) {
       if (args != "yes" && args != "no") Fail(c, "answer yes or no");
       c.session.Ui().answers.push_back(args == "yes" ? kAnswerYes : kAnswerNo);
     }},
    {"rows", "rows N,N,...", [](Context& c, std::string_view args) { SelectRows(c, args); }},
    {"perform", kPerformForm,
     [](Context& c, std::string_view args) {
       const PerformEntry* entry = FindPerformEntry(args);
       if (!entry) Fail(c, "no Perform entry named " + Quote(args));
       if (const auto refused = RefusedPerformEntry(c.panel, args)) Fail(c, *refused);
       // An action reports its failures in a message box, as with --perform.
       const std::size_t before = c.session.FailureBoxes();
       c.panel.PerformMenuEntry_Click(entry->code);
       c.failed = c.session.FailureBoxes() > before;
     }},
    {"output", "output PATH|cancel",
     [](Context& c, std::string_view args) {
       if (args.empty()) Fail(c, "output takes a path or cancel");
       c.session.Ui().savePaths.push_back(args == "cancel" ? std::string() : std::string(args));
     }},
    {"print", "print table|fields|query|count|tree|state|edit|NAME",
     [](Context& c, std::string_view args) { Print(c, args); }},
};

}  // namespace

void WriteError(std::ostream& err, const RuntimeError& error) {
  err << "error " << error.number() << ": ";
  WriteEscaped(err, error.description());
  err << " (";
  WriteEscaped(err, error.source());
  err << ")\n";
}

bool RunScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err) {
  bool ok = true;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    std::string_view rest = ScriptCommand(line);
    if (rest.empty()) continue;
    Context c{session, session.Panel(), out, "script line " + std::to_string(number), {}};
    const std::string_view name = NextWord(rest);
    const Command* command = nullptr;
    for (const Command& k : kCommands)
      if (k.name == name) command = &k;
    if (!command) Fail(c, "unknown command " + Quote(name));
    c.usage = command->usage;
    try {
      command->run(c, rest);
      if (c.failed) ok = false;
    } catch (const RuntimeError& e) {
      WriteError(err, e);
      ok = false;
    } catch (const SourceError& e) {
      // A layer that is not there fails its line; the script goes on.
      err << "vxsearch: " << c.where << ": " << e.what() << '\n';
      ok = false;
    }
  }
  return ok;
}

}  // namespace vx::cli
