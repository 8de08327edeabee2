// The pieces of the shape export that need no GDAL: the path in an export request, the fields
// of the exported table (from a layer's "LayerBaseInfo" schema, or guessed from an attribute
// text), field names shortened to what a dBASE table holds, and reading the fields of an
// attribute text.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {

// The longest field name a shapefile's table holds, in bytes.
inline constexpr std::size_t kMaxShapeFieldName = 10;

// The path an export request names: the text between its first "<FileName>" and its last
// "</FileName>", taken as it stands; nullopt when there is no such non-empty text.
std::optional<std::string> ExportRequestPath(std::string_view request);

// Shortens each name to at most `maxBytes` bytes (never inside a UTF-8 sequence) and makes the
// results distinct without regard to ASCII case: a name that collides with an earlier one is cut
// further and gets the first free suffix "_1", "_2", ... An empty name becomes "FIELD".
std::vector<std::string> ShortFieldNames(std::span<const std::string> names,
                                         std::size_t maxBytes = kMaxShapeFieldName);

// What a column of the exported table holds.
enum class ColumnKind { Text, Integer, Integer64, Real, Date };

// One column of the exported table, before its values are seen.
struct ShapeColumn {
  std::string key;   // the element name in the attribute texts
  std::string name;  // the field name wanted (shortened when written)
  ColumnKind kind = ColumnKind::Text;
  int width = 0;         // declared width (0: unknown)
  int precision = 0;     // declared decimals of a real (0: unknown)
  bool declared = true;  // the type comes from a schema; false: guessed from a type code

  friend bool operator==(const ShapeColumn&, const ShapeColumn&) = default;
};

// The columns of a layer's schema, in its order: String, Integer, Integer64, Real and Date
// keep their type, anything else is text.
std::vector<ShapeColumn> ColumnsFromLayerInfo(const LayerBaseInfo& info);

// One field of an attribute text as read.
struct AttributeTextField {
  std::string_view name;   // element name
  std::string_view type;   // the "t" attribute ("" when missing)
  std::string_view value;  // the element's text, entities decoded
};

// The columns an attribute text's fields imply, named after the elements: type code 1 integer,
// 2 real, anything else text; the width is the number after the comma of "t".
std::vector<ShapeColumn> ColumnsFromAttributeText(std::span<const AttributeTextField> fields);

// Reads attribute texts: the children of the first "FieldsData" element. One reader serves many
// texts; what it hands out stays valid until the next Read. A text in the plain form the viewer
// writes (the FieldsData element first and alone, its elements side by side, each with at most
// a "t" attribute and a value with no entities but the five named ones and no carriage return)
// is read by a scan of its own; any other goes to the XML parser.
class AttributeTextReader {
 public:
  // Who reads the texts: the scan where it can, or the XML parser always.
  enum class Reading { Fastest, Parser };
  explicit AttributeTextReader(Reading reading = Reading::Fastest) : reading_(reading) {}

  // Reads `text`; false (and no fields) when it is not well-formed XML with a FieldsData element.
  bool Read(std::string_view text);
  // The element children of the FieldsData element, in order.
  const std::vector<AttributeTextField>& Fields() const { return fields_; }

 private:
  // Reads buffer_ when it is in the plain form; false when it is not (fields_ then undefined).
  bool ReadPlain();

  Reading reading_;
  std::string buffer_;  // the text being read, parsed in place
  pugi::xml_document document_;
  std::vector<AttributeTextField> fields_;
};

}  // namespace vx::viewer
