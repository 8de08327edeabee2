// Fuzzes the import's field name cleaning and attribute text writer. The input is split at NUL
// bytes: the first half of the parts are field names, the rest field values. The cleaned names
// must be valid XML names, distinct without regard to case; the written text must be
// well-formed XML with one element per field, and the panel's cut must give back every value as
// escaped, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "catalogue/attribute_scan.h"
#include "platform/error.h"
#include "platform/pugi_xml_document.h"
#include "platform/text.h"
#include "platform/xml.h"
#include "viewer/tree/attribute_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (std::size_t at; (at = input.find('\0')) != std::string_view::npos;) {
    parts.emplace_back(input.substr(0, at));
    input.remove_prefix(at + 1);
  }
  parts.emplace_back(input);
  const std::size_t fieldCount = (parts.size() + 1) / 2;
  const std::vector<std::string> names(parts.begin(), parts.begin() + fieldCount);
  const std::vector<std::string_view> values(parts.begin() + fieldCount, parts.end());

  const std::vector<std::string> cleaned = vx::viewer::MakeXmlNames(names);
  if (cleaned.size() != names.size()) __builtin_trap();
  std::unordered_set<std::string> folded;
  std::vector<vx::viewer::AttributeField> fields;
  for (const std::string& name : cleaned) {
    vx::PugiXmlDocument doc;
    if (!doc.LoadXml("<" + name + "/>") || doc.DocumentElement().TagName() != name)
      __builtin_trap();
    if (!folded.insert(vx::LowerCase(name)).second) __builtin_trap();
    fields.push_back({name, vx::viewer::kTextCode, 0});
  }

  vx::viewer::AttributeTextWriter writer(fields);
  const std::string& text = writer.Write(values, "layer:1:label");
  vx::PugiXmlDocument doc;
  if (!doc.LoadXml(text)) __builtin_trap();
  const auto children = doc.SelectSingleNode("//FieldsData").ChildNodes();
  if (children.size() != fields.size()) __builtin_trap();
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i].TagName() != fields[i].xmlName) __builtin_trap();

  vx::FieldValueScanner scanner(text);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string escaped;
    if (i < values.size()) vx::viewer::AppendXmlEscaped(escaped, values[i]);
    if (scanner.Next() != escaped) __builtin_trap();
  }
  if (vx::CutAnnotationId(text) != "layer:1:label") __builtin_trap();
  return 0;
}
