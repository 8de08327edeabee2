/*
 * Parses a feature's attribute text anew on each call and copies out what is asked for. Each
 * public function owns the pugixml document that FieldsData loads, since the returned nodes point
 * into it. Text that does not parse gives an empty node, which reads as no children and empty
 * attributes.
 */
#include "app/qt/attribute_fields.h"

#include <charconv>
#include <pugixml.hpp>

namespace vx::qt {

namespace {

// The FieldsData element of `text`; an empty node when there is none.
pugi::xml_node FieldsData(pugi::xml_document& document, std::string_view text) {
  if (text.empty()) return {};
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
    return {};
  const pugi::xml_node root = document.document_element();
  return std::string_view(root.name()) == "FieldsData" ? root : pugi::xml_node();
}

int CodeOf(const pugi::xml_node& field) {
  // Parsing stops at the comma, so "3,10" gives 3; a missing attribute or one without a leading
  // number leaves 0.
  const std::string_view t = field.attribute("t").value();
  int code = 0;
  std::from_chars(t.data(), t.data() + t.size(), code);
  return code;
}

}  // namespace

std::vector<FieldValue> FieldsOf(std::string_view attributeText) {
  pugi::xml_document document;
  std::vector<FieldValue> fields;
  for (const pugi::xml_node& field : FieldsData(document, attributeText).children()) {
    if (field.type() != pugi::node_element) continue;
    fields.push_back({field.name(), field.text().get(), CodeOf(field)});
  }
  return fields;
}

std::optional<std::string> FieldOf(std::string_view attributeText, std::string_view name) {
  pugi::xml_document document;
  // The first of several fields with this name wins, and an empty field gives an empty string, not
  // nullopt.
  for (const pugi::xml_node& field : FieldsData(document, attributeText).children())
    if (field.type() == pugi::node_element && field.name() == name) return field.text().get();
  return std::nullopt;
}

std::string AnnotationIdOf(std::string_view attributeText) {
  pugi::xml_document document;
  return FieldsData(document, attributeText).attribute("AnnotationID").value();
}

}  // namespace vx::qt
