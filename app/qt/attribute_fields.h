// A feature's fields read from its attribute text (the "FieldsData" element the viewer writes:
// one child element per field, its text the value): for the identify panel, the labels a layer's
// style draws and the names the object tree shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::qt {

// One field of a feature.
struct FieldValue {
  std::string name;   // the element's name
  std::string value;  // its text, unescaped
  int code = 0;       // the type code before the comma of its "t" attribute (0: text)
};

// The fields of an attribute text in order; none when it is no FieldsData element.
std::vector<FieldValue> FieldsOf(std::string_view attributeText);
// The value of field `name`; nullopt when the text has no such field.
std::optional<std::string> FieldOf(std::string_view attributeText, std::string_view name);
// The AnnotationID an annotated layer's feature names its label object by; empty when none.
std::string AnnotationIdOf(std::string_view attributeText);

}  // namespace vx::qt
