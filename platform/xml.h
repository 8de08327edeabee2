// The XML DOM document the panel creates by ProgID, with the part of the DOM it uses: load from
// text, the document element, single-node selection by XPath, child nodes, tag names and
// attributes. Nodes are light handles; an empty handle is valid and answers every question
// safely. Our own document is PugiXmlDocument (platform/pugi_xml_document.h); the Windows build
// also offers the platform's own behind the same interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects.h"
#include "platform/variant.h"

namespace vx {

// ProgID of the XML document.
inline constexpr std::string_view kXmlDocumentProgId = "MSXML.DOMDocument";

class XmlNode;

// One node as a document implementation exposes it.
class XmlNodeImpl {
 public:
  virtual ~XmlNodeImpl() = default;
  // Whether the node is an element.
  virtual bool IsElement() const = 0;
  // The element's tag name (only asked of elements).
  virtual std::string_view TagName() const = 0;
  // The attribute's value as a String variant; Null when there is none.
  virtual Variant GetAttribute(std::string_view name) const = 0;
  // The node's children in document order.
  virtual std::vector<XmlNode> ChildNodes() const = 0;
};

class XmlNode {
 public:
  XmlNode() = default;
  explicit XmlNode(std::shared_ptr<const XmlNodeImpl> impl) : impl_(std::move(impl)) {}

  // Whether the handle refers to no node.
  bool IsEmpty() const { return !impl_; }
  // Whether the node is an element.
  bool IsElement() const { return impl_ && impl_->IsElement(); }
  // The element's tag name; error 438 on a node that is not an element (text, comment, ...).
  std::string_view TagName() const;
  // The attribute's value as a String variant; Null when the element has no such attribute.
  Variant GetAttribute(std::string_view name) const;
  // The node's children in document order (elements, text, CDATA, comments, processing
  // instructions).
  std::vector<XmlNode> ChildNodes() const;

 private:
  std::shared_ptr<const XmlNodeImpl> impl_;
};

class XmlDocument : public Object {
 public:
  // Replaces the content with `text`. Returns whether it was well-formed (references to
  // entities other than the five predefined ones, an attribute twice in one element or a
  // misplaced XML declaration make it not so); when not, the document is left empty (no
  // document element).
  virtual bool LoadXml(std::string_view text) = 0;
  // Why the last LoadXml refused a text that is well-formed (a limit of the document's own,
  // such as the length of one text, or its memory); empty when the text loaded or was not
  // well-formed.
  virtual std::string ParseError() const = 0;
  // The root element; empty when nothing well-formed is loaded.
  virtual XmlNode DocumentElement() const = 0;
  // The first node matching the XPath `path` ("//FieldsData"); empty when none.
  virtual XmlNode SelectSingleNode(std::string_view path) const = 0;
};

// Registers our own document (PugiXmlDocument) under kXmlDocumentProgId.
void RegisterXmlDocument(ObjectRegistry& registry);

}  // namespace vx
