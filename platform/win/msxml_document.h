// The platform's XML DOM document ("MSXML.DOMDocument") behind the panel's XmlDocument, used
// through its DOM document interface. External entities and DTDs are not processed, as in our
// own document. A well-formed text the component refuses (libxml2, under wine's component,
// takes no text node longer than 10,000,000 bytes) is told apart from a malformed one by our own
// reader, and the component's reason is kept.
#pragma once

#include <string>
#include <string_view>

#include <msxml2.h>

#include "platform/win/com_ptr.h"
#include "platform/xml.h"

namespace vx::win {

class MsxmlDocument final : public XmlDocument {
 public:
  // Works on `document`, which the constructor sets up for loading from text.
  explicit MsxmlDocument(ComPtr<IXMLDOMDocument> document);

  bool LoadXml(std::string_view text) override;
  std::string ParseError() const override { return parseError_; }
  XmlNode DocumentElement() const override;
  XmlNode SelectSingleNode(std::string_view path) const override;

 private:
  // The component's reason for refusing the text just loaded.
  std::string RefusalReason() const;

  ComPtr<IXMLDOMDocument> document_;
  std::string parseError_;  // why the last load refused a well-formed text
};

}  // namespace vx::win
