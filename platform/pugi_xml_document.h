// Our own XML document, over pugixml.
#pragma once

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/xml.h"

namespace vx {

class PugiXmlDocument final : public XmlDocument {
 public:
  bool LoadXml(std::string_view text) override;
  std::string ParseError() const override { return parseError_; }
  XmlNode DocumentElement() const override;
  XmlNode SelectSingleNode(std::string_view path) const override;

 private:
  pugi::xml_document doc_;
  std::string parseError_;  // why the last load failed when no fault of the text's
};

}  // namespace vx
