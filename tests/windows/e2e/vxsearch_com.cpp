// vxsearch_com: the panel driven from a script on Windows, as `vxsearch --script` drives it on
// Linux, with everything the panel reaches through COM: the host ("Kestrane.Application", a
// scene file as its data), the platform's XML document and script control. The commands and
// the output are vxsearch's, so that the two can be compared line by line.
//   vxsearch_com [--own-engines] [--layer NAME|ID] --script FILE SCENE
// --own-engines: our own XML document and script engine, as a control built with
// VX_WIN_OWN_ENGINES uses them.
// As vxsearch: the layer (the first group when none is named) is assigned before the script
// runs, and the result table (stdout) and the count display (stderr) are printed after it.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/output.h"
#include "app/cli/row_clicks.h"
#include "app/cli/script_words.h"
#include "com/control_objects.h"
#include "control/event_handlers.h"
#include "control/perform_entries.h"
#include "control/vxsearch.h"
#include "host/win/kestrane_com.h"
#include "platform/error.h"
#include "platform/headless_ui.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/platform_objects.h"
#include "platform/win/text.h"

namespace vx {
namespace {

using cli::ClickRowsOnly;
using cli::NextWord;
using win::Bstr;
using win::Check;
using win::ComPtr;

// A script line that cannot be run.
struct UsageError {
  std::string message;
};
// A layer the scene does not hold.
struct LayerError {
  std::string message;
};

struct Driver {
  ComPtr<IKXApplication> app;
  HeadlessUi& ui;
  VXSearch& panel;
  std::ostream& out;
};

int Number(std::string_view text) {
  try {
    std::size_t used = 0;
    const int n = std::stoi(std::string(text), &used);
    if (used == text.size()) return n;
  } catch (const std::exception&) {
  }
  throw UsageError{"\"" + std::string(text) + "\" is not a whole number"};
}

forms::TextBox& Box(Driver& d, std::string_view name) {
  auto* box = dynamic_cast<forms::TextBox*>(d.panel.FindControl(name));
  if (!box) throw UsageError{"no text box named \"" + std::string(name) + "\""};
  return *box;
}

// The host's tree (or, when not `tree`, its edit set) as text.
std::string HostText(Driver& d, bool tree) {
  Bstr text;
  Check(tree ? d.app->TreeText(text.put()) : d.app->EditSetText(text.put()), d.app.get(),
        IID_IKXApplication, "Kestrane");
  return text.Utf8();
}

void Print(Driver& d, std::string_view what) {
  if (what == "table") return cli::WriteTable(d.out, d.panel.ListView1);
  if (what == "fields") return cli::WriteFields(d.out, d.panel.SearchAttribute);
  if (what == "count") {
    d.out << d.panel.FoundObjects.Caption() << '\n';
    return;
  }
  if (what == "query") {
    cli::WriteEscaped(d.out, d.panel.Query.Text());
    d.out << '\n';
    return;
  }
  if (what == "tree") {
    d.out << HostText(d, true);
    return;
  }
  if (what == "edit") {
    std::istringstream ids(HostText(d, false));
    for (std::string id; std::getline(ids, id, ',');)
      d.out << id << '\n';
    return;
  }
  const forms::Control* control = d.panel.FindControl(what);
  if (const auto* box = dynamic_cast<const forms::TextBox*>(control)) {
    cli::WriteEscaped(d.out, box->Text());
  } else if (control && control->Kind() == forms::ControlKind::Label) {
    cli::WriteEscaped(d.out, control->Caption());
  } else {
    throw UsageError{"nothing to print named \"" + std::string(what) + "\""};
  }
  d.out << '\n';
}

void SelectRows(Driver& d, std::string_view list) {
  std::vector<std::int64_t> rows;
  while (!list.empty()) {
    const auto comma = list.find(',');
    rows.push_back(Number(list.substr(0, comma)));
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  ClickRowsOnly(d.panel, rows);
}

void Run(Driver& d, std::string_view name, std::string_view args) {
  const auto host = [&d](HRESULT hr) { Check(hr, d.app.get(), IID_IKXApplication, "Kestrane"); };
  if (name == "layer") {
    long item = 0;
    const HRESULT found = d.app->FindLayer(Bstr(args).get(), &item);
    // A layer the scene does not hold is the script's fault, reported as vxsearch does.
    if (FAILED(found))
      throw LayerError{
          win::ErrorOfCall(found, d.app.get(), IID_IKXApplication, "Kestrane").description()};
    d.panel.SetLayerID(std::to_string(item));
  } else if (name == "type") {
    Box(d, NextWord(args)).Type(args);
  } else if (name == "set") {
    Box(d, NextWord(args)).SetText(args);
  } else if (name == "select") {
    if (NextWord(args) != "SearchAttribute") throw UsageError{"select takes SearchAttribute"};
    d.panel.SearchAttribute.SetListIndex(Number(args));
    d.panel.SearchAttribute_Click();
  } else if (name == "click") {
    const PanelEventHandler click = ClickHandlerNamed(args);
    if (!click) throw UsageError{"nothing to click named \"" + std::string(args) + "\""};
    click(d.panel);
  } else if (name == "dblclick") {
    d.panel.SearchAttribute_DblClick();
  } else if (name == "key") {
    const std::string_view box = NextWord(args);
    const int code = Number(args);
    if (const PanelKeyHandler press = KeyPressHandlerNamed(box)) press(d.panel, code);
    Box(d, box).ReceiveKey(code);
  } else if (name == "resize") {
    const int w = Number(NextWord(args));
    d.panel.Resize(static_cast<float>(w), static_cast<float>(Number(args)));
  } else if (name == "view") {
    const int w = Number(NextWord(args));
    host(d.app->SetViewSize(w, Number(args)));
  } else if (name == "mouse") {
    const int x = Number(NextWord(args));
    host(d.app->SetMousePosition(x, Number(args)));
  } else if (name == "lbutton" || name == "rbutton") {
    const int x = Number(NextWord(args));
    const int y = Number(args);
    host(name == "lbutton" ? d.app->LeftButtonDown(x, y) : d.app->RightButtonDown(x, y));
  } else if (name == "frame") {
    const int n = args.empty() ? 1 : Number(args);
    for (int i = 0; i < n; ++i) {
      VARIANT_BOOL drawn = VARIANT_FALSE;
      host(d.app->RenderFrame(&drawn));
    }
  } else if (name == "answer") {
    d.ui.answers.push_back(args == "yes" ? kAnswerYes : kAnswerNo);
  } else if (name == "rows") {
    SelectRows(d, args);
  } else if (name == "perform") {
    const PerformEntry* entry = FindPerformEntry(args);
    if (!entry) throw UsageError{"no Perform entry named \"" + std::string(args) + "\""};
    d.panel.PerformMenuEntry_Click(entry->code);
  } else if (name == "output") {
    d.ui.savePaths.push_back(args == "cancel" ? std::string() : std::string(args));
  } else if (name == "print") {
    Print(d, args);
  } else {
    throw UsageError{"unknown command \"" + std::string(name) + "\""};
  }
}

// A run-time error as vxsearch prints it.
void WriteError(const RuntimeError& e) {
  std::cerr << "error " << e.number() << ": ";
  cli::WriteEscaped(std::cerr, e.description());
  std::cerr << " (";
  cli::WriteEscaped(std::cerr, e.source());
  std::cerr << ")\n";
}

int Main(int argc, char** argv) {
  std::string layer, scriptPath, scene;
  com::Engines engines = com::Engines::Platform;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--own-engines") {
      engines = com::Engines::Own;
    } else if (a == "--layer" && i + 1 < argc) {
      layer = argv[++i];
    } else if (a == "--script" && i + 1 < argc) {
      scriptPath = argv[++i];
    } else if (scene.empty()) {
      scene = a;
    } else {
      scene.clear();
      break;
    }
  }
  if (scriptPath.empty() || scene.empty()) {
    std::cerr << "usage: vxsearch_com [--own-engines] [--layer NAME|ID] --script FILE SCENE\n";
    return 2;
  }
  std::ifstream script(scriptPath, std::ios::binary);
  if (!script) {
    std::cerr << "vxsearch_com: cannot read script " << scriptPath << '\n';
    return 3;
  }
  try {
    ObjectRegistry registry;
    com::RegisterControlObjects(registry, engines);
    // The host application the panel connects to: this process's viewer, reached through COM.
    const auto app = win::CreateComObject(kHostProgId).As<IKXApplication>(IID_IKXApplication);
    if (!app) Raise(err::kCantCreateObject);
    Check(app->LoadScene(Bstr(std::string_view(scene)).get()), app.get(), IID_IKXApplication,
          "Kestrane");
    HeadlessUi ui;
    ui.onMessage = [](const HeadlessUi::Message& m) { cli::WriteMessage(std::cerr, m); };
    VXSearch panel(registry, ui);
    Driver d{app, ui, panel, std::cout};
    bool ok = true;
    try {
      Run(d, "layer", layer);
    } catch (const LayerError& e) {
      std::cerr << "vxsearch: " << e.message << '\n';
      return 3;
    }
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string_view rest = line;
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
      if (rest.empty() || rest.front() == '#') continue;
      const std::string_view name = NextWord(rest);
      try {
        Run(d, name, rest);
      } catch (const RuntimeError& e) {
        WriteError(e);
        ok = false;
      } catch (const LayerError& e) {
        std::cerr << "vxsearch: script line " << number << ": " << e.message << '\n';
        ok = false;
      } catch (const UsageError& e) {
        std::cerr << "vxsearch: script line " << number << ": " << e.message << '\n';
        return 2;
      }
    }
    cli::WriteTable(std::cout, panel.ListView1);
    std::cout.flush();
    std::cerr << "count: " << panel.FoundObjects.Caption() << '\n';
    return ok ? 0 : 1;
  } catch (const RuntimeError& e) {
    std::cerr << "vxsearch_com: error " << e.number() << ": " << e.description() << " ("
              << e.source() << ")\n";
    return 1;
  }
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const int status = vx::Main(argc, argv);
  CoUninitialize();
  return status;
}
