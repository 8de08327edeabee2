// vxhost's back end of the script language (app/script): each command done through the
// panel's windows and the map window, as a user would do it.
#include <istream>

#include "app/script/back_end.h"
#include "app/script/runner.h"
#include "app/win/host_program.h"
#include "platform/win/text.h"

namespace vx::host {

namespace {

class HostCommands : public commands::BackEnd {
 public:
  explicit HostCommands(HostProgram& program) : p_(program) {}

  void Do(const commands::Layer& c) override {
    try {
      p_.AssignLayer(c.layer);
    } catch (const LayerError& e) {
      throw commands::LineFailure(e.message);
    }
  }
  void Do(const commands::Type& c) override { p_.Type(c.box, c.text); }
  void Do(const commands::Set& c) override { p_.SetText(c.box, c.text); }
  void Do(const commands::Select& c) override { p_.ClickEntry(c.index, false); }
  void Do(const commands::Click& c) override { p_.Click(c.name); }
  void Do(const commands::DblClick&) override {
    HWND list = p_.Window("SearchAttribute");
    p_.ClickEntry(static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)), true);
  }
  void Do(const commands::Key& c) override { p_.Key(c.box, c.code); }
  void Do(const commands::Resize& c) override { p_.ResizePanel(c.width, c.height); }
  void Do(const commands::Answer& c) override { p_.Robot().answers.push_back(c.yes); }
  void Do(const commands::Rows& c) override { p_.ClickRows(c.rows); }
  void Do(const commands::Perform& c) override {
    const std::size_t before = p_.Robot().FailureBoxes();
    if (!p_.Perform(WideFromUtf8(c.entry->caption)))
      throw commands::MalformedLine(UnavailablePerformEntry(c.entry->caption));
    // An action reports its failures in a message box, as with --perform.
    failed_ = p_.Robot().FailureBoxes() > before;
  }
  void Do(const commands::Output& c) override {
    p_.Robot().savePaths.push_back(c.path ? WideFromUtf8(*c.path) : std::wstring());
  }
  void Do(const commands::View& c) override { p_.View(c.width, c.height); }
  void Do(const commands::Mouse& c) override { p_.Mouse(c.x, c.y); }
  void Do(const commands::Press& c) override { p_.Press(c.left, c.x, c.y); }
  void Do(const commands::Frame& c) override { p_.Frames(c.count); }
  void Do(const commands::Print& c) override { p_.Print(c); }
  void Do(const commands::Screenshot& c) override { p_.Screenshot(c.path); }

  bool TakeFailure() override {
    const bool viewer = p_.TakeViewerFailure();
    return std::exchange(failed_, false) || viewer;
  }

 private:
  HostProgram& p_;
  bool failed_ = false;  // the last line's action reported a failure in a message box
};

}  // namespace

bool HostProgram::RunScript(std::istream& script) {
  HostCommands commands(*this);
  return commands::RunScript(commands, script, err_, "vxhost");
}

}  // namespace vx::host
