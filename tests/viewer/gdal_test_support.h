// Helpers for the attribute text and import tests: reading attribute text back the way the
// search panel does (by the positions of the angle brackets) and the way an XML parser does.
#pragma once

#include <gtest/gtest.h>
#include <ogr_geometry.h>
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vx::viewer::testing {

// The values of `n` fields cut out of `text` by the panel's rule, with 1-based positions: from
// position 1, per field: the next '>' (end of the previous end tag or of the FieldsData start
// tag), the next '>' after it (end of the field's start tag), the next '<' after that (start of
// the end tag); the value is what lies between. `rest` receives the text from the start of the
// last value's end tag on.
// A missing '<' fails the test.
inline std::vector<std::string> PanelCut(std::string_view text, std::size_t n,
                                         std::string* rest = nullptr) {
  const auto find = [&](std::size_t start, char c) -> std::size_t {
    if (start < 1 || start > text.size()) return 0;
    const std::size_t p = text.find(c, start - 1);
    return p == std::string_view::npos ? 0 : p + 1;
  };
  std::vector<std::string> values;
  std::size_t pos = 1;
  for (std::size_t i = 0; i < n; ++i) {
    pos = find(pos, '>');
    pos = find(pos + 1, '>');
    const std::size_t q = find(pos + 1, '<');
    if (q == 0) {
      ADD_FAILURE() << "no '<' left for field " << i << " in " << text;
      return values;
    }
    values.emplace_back(text.substr(pos, q - pos - 1));
    pos = q;
  }
  if (rest) *rest = std::string(text.substr(pos - 1));
  return values;
}

// The annotation ID as the panel cuts it: after the first "AnnotationID" and two more characters
// up to the next double quote; empty when there is no "AnnotationID".
inline std::string PanelAnnotationId(std::string_view text) {
  const std::size_t p = text.find("AnnotationID");
  if (p == std::string_view::npos) return {};
  const std::size_t start = p + 14;
  const std::size_t q = text.find('"', start);
  EXPECT_NE(q, std::string_view::npos) << text;
  return std::string(text.substr(start, q - start));
}

// An attribute text as an XML parser reads it.
struct ParsedText {
  bool ok = false;                  // well-formed, with a FieldsData document element
  std::string annotationId;         // the AnnotationID attribute (decoded)
  std::vector<std::string> names;   // element names in order
  std::vector<std::string> types;   // "t" attributes in order
  std::vector<std::string> values;  // decoded element texts in order
};

// Parses `text` with pugixml and checks the layout the panel relies on: the FieldsData start
// tag first, every child an element, no self-closing tags.
inline ParsedText ParseText(const std::string& text) {
  ParsedText parsed;
  EXPECT_TRUE(text.starts_with("<FieldsData")) << text;
  EXPECT_EQ(text.find("/>"), std::string::npos) << "self-closing tag in " << text;
  pugi::xml_document doc;
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  EXPECT_TRUE(result) << result.description() << " in " << text;
  const pugi::xml_node root = doc.document_element();
  if (!result || std::string_view(root.name()) != "FieldsData") return parsed;
  parsed.ok = true;
  parsed.annotationId = root.attribute("AnnotationID").value();
  for (const pugi::xml_node child : root.children()) {
    EXPECT_EQ(child.type(), pugi::node_element) << text;
    parsed.names.emplace_back(child.name());
    parsed.types.emplace_back(child.attribute("t").value());
    parsed.values.emplace_back(child.text().get());
  }
  return parsed;
}

// The geometry `wkt` describes, where WKT may also write a coordinate as nan, inf or -inf (GDAL's
// WKT reader takes no such word): each is written as a marker first and put in place in the
// geometry's well-known binary. Null when `wkt` is no geometry.
inline OGRGeometry* ShapeOf(std::string wkt) {
  constexpr double kNan = 7.25e307, kInf = 7.5e307;  // markers no test coordinate has
  const struct {
    std::string_view word, marker;
    double mark, value;
  } words[] = {{"-inf", "-7.5e307", -kInf, -std::numeric_limits<double>::infinity()},
               {"inf", "7.5e307", kInf, std::numeric_limits<double>::infinity()},
               {"nan", "7.25e307", kNan, std::numeric_limits<double>::quiet_NaN()}};
  for (const auto& w : words)
    for (std::size_t at = wkt.find(w.word); at != std::string::npos; at = wkt.find(w.word))
      wkt.replace(at, w.word.size(), w.marker);
  OGRGeometry* marked = nullptr;
  if (OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &marked) != OGRERR_NONE) {
    delete marked;
    return nullptr;
  }
  std::vector<unsigned char> wkb(marked->WkbSize());
  marked->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso);
  delete marked;
  for (std::size_t i = 0; i + 8 <= wkb.size(); ++i) {
    for (const auto& w : words) {
      if (std::memcmp(wkb.data() + i, &w.mark, 8) == 0) std::memcpy(wkb.data() + i, &w.value, 8);
    }
  }
  OGRGeometry* shape = nullptr;
  if (OGRGeometryFactory::createFromWkb(wkb.data(), nullptr, &shape, wkb.size()) != OGRERR_NONE) {
    delete shape;
    return nullptr;
  }
  return shape;
}

}  // namespace vx::viewer::testing
