// vxhost's script: one command a line, as vxsearch's (blanks around a line dropped, "#" starts
// a comment), each done through the panel's windows and the map window.
#include <charconv>
#include <istream>

#include "app/cli/script_words.h"
#include "app/win/host_program.h"
#include "platform/win/text.h"

namespace vx::host {

namespace {

using cli::NextWord;
using cli::ScriptCommand;

int Number(std::string_view text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw UsageError{"\"" + std::string(text) + "\" is not a whole number"};
  return n;
}

std::pair<int, int> Pair(std::string_view args) {
  const int a = Number(NextWord(args));
  return {a, Number(args)};
}

void RunLine(HostProgram& p, std::string_view name, std::string_view args) {
  if (name == "layer") {
    p.AssignLayer(std::string(args));
  } else if (name == "type") {
    const std::string_view box = NextWord(args);
    p.Type(box, args);
  } else if (name == "set") {
    const std::string_view box = NextWord(args);
    p.SetText(box, args);
  } else if (name == "select") {
    if (NextWord(args) != "SearchAttribute") throw UsageError{"select takes SearchAttribute"};
    p.ClickEntry(Number(args), false);
  } else if (name == "click") {
    p.Click(args);
  } else if (name == "dblclick") {
    if (args != "SearchAttribute") throw UsageError{"dblclick takes SearchAttribute"};
    HWND list = p.Window("SearchAttribute");
    const auto index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
    if (index < 0) throw UsageError{"the field list has no entry selected to double-click"};
    p.ClickEntry(index, true);
  } else if (name == "key") {
    const std::string_view box = NextWord(args);
    p.Key(box, Number(args));
  } else if (name == "resize") {
    const auto [w, h] = Pair(args);
    p.ResizePanel(w, h);
  } else if (name == "view") {
    const auto [w, h] = Pair(args);
    p.View(w, h);
  } else if (name == "mouse") {
    const auto [x, y] = Pair(args);
    p.Mouse(x, y);
  } else if (name == "lbutton" || name == "rbutton") {
    const auto [x, y] = Pair(args);
    p.Press(name == "lbutton", x, y);
  } else if (name == "frame") {
    const int n = args.empty() ? 1 : Number(args);
    if (n < 1) throw UsageError{"the number of frames must be at least 1"};
    p.Frames(n);
  } else if (name == "answer") {
    if (args != "yes" && args != "no") throw UsageError{"answer yes or no"};
    p.Robot().answers.push_back(args == "yes");
  } else if (name == "rows") {
    std::vector<int> rows;
    while (!args.empty()) {
      const auto comma = args.find(',');
      rows.push_back(Number(args.substr(0, comma)));
      args = comma == std::string_view::npos ? std::string_view{} : args.substr(comma + 1);
    }
    p.ClickRows(rows);
  } else if (name == "perform") {
    const std::wstring caption = PerformCaption(args);
    if (caption.empty()) throw UsageError{"no Perform entry named \"" + std::string(args) + "\""};
    const std::size_t before = p.Robot().FailureBoxes();
    if (!p.Perform(caption))
      throw UsageError{"the Perform menu's \"" + Utf8FromWide(caption) + "\" cannot be chosen now"};
    // An action reports its failures in a message box, as with --perform.
    if (p.Robot().FailureBoxes() > before) throw false;
  } else if (name == "output") {
    if (args.empty()) throw UsageError{"output takes a path or cancel"};
    p.Robot().savePaths.push_back(args == "cancel" ? std::wstring() : WideFromUtf8(args));
  } else if (name == "print") {
    p.Print(args);
  } else if (name == "screenshot") {
    if (args.empty()) throw UsageError{"screenshot takes a file"};
    p.Screenshot(std::string(args));
  } else {
    throw UsageError{"unknown command \"" + std::string(name) + "\""};
  }
}

}  // namespace

bool HostProgram::RunScript(std::istream& script) {
  bool ok = true;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    std::string_view rest = ScriptCommand(line);
    if (rest.empty()) continue;
    const std::string_view name = NextWord(rest);
    try {
      RunLine(*this, name, rest);
    } catch (const RuntimeError& e) {
      WriteError(err_, e);
      ok = false;
    } catch (const LayerError& e) {
      err_ << "vxhost: script line " << number << ": " << e.message << '\n';
      ok = false;
    } catch (const UsageError& e) {
      throw UsageError{"script line " + std::to_string(number) + ": " + e.message};
    } catch (bool) {
      ok = false;
    }
    if (TakeViewerFailure()) ok = false;
  }
  return ok;
}

}  // namespace vx::host
