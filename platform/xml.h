// An XML DOM document over pugixml, with the part of the DOM the panel uses: load from text,
// the document element, single-node selection by XPath, child nodes, tag names and attributes.
// Nodes are light handles; an empty handle is valid and answers every question safely.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "platform/objects.h"
#include "platform/variant.h"

namespace vx {

// ProgID of the XML document.
inline constexpr std::string_view kXmlDocumentProgId = "MSXML.DOMDocument";

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(pugi::xml_node node) : node_(node) {}

  // Whether the handle refers to no node.
  bool IsEmpty() const { return !node_; }
  // Whether the node is an element.
  bool IsElement() const { return node_.type() == pugi::node_element; }
  // The element's tag name; error 438 on a node that is not an element (text, comment, ...).
  std::string_view TagName() const;
  // The attribute's value as a String variant; Null when the element has no such attribute.
  Variant GetAttribute(std::string_view name) const;
  // The node's children in document order (elements, text, CDATA, comments, processing
  // instructions).
  std::vector<XmlNode> ChildNodes() const;

 private:
  pugi::xml_node node_;
};

class XmlDocument : public Object {
 public:
  // Replaces the content with `text`. Returns whether it was well-formed (references to
  // entities other than the five predefined ones, an attribute twice in one element or a
  // misplaced XML declaration make it not so); when not, the document is left empty (no
  // document element).
  bool LoadXml(std::string_view text);
  // The root element; empty when nothing well-formed is loaded.
  XmlNode DocumentElement() const;
  // The first node matching the XPath `path` ("//FieldsData"); empty when none.
  XmlNode SelectSingleNode(std::string_view path) const;

 private:
  pugi::xml_document doc_;
};

// Registers XmlDocument under kXmlDocumentProgId.
void RegisterXmlDocument(ObjectRegistry& registry);

}  // namespace vx
