// Our own XML document, over pugixml.
#pragma once

#include <string_view>

#include <pugixml.hpp>

#include "platform/xml.h"

namespace vx {

class PugiXmlDocument final : public XmlDocument {
 public:
  bool LoadXml(std::string_view text) override;
  XmlNode DocumentElement() const override;
  XmlNode SelectSingleNode(std::string_view path) const override;

 private:
  pugi::xml_document doc_;
};

}  // namespace vx
