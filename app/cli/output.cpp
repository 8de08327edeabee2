#include "app/cli/output.h"

#include <vector>

#include "app/cli/session.h"
#include "platform/line_escape.h"

namespace vx::cli {

void WriteEscaped(std::ostream& out, std::string_view text) {
  std::string escaped;
  AppendLineEscaped(escaped, text);
  out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
}

void WriteTable(std::ostream& out, const forms::ListView& list, bool selectedOnly) {
  // Each line is put together first and written in one call.
  std::string line = "Selected";
  for (int c = 1; c <= list.ColumnCount(); ++c) {
    line += '\t';
    AppendLineEscaped(line, list.ColumnText(c));
  }
  line += '\n';
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  std::vector<std::string_view> cells;
  const auto columns = static_cast<std::size_t>(list.ColumnCount());
  for (std::int64_t r = 1; r <= list.RowCount(); ++r) {
    if (selectedOnly && !list.Selected(r)) continue;
    line.assign(1, list.Selected(r) ? '1' : '0');
    list.RowCells(r, cells);
    for (std::size_t c = 0; c < columns; ++c) {
      line += '\t';
      if (c < cells.size()) AppendLineEscaped(line, cells[c]);
    }
    line += '\n';
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
}

void WriteFields(std::ostream& out, const forms::ListBox& fields) {
  for (int i = 0; i < fields.ListCount(); ++i) {
    out << i << '\t';
    WriteEscaped(out, fields.List(i));
    out << '\t' << fields.ItemData(i) << '\n';
  }
}

void WriteState(std::ostream& out, Session& session) {
  const viewer::ViewerHost& host = session.Host();
  const VXSearch& p = session.Panel();
  const std::optional<Variant> param500 = host.RenderParam(500);
  const auto line = [&out](std::string_view name, const std::string& value) {
    out << name << '\t';
    WriteEscaped(out, value);
    out << '\n';
  };
  line("RenderLockDepth", std::to_string(host.RenderLockDepth()));
  line("TreeUpdatesSuspended", std::to_string(host.TreeUpdatesSuspended()));
  line("Param500", param500 ? ToText(*param500) : std::string());
  line("MousePointer", std::to_string(session.Ui().MousePointer()));
  line("MouseMode", std::to_string(host.MouseMode()));
  line("SelectedCount", std::to_string(p.SelectedCount));
  line("PickState", std::to_string(p.PickState));
  line("AreaMode", std::to_string(p.AreaMode));
  line("LayerID", p.LayerID);
  line("BaseLayerID", p.BaseLayerID);
  line("HasAnnotations", p.HasAnnotations ? "1" : "0");
}

void WriteMessage(std::ostream& err, const HeadlessUi::Message& message) {
  err << "message: ";
  WriteEscaped(err, message.text);
  if (!message.title.empty()) {
    err << " [";
    WriteEscaped(err, message.title);
    err << ']';
  }
  err << '\n';
}

}  // namespace vx::cli
