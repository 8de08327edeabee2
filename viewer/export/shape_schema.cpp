/*
 * Turns text into the export's inputs: a request into a path, a schema or a sample attribute text
 * into columns, and long names into distinct short ones. Attribute texts are read in two stages: a
 * strict scan takes the plain form, and whatever it refuses is read again from the start by
 * pugixml. Both stages work in place in the reader's buffer, so the fields are views that the next
 * Read invalidates.
 */
#include "viewer/export/shape_schema.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/text.h"

namespace vx::viewer {

namespace {

constexpr std::string_view kOpen = "<FileName>";
constexpr std::string_view kClose = "</FileName>";

// The whole number at the start of `text`, or nullopt.
std::optional<int> LeadingNumber(std::string_view text) {
  // from_chars skips no blanks and stops at the first non-digit: "12abc" gives 12, while " 12", an
  // empty text and a number too large for int give nullopt.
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
  // Covers both an empty path and a closing tag that stands before the opening one. In
  // "<FileName>a.shp</FileName>" start is 10 and close is 15, which leaves the five characters of
  // the path.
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
    // The set holds lower-case forms, so "Name" and "NAME" collide, while the output keeps its
    // case. With 10 bytes, "POPULATION1" and "POPULATION2" both shorten to "POPULATION"; the
    // second then gets 8 bytes of its name plus the suffix, "POPULATI_1". Each retry cuts the full
    // name anew, so suffixes don't pile up.
    for (int n = 1; !taken.insert(AsciiLowerCase(candidate)).second; ++n) {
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
    // "2,12" gives a real of width 12. Without a comma the whole text is the code and the width
    // stays 0, as it does for a zero or negative width.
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

namespace {

// Whether an XML parser takes `c` as the first character of a name (letters, '_' and every byte
// of a character outside ASCII; ':' is left to the parser).
bool NameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}
// Whether it takes `c` within a name.
bool NameCharacter(unsigned char c) {
  return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Decodes the entities of the text [at, end) in place: the five named ones; returns its new end,
// or nullptr for any other use of '&'.
char* DecodeNamedEntities(char* at, char* end) {
  constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  // Writing over the source works because an entity is longer than its character, so `out` never
  // passes `at`. Output is not scanned again: "&amp;lt;" becomes "&lt;" and stays so.
  char* out = at;
  while (at < end) {
    if (*at != '&') {
      *out++ = *at++;
      continue;
    }
    const std::string_view rest(at, static_cast<std::size_t>(end - at));
    const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                     [&rest](const auto& e) { return rest.starts_with(e.first); });
    if (entity == std::end(kEntities)) return nullptr;
    *out++ = entity->second;
    at += entity->first.size();
  }
  return out;
}

}  // namespace

bool AttributeTextReader::ReadPlain() {
  char* at = buffer_.data();
  char* const end = at + buffer_.size();
  // Moves `at` only on a full match, so after a failed take another form can be tried at the same
  // place.
  const auto take = [&](std::string_view expected) {
    if (static_cast<std::size_t>(end - at) < expected.size() ||
        std::string_view(at, expected.size()) != expected)
      return false;
    at += expected.size();
    return true;
  };
  // Up to a closing quote, over characters that stand for themselves in an attribute.
  const auto quoted = [&]() -> std::optional<std::string_view> {
    const char* from = at;
    while (at < end && *at != '"') {
      // Tabs and line breaks are refused because the parser turns them into blanks within an
      // attribute.
      if (*at == '<' || *at == '&' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\0')
        return std::nullopt;
      ++at;
    }
    if (at == end) return std::nullopt;
    return std::string_view(from, static_cast<std::size_t>(at++ - from));
  };
  if (!take("<FieldsData")) return false;
  if (!take(">") && !(take(" AnnotationID=\"") && quoted() && take(">"))) return false;
  constexpr std::string_view kClose = "</FieldsData>";
  // A text that ends early matches neither this tag nor the "<" below, so the loop ends with
  // false.
  while (!take(kClose)) {
    // <NAME> or <NAME t="TYPE">, the value, </NAME>
    if (!take("<") || at == end || !NameStart(static_cast<unsigned char>(*at))) return false;
    const char* nameStart = at;
    while (at < end && NameCharacter(static_cast<unsigned char>(*at)))
      ++at;
    const std::string_view name(nameStart, static_cast<std::size_t>(at - nameStart));
    std::string_view type;
    if (!take(">")) {
      if (!take(" t=\"")) return false;
      const std::optional<std::string_view> t = quoted();
      if (!t || !take(">")) return false;
      type = *t;
    }
    char* valueStart = at;
    bool entities = false;
    while (at < end && *at != '<') {
      // The parser rewrites line ends that contain a carriage return, so such values are left to
      // it.
      if (*at == '\r' || *at == '\0') return false;
      entities = entities || *at == '&';
      ++at;
    }
    char* valueEnd = at;
    // A nested element, a comment or a CDATA section also stops the value at '<' and fails here,
    // which sends the text to the parser.
    if (!take("</") || !take(name) || !take(">")) return false;
    if (entities && !(valueEnd = DecodeNamedEntities(valueStart, valueEnd))) return false;
    fields_.push_back(
        {name, type,
         std::string_view(valueStart, static_cast<std::size_t>(valueEnd - valueStart))});
  }
  return at == end;
}

bool AttributeTextReader::Read(std::string_view text) {
  fields_.clear();
  buffer_.assign(text);
  if (reading_ == Reading::Fastest) {
    if (ReadPlain()) return true;
    // The scan may have stored some fields and decoded entities in the buffer before giving up, so
    // both start afresh.
    fields_.clear();
    buffer_.assign(text);
  }
  // parse_ws_pcdata keeps values made only of blanks, which the default flags drop and the scan
  // keeps.
  const pugi::xml_parse_result parsed = document_.load_buffer_inplace(
      buffer_.data(), buffer_.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!parsed) return false;
  pugi::xml_node root = document_.document_element();
  if (std::string_view(root.name()) != "FieldsData")
    root = document_.find_node(
        [](pugi::xml_node n) { return std::string_view(n.name()) == "FieldsData"; });
  if (!root) return false;
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    // With that flag, blanks between the elements become nodes of their own and are passed over
    // here.
    if (child.type() != pugi::node_element) continue;
    fields_.push_back({child.name(), child.attribute("t").value(), child.text().get()});
  }
  return true;
}

}  // namespace vx::viewer
