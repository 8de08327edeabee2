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

#include "app/cli/output.h"
#include "app/cli/panel_commands.h"
#include "app/script/runner.h"
#include "com/control_objects.h"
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

using win::Bstr;
using win::Check;
using win::ComPtr;

// The client's back end: the panel's commands on the panel in this process, the host's
// through the host's COM server.
class ComCommands : public cli::PanelCommands {
 public:
  ComCommands(ComPtr<IKXApplication> app, VXSearch& panel, HeadlessUi& ui, std::ostream& out)
      : PanelCommands(panel, ui, out), app_(std::move(app)) {}

  using PanelCommands::Do;
  void Do(const commands::View& c) override { Host(app_->SetViewSize(c.width, c.height)); }
  void Do(const commands::Mouse& c) override { Host(app_->SetMousePosition(c.x, c.y)); }
  void Do(const commands::Press& c) override {
    Host(c.left ? app_->LeftButtonDown(c.x, c.y) : app_->RightButtonDown(c.x, c.y));
  }
  void Do(const commands::Frame& c) override {
    for (std::int32_t i = 0; i < c.count; ++i) {
      VARIANT_BOOL drawn = VARIANT_FALSE;
      Host(app_->RenderFrame(&drawn));
    }
  }

 protected:
  ItemId FindLayer(const std::string& layer) override {
    long item = 0;
    const HRESULT found = app_->FindLayer(Bstr(std::string_view(layer)).get(), &item);
    // A layer the scene does not hold is the script's fault, reported as vxsearch does.
    if (FAILED(found))
      throw commands::LineFailure(
          win::ErrorOfCall(found, app_.get(), IID_IKXApplication, "Kestrane").description());
    return static_cast<ItemId>(item);
  }
  void PrintFromHost(commands::Printed what) override {
    using commands::Printed;
    if (what == Printed::kTree) {
      Out() << HostText(&IKXApplication::TreeText);
    } else if (what == Printed::kEdit) {
      std::istringstream ids(HostText(&IKXApplication::EditSetText));
      for (std::string id; std::getline(ids, id, ',');)
        Out() << id << '\n';
    } else {
      commands::RefusePrint(what);
    }
  }

 private:
  void Host(HRESULT hr) { Check(hr, app_.get(), IID_IKXApplication, "Kestrane"); }
  // A text the host gives (its tree, its edit set).
  std::string HostText(HRESULT (STDMETHODCALLTYPE IKXApplication::*get)(BSTR*)) {
    Bstr text;
    Host((app_.get()->*get)(text.put()));
    return text.Utf8();
  }

  ComPtr<IKXApplication> app_;
};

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
    ComCommands host(app, panel, ui, std::cout);
    bool ok = true;
    try {
      host.Do(commands::Layer{layer});
      ok = commands::RunScript(host, script, std::cerr, "vxsearch");
    } catch (const commands::LineFailure& e) {
      std::cerr << "vxsearch: " << e.what() << '\n';
      return 3;
    } catch (const commands::ScriptUsageError& e) {
      std::cerr << "vxsearch: " << e.what() << '\n';
      return 2;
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
