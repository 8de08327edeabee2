#include "viewer/tree/attribute_text.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>

#include "platform/text.h"

namespace vx::viewer {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Whether `c` may start an XML name (XML 1.0 fifth edition; ':' left out on purpose, since a
// colon makes a namespace prefix).
bool IsNameStart(std::int32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Whether `c` may stand in an XML name after its first character.
bool IsNameChar(std::int32_t c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Whether the name starts with "xml" in any case (such names are reserved).
bool HasXmlPrefix(std::string_view name) {
  return StartsWithIgnoringAsciiCase(name, "xml");
}

// The name folded for comparing without case, as the panel folds a field reference and the
// column headers it compares it with (Basic's LCase, all scripts).
std::string FoldCase(std::string_view name) {
  return LowerCase(name);
}

// Which bytes may be copied into element text as they are: printable ASCII but & < >, and
// tab, line feed and carriage return.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b)
    plain[b] = true;
  for (const char c : {'&', '<', '>'})
    plain[static_cast<unsigned char>(c)] = false;
  plain['\t'] = plain['\n'] = plain['\r'] = true;
  return plain;
}();

// Appends `value` escaped for element text, or, with `attribute`, for an attribute value in
// double quotes (which escapes the double quote too).
void AppendEscaped(std::string& out, std::string_view value, bool attribute) {
  std::size_t i = 0;
  while (i < value.size()) {
    // Copy the longest run of bytes that need nothing.
    std::size_t run = i;
    while (run < value.size() && kPlainBytes[static_cast<unsigned char>(value[run])] &&
           !(attribute && value[run] == '"'))
      ++run;
    out.append(value.data() + i, run - i);
    i = run;
    if (i == value.size()) break;
    const auto b = static_cast<unsigned char>(value[i]);
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (b >= 0x80) {
          const Utf8Char cp = DecodeUtf8(value, i);
          if (!cp.wellFormed) {
            out += kReplacement;
          } else if (cp.code != 0xFFFE && cp.code != 0xFFFF) {
            out.append(value.data() + i, cp.length);
          }
          i += cp.length;
          continue;
        }
        break;  // another C0 control character: dropped
    }
    ++i;
  }
}

}  // namespace

std::string MakeXmlName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  bool first = true;
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Char cp = DecodeUtf8(name, i);
    const auto code = static_cast<std::int32_t>(cp.code);
    if (first && cp.wellFormed && !IsNameStart(code) && IsNameChar(code)) out += '_';
    if (cp.wellFormed && IsNameChar(code)) {
      out.append(name.substr(i, cp.length));
    } else {
      out += '_';
    }
    first = false;
    i += cp.length;
  }
  if (out.empty() || HasXmlPrefix(out)) out.insert(out.begin(), '_');
  return out;
}

std::vector<std::string> MakeXmlNames(std::span<const std::string> names) {
  std::vector<std::string> cleaned;
  cleaned.reserve(names.size());
  std::unordered_set<std::string> taken;  // folded names of every cleaned name and suffix given
  for (const std::string& name : names) {
    cleaned.push_back(MakeXmlName(name));
    taken.insert(FoldCase(cleaned.back()));
  }
  std::unordered_set<std::string> kept;  // folded names already handed out
  for (std::string& name : cleaned) {
    std::string folded = FoldCase(name);
    if (kept.insert(folded).second) continue;
    for (int n = 2;; ++n) {
      std::string candidate = name + '_' + std::to_string(n);
      std::string foldedCandidate = FoldCase(candidate);
      if (taken.insert(foldedCandidate).second) {
        kept.insert(std::move(foldedCandidate));
        name = std::move(candidate);
        break;
      }
    }
  }
  return cleaned;
}

void AppendXmlEscaped(std::string& out, std::string_view value) {
  AppendEscaped(out, value, false);
}

void AppendXmlAttributeEscaped(std::string& out, std::string_view value) {
  AppendEscaped(out, value, true);
}

AttributeLayout::AttributeLayout(std::span<const AttributeField> fields) {
  startTags_.reserve(fields.size());
  endTags_.reserve(fields.size());
  tagBytes_ = std::string_view("<FieldsData></FieldsData>").size();
  for (const AttributeField& field : fields) {
    std::string start = "<" + field.xmlName + " t=\"";
    start += std::to_string(field.code);
    start += ',';
    start += std::to_string(field.width);
    start += "\">";
    std::string end = "</" + field.xmlName + ">";
    tagBytes_ += start.size() + end.size();
    startTags_.push_back(std::move(start));
    endTags_.push_back(std::move(end));
  }
  for (std::size_t i = 0; i < fields.size(); ++i)
    between_.push_back(endTags_[i] +
                       (i + 1 < fields.size() ? startTags_[i + 1] : std::string("</FieldsData>")));
}

void AttributeLayout::Open(std::string& out, const std::string_view* escapedAnnotationId) const {
  if (!escapedAnnotationId) {
    out += "<FieldsData>";
    return;
  }
  out += "<FieldsData AnnotationID=\"";
  out += *escapedAnnotationId;
  out += "\">";
}

AttributeTextWriter::AttributeTextWriter(std::span<const AttributeField> fields)
    : layout_(std::make_shared<const AttributeLayout>(fields)) {}

void AttributeTextWriter::Begin(std::string_view annotationId) {
  text_.clear();
  next_ = 0;
  if (annotationId.empty()) {
    layout_->Open(text_, nullptr);
    return;
  }
  std::string escaped;
  AppendXmlAttributeEscaped(escaped, annotationId);
  const std::string_view view(escaped);
  layout_->Open(text_, &view);
}

void AttributeTextWriter::Add(std::string_view value) {
  if (next_ >= layout_->FieldCount())
    throw std::out_of_range("attribute text: more values than fields");
  text_ += layout_->StartTag(next_);
  AppendXmlEscaped(text_, value);
  text_ += layout_->EndTag(next_);
  ++next_;
}

const std::string& AttributeTextWriter::Finish() {
  while (next_ < layout_->FieldCount())
    Add({});
  AttributeLayout::Close(text_);
  return text_;
}

const std::string& AttributeTextWriter::Write(std::span<const std::string_view> values,
                                              std::string_view annotationId) {
  Begin(annotationId);
  for (const std::string_view value : values)
    Add(value);
  return Finish();
}

}  // namespace vx::viewer
