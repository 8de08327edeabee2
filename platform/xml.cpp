#include "platform/xml.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/error.h"
#include "platform/pugi_xml_document.h"
#include "platform/text.h"

namespace vx {

std::string_view XmlNode::TagName() const {
  if (!IsElement()) Raise(err::kNoSuchMember);
  return impl_->TagName();
}

Variant XmlNode::GetAttribute(std::string_view name) const {
  return impl_ ? impl_->GetAttribute(name) : Variant::Null();
}

std::vector<XmlNode> XmlNode::ChildNodes() const {
  return impl_ ? impl_->ChildNodes() : std::vector<XmlNode>{};
}

namespace {

// A node of a PugiXmlDocument.
class PugiNode final : public XmlNodeImpl {
 public:
  explicit PugiNode(pugi::xml_node node) : node_(node) {}

  // The handle of `node`; empty for pugixml's empty node.
  static XmlNode Of(pugi::xml_node node) {
    return node ? XmlNode(std::make_shared<const PugiNode>(node)) : XmlNode();
  }

  bool IsElement() const override { return node_.type() == pugi::node_element; }
  std::string_view TagName() const override { return node_.name(); }
  Variant GetAttribute(std::string_view name) const override {
    for (auto a : node_.attributes())
      if (name == a.name()) return Variant(std::string(a.value()));
    return Variant::Null();
  }
  std::vector<XmlNode> ChildNodes() const override {
    std::vector<XmlNode> children;
    for (auto c : node_.children())
      children.push_back(Of(c));
    return children;
  }

 private:
  pugi::xml_node node_;
};

// Whether `c` is a character XML 1.0 allows in a document.
bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether every '&' in `raw` (text or an attribute value as written) starts a reference that
// is defined without a DTD: one of the five predefined entities, or a character reference to a
// character XML allows.
bool ReferencesAreDefined(std::string_view raw) {
  for (std::size_t amp = raw.find('&'); amp != std::string_view::npos;
       amp = raw.find('&', amp + 1)) {
    const std::size_t semi = raw.find(';', amp + 1);
    if (semi == std::string_view::npos) return false;
    const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") continue;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t code = 0;
    for (const char d : digits) {
      int value = -1;
      if (d >= '0' && d <= '9') value = d - '0';
      if (hex && d >= 'a' && d <= 'f') value = d - 'a' + 10;
      if (hex && d >= 'A' && d <= 'F') value = d - 'A' + 10;
      if (value < 0) return false;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    if (!IsXmlChar(code)) return false;
  }
  return true;
}

// The checks of well-formedness that the parser leaves out, on a document parsed without
// decoding references: every reference defined, no attribute twice in one element, an XML
// declaration only at the very start, no other processing instruction named "xml". Walks
// without recursion, so any nesting depth is fine.
bool PassesStrictChecks(const pugi::xml_document& raw, std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<pugi::xml_node> pending{raw};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      switch (child.type()) {
        case pugi::node_declaration:
          if (child != raw.first_child() || !text.starts_with("<?xml")) return false;
          break;
        case pugi::node_pi: {
          const std::string_view target = child.name();
          if (EqualsIgnoringAsciiCase(target, "xml")) return false;
          break;
        }
        case pugi::node_pcdata:
          if (!ReferencesAreDefined(child.value())) return false;
          break;
        case pugi::node_element: {
          std::unordered_set<std::string_view> names;
          for (const pugi::xml_attribute a : child.attributes()) {
            if (!names.insert(a.name()).second) return false;
            if (!ReferencesAreDefined(a.value())) return false;
          }
          pending.push_back(child);
          break;
        }
        default:
          break;
      }
    }
  }
  return true;
}

}  // namespace

bool PugiXmlDocument::LoadXml(std::string_view text) {
  // Comments and processing instructions are nodes of the document, as in a DOM; whitespace-only
  // text between elements is dropped, as a DOM load does by default. No DTD is processed, so
  // only the predefined entities are defined. Parsed as a fragment so that text outside the root
  // is seen and can be refused.
  constexpr unsigned kOptions = pugi::parse_default | pugi::parse_fragment | pugi::parse_comments |
                                pugi::parse_pi | pugi::parse_declaration;
  parseError_.clear();
  // Only memory running out makes the parser refuse a text that may be well-formed.
  const auto noted = [this](const pugi::xml_parse_result& result) {
    if (result.status == pugi::status_out_of_memory) parseError_ = result.description();
    return static_cast<bool>(result);
  };
  bool wellFormed = false;
  {
    // First as written (references not decoded), for the checks the parser does not make.
    pugi::xml_document raw;
    wellFormed = noted(raw.load_buffer(text.data(), text.size(), kOptions & ~pugi::parse_escapes,
                                       pugi::encoding_utf8)) &&
                 PassesStrictChecks(raw, text);
  }
  if (wellFormed) {
    const bool result =
        noted(doc_.load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8));
    int elements = 0;
    bool stray = false;
    for (auto c : doc_.children()) {
      if (c.type() == pugi::node_element)
        ++elements;
      else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
        stray = true;
    }
    // One root element and no text outside it, as well-formedness requires.
    wellFormed = result && elements == 1 && !stray;
  }
  if (!wellFormed) doc_.reset();
  return wellFormed;
}

XmlNode PugiXmlDocument::DocumentElement() const {
  return PugiNode::Of(doc_.document_element());
}

XmlNode PugiXmlDocument::SelectSingleNode(std::string_view path) const {
  try {
    return PugiNode::Of(doc_.select_node(std::string(path).c_str()).node());
  } catch (const pugi::xpath_exception& e) {
    throw RuntimeError(err::kInvalidProcedureCall, e.what(), "XmlDocument");
  }
}

void RegisterXmlDocument(ObjectRegistry& registry) {
  registry.Register(kXmlDocumentProgId, [] { return std::make_shared<PugiXmlDocument>(); });
}

}  // namespace vx
