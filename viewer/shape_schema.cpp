#include "viewer/shape_schema.h"

#include <charconv>
#include <unordered_set>

namespace vx::viewer {

namespace {

constexpr std::string_view kOpen = "<FileName>";
constexpr std::string_view kClose = "</FileName>";

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut);
}

// `name` with ASCII capitals made small, for comparing as a dBASE table does.
std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return folded;
}

// The whole number at the start of `text`, or nullopt.
std::optional<int> LeadingNumber(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ExportRequestPath(std::string_view request) {
  const std::size_t open = request.find(kOpen);
  const std::size_t close = request.rfind(kClose);
  if (open == std::string_view::npos || close == std::string_view::npos) return std::nullopt;
  const std::size_t start = open + kOpen.size();
  if (close <= start) return std::nullopt;
  return std::string(request.substr(start, close - start));
}

std::vector<std::string> ShortFieldNames(std::span<const std::string> names, std::size_t maxBytes) {
  std::vector<std::string> out;
  out.reserve(names.size());
  std::unordered_set<std::string> taken;
  for (const std::string& original : names) {
    const std::string_view name = original.empty() ? std::string_view("FIELD") : original;
    std::string candidate(Utf8Prefix(name, maxBytes));
    for (int n = 1; !taken.insert(Folded(candidate)).second; ++n) {
      const std::string suffix = "_" + std::to_string(n);
      const std::size_t room = maxBytes > suffix.size() ? maxBytes - suffix.size() : 0;
      candidate = std::string(Utf8Prefix(name, room)) + suffix;
    }
    out.push_back(std::move(candidate));
  }
  return out;
}

std::vector<ShapeColumn> ColumnsFromLayerInfo(const LayerBaseInfo& info) {
  std::vector<ShapeColumn> columns;
  columns.reserve(info.fields.size());
  for (const LayerFieldInfo& f : info.fields) {
    ColumnKind kind = ColumnKind::Text;
    if (f.type == "Integer")
      kind = ColumnKind::Integer;
    else if (f.type == "Integer64")
      kind = ColumnKind::Integer64;
    else if (f.type == "Real")
      kind = ColumnKind::Real;
    else if (f.type == "Date")
      kind = ColumnKind::Date;
    columns.push_back({f.xmlName, f.name, kind, f.width, f.precision, true});
  }
  return columns;
}

std::vector<ShapeColumn> ColumnsFromAttributeText(std::span<const AttributeTextField> fields) {
  std::vector<ShapeColumn> columns;
  columns.reserve(fields.size());
  for (const AttributeTextField& f : fields) {
    const std::size_t comma = f.type.find(',');
    const std::optional<int> code = LeadingNumber(f.type.substr(0, comma));
    std::optional<int> width;
    if (comma != std::string_view::npos) width = LeadingNumber(f.type.substr(comma + 1));
    ColumnKind kind = ColumnKind::Text;
    if (code == 1) kind = ColumnKind::Integer;
    if (code == 2) kind = ColumnKind::Real;
    columns.push_back({std::string(f.name), std::string(f.name), kind,
                       width && *width > 0 ? *width : 0, 0, false});
  }
  return columns;
}

bool AttributeTextReader::Read(std::string_view text) {
  fields_.clear();
  buffer_.assign(text);
  const pugi::xml_parse_result parsed = document_.load_buffer_inplace(
      buffer_.data(), buffer_.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!parsed) return false;
  pugi::xml_node root = document_.document_element();
  if (std::string_view(root.name()) != "FieldsData")
    root = document_.find_node(
        [](pugi::xml_node n) { return std::string_view(n.name()) == "FieldsData"; });
  if (!root) return false;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    fields_.push_back({child.name(), child.attribute("t").value(), child.text().get()});
  }
  return true;
}

}  // namespace vx::viewer
