#include "app/cli/script_runner.h"

#include "app/cli/output.h"
#include "app/cli/panel_commands.h"
#include "viewer/tree/tree_text.h"

namespace vx::cli {

namespace {

// The session's back end: the panel's commands on its models, the host's on the reference
// viewer in this process.
class SessionCommands : public PanelCommands {
 public:
  SessionCommands(Session& session, std::ostream& out)
      : PanelCommands(session.Panel(), session.Ui(), out), session_(session) {}

  using PanelCommands::Do;
  void Do(const commands::View& command) override {
    // As a window opened at that size: the data fills it.
    session_.Host().Window().SetViewSize(command.width, command.height);
    session_.Host().FitToData();
  }
  void Do(const commands::Mouse& command) override {
    session_.Host().SetMousePosition(command.x, command.y);
  }
  void Do(const commands::Press& command) override {
    if (command.left)
      session_.Host().LeftButtonDown(command.x, command.y);
    else
      session_.Host().RightButtonDown(command.x, command.y);
  }
  void Do(const commands::Frame& command) override {
    for (std::int32_t i = 0; i < command.count; ++i)
      session_.Host().RenderFrame();
  }

 protected:
  ItemId FindLayer(const std::string& layer) override {
    try {
      return session_.FindLayer(layer);
    } catch (const SourceError& e) {
      // A layer that is not there fails its line; the script goes on.
      throw commands::LineFailure(e.what());
    }
  }
  void PrintFromHost(commands::Printed what) override {
    using commands::Printed;
    switch (what) {
      case Printed::kTree:
        Out() << viewer::TreeText(session_.Host().Tree());
        return;
      case Printed::kEdit:
        for (const ItemId id : session_.Host().EditSet())
          Out() << id << '\n';
        return;
      case Printed::kState:
        return WriteState(Out(), session_);
      default:
        commands::RefusePrint(what);
    }
  }

 private:
  Session& session_;
};

}  // namespace

bool RunScript(Session& session, std::istream& script, std::ostream& out, std::ostream& err) {
  SessionCommands commands(session, out);
  return commands::RunScript(commands, script, err, "vxsearch");
}

}  // namespace vx::cli
