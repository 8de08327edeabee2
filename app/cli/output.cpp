#include "app/cli/output.h"

#include <vector>

#include "app/cli/session.h"

namespace vx::cli {

namespace {

// The escape of `c` in TSV output; nullptr when it stands as it is.
const char* EscapeOf(char c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
  }
}

// Appends `text` escaped to `out`.
void AppendEscaped(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* escape = EscapeOf(text[i]);
    if (!escape) continue;
    out.append(text, from, i - from);
    out += escape;
    from = i + 1;
  }
  out.append(text, from);
}

}  // namespace

void WriteEscaped(std::ostream& out, std::string_view text) {
  std::string escaped;
  AppendEscaped(escaped, text);
  out.write(escaped.data(), static_cast<std::streamsize>(escaped.size()));
}

void WriteTable(std::ostream& out, const forms::ListView& list, bool selectedOnly) {
  // Each line is put together first and written in one call.
  std::string line = "Selected";
  for (int c = 1; c <= list.ColumnCount(); ++c) {
    line += '\t';
    AppendEscaped(line, list.ColumnText(c));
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
      if (c < cells.size()) AppendEscaped(line, cells[c]);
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

namespace {

std::string_view KindName(viewer::ItemKind kind) {
  switch (kind) {
    case viewer::ItemKind::Group:
      return "group";
    case viewer::ItemKind::Feature:
      return "feature";
    case viewer::ItemKind::Annotation:
      return "label";
    case viewer::ItemKind::Polygon:
      return "polygon";
    case viewer::ItemKind::Empty:
      break;
  }
  return "item";
}

}  // namespace

void WriteTree(std::ostream& out, const viewer::ObjectTree& tree) {
  // Iterative pre-order, so that any depth is fine.
  int depth = 0;
  ItemId id = tree.FirstChild(0);
  while (id != 0) {
    const viewer::ItemKind kind = tree.Kind(id);
    out << depth << '\t' << id << '\t' << KindName(kind) << '\t';
    WriteEscaped(out, tree.IsObject(id) ? tree.ObjectId(id) : tree.Name(id));
    out << '\t' << (tree.Visible(id) ? '1' : '0');
    if (kind == viewer::ItemKind::Polygon) {
      out << '\t';
      bool first = true;
      for (const viewer::Vertex& v : tree.Vertices(id)) {
        if (!first) out << ' ';
        first = false;
        out << FormatDouble(v.x) << ',' << FormatDouble(v.y);
      }
    }
    out << '\n';
    if (const ItemId child = tree.FirstChild(id); child != 0) {
      ++depth;
      id = child;
      continue;
    }
    while (id != 0 && tree.NextSibling(id) == 0) {
      id = tree.Parent(id);
      --depth;
    }
    if (id != 0) id = tree.NextSibling(id);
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
