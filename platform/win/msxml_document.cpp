/*
 * Loads XML text through the MSXML component and hands its nodes out behind the XmlNodeImpl
 * interface. The document's constructor sets the parse options, so they hold for every load.
 * LoadXml returns false for a text the component refuses and for one with a document type; a
 * second parse by PugiXmlDocument then decides whether ParseError gets a reason, which stays empty
 * for a malformed text. Each node keeps its own COM reference to the component's node.
 */
#include "platform/win/msxml_document.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pugi_xml_document.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/com_variant.h"

namespace vx::win {

namespace {

constexpr std::string_view kSource = "msxml3.dll";

// IXMLDOMDocument2's identifier, which the import libraries do not carry.
constexpr IID kIXMLDOMDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// A node of an MsxmlDocument.
class MsxmlNode final : public XmlNodeImpl {
 public:
  // The element interface and tag name are fetched once, here, for elements only. For text,
  // comments and other nodes both stay empty, which is what IsElement and GetAttribute test.
  explicit MsxmlNode(ComPtr<IXMLDOMNode> node) : node_(std::move(node)) {
    DOMNodeType type = NODE_INVALID;
    Check(node_->get_nodeType(&type), node_.get(), IID_IXMLDOMNode, kSource);
    if (type == NODE_ELEMENT) {
      Bstr name;
      Check(node_->get_nodeName(name.put()), node_.get(), IID_IXMLDOMNode, kSource);
      tagName_ = name.Utf8();
      element_ = node_.As<IXMLDOMElement>(IID_IXMLDOMElement);
    }
  }

  // The handle of `node`; empty for none.
  static XmlNode Of(ComPtr<IXMLDOMNode> node) {
    return node ? XmlNode(std::make_shared<const MsxmlNode>(std::move(node))) : XmlNode();
  }

  bool IsElement() const override { return static_cast<bool>(element_); }
  std::string_view TagName() const override { return tagName_; }
  Variant GetAttribute(std::string_view name) const override {
    if (!element_) return Variant::Null();
    ComVariant value;
    Check(element_->getAttribute(Bstr(name).get(), value.put()), element_.get(), IID_IXMLDOMElement,
          kSource);
    // The component gives a missing attribute as a null variant, which becomes Null; an attribute
    // that is present but empty is still a string.
    return value.get()->vt == VT_BSTR ? FromComVariant(*value.get()) : Variant::Null();
  }
  std::vector<XmlNode> ChildNodes() const override {
    ComPtr<IXMLDOMNodeList> list;
    Check(node_->get_childNodes(list.put()), node_.get(), IID_IXMLDOMNode, kSource);
    long length = 0;
    Check(list->get_length(&length), list.get(), IID_IXMLDOMNodeList, kSource);
    std::vector<XmlNode> children;
    // The component's list is live, while the returned vector is a snapshot: nodes added or
    // removed later do not change it.
    for (long i = 0; i < length; ++i) {
      ComPtr<IXMLDOMNode> child;
      Check(list->get_item(i, child.put()), list.get(), IID_IXMLDOMNodeList, kSource);
      children.push_back(Of(std::move(child)));
    }
    return children;
  }

 private:
  ComPtr<IXMLDOMNode> node_;
  ComPtr<IXMLDOMElement> element_;  // the node's element interface; empty for other nodes
  std::string tagName_;
};

}  // namespace

MsxmlDocument::MsxmlDocument(ComPtr<IXMLDOMDocument> document) : document_(std::move(document)) {
  document_->put_async(VARIANT_FALSE);
  // Without validation, being well formed is enough for a text to load.
  document_->put_validateOnParse(VARIANT_FALSE);
  document_->put_resolveExternals(VARIANT_FALSE);
  // Refuses documents with a DTD where the component knows the property; older ones at least
  // resolve nothing outside the text.
  if (auto document2 = document_.As<IXMLDOMDocument2>(kIXMLDOMDocument2)) {
    ComVariant yes;
    yes.get()->vt = VT_BOOL;
    yes.get()->boolVal = VARIANT_TRUE;
    // The result is ignored on purpose: LoadXml looks for a document type itself after each load.
    document2->setProperty(Bstr(std::string_view("ProhibitDTD")).get(), *yes.get());
  }
}

bool MsxmlDocument::LoadXml(std::string_view text) {
  // Cleared first, so that the reason of an earlier refusal does not outlive a later load.
  parseError_.clear();
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check(document_->loadXML(Bstr(text).get(), &ok), document_.get(), IID_IXMLDOMDocument, kSource);
  if (ok == VARIANT_FALSE) {
    // The second parse costs time only when a load has failed. The component's reason is read
    // before anything else is loaded, as it describes the last load only.
    if (PugiXmlDocument().LoadXml(text)) parseError_ = RefusalReason();
    return false;
  }
  // A component that ignores ProhibitDTD has loaded the document type: refused all the same,
  // and the document emptied as for any failed load.
  ComPtr<IXMLDOMDocumentType> type;
  // A document without a type also answers with a success code, but with a null pointer, so both
  // are tested.
  if (SUCCEEDED(document_->get_doctype(type.put())) && type) {
    document_->loadXML(Bstr(std::string_view("")).get(), &ok);
    if (PugiXmlDocument().LoadXml(text)) parseError_ = "a document type declaration is not read";
    return false;
  }
  return true;
}

std::string MsxmlDocument::RefusalReason() const {
  ComPtr<IXMLDOMParseError> error;
  long code = 0;
  std::string reason;
  if (SUCCEEDED(document_->get_parseError(error.put())) && error) {
    Bstr text;
    if (SUCCEEDED(error->get_reason(text.put()))) reason = text.Utf8();
    error->get_errorCode(&code);
  }
  // The component ends its reasons with a line break; its code follows in hexadecimal.
  while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
    reason.pop_back();
  if (reason.empty()) reason = "error";
  // The code is printed as unsigned: -2147467259 gives 0x80004005, ten characters and the
  // terminator, which fit the buffer. An empty reason then reads "error (0x80004005)".
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  return reason + " (" + hex + ")";
}

XmlNode MsxmlDocument::DocumentElement() const {
  ComPtr<IXMLDOMElement> root;
  Check(document_->get_documentElement(root.put()), document_.get(), IID_IXMLDOMDocument, kSource);
  return MsxmlNode::Of(root.As<IXMLDOMNode>(IID_IXMLDOMNode));
}

XmlNode MsxmlDocument::SelectSingleNode(std::string_view path) const {
  ComPtr<IXMLDOMNode> node;
  Check(document_->selectSingleNode(Bstr(path).get(), node.put()), document_.get(),
        IID_IXMLDOMDocument, kSource);
  // A path that matches nothing leaves the node null, which Of turns into an empty handle.
  return MsxmlNode::Of(std::move(node));
}

}  // namespace vx::win
