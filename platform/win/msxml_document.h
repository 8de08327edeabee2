// The platform's XML DOM document ("MSXML.DOMDocument") behind the panel's XmlDocument, used
// through its DOM document interface. External entities and DTDs are not processed, as in our
// own document.
#pragma once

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
  XmlNode DocumentElement() const override;
  XmlNode SelectSingleNode(std::string_view path) const override;

 private:
  ComPtr<IXMLDOMDocument> document_;
};

}  // namespace vx::win
