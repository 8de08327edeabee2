#include "viewer/attribute_text.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>

#include "platform/text.h"

namespace vx::viewer {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One decoded UTF-8 sequence: its code point (-1 when ill-formed) and its length in bytes
// (1 for an ill-formed byte, so that decoding resumes at the next byte).
struct CodePoint {
  std::int32_t value;
  std::size_t length;
};

// Decodes the sequence that starts at `text[i]`.
CodePoint Decode(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  std::int32_t value = 0;
  std::int32_t minimum = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, value = b0 & 0x1F, minimum = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, value = b0 & 0x0F, minimum = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, value = b0 & 0x07, minimum = 0x10000;
  } else {
    return {-1, 1};
  }
  if (i + length > text.size()) return {-1, 1};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return {-1, 1};
    value = (value << 6) | (b & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {-1, 1};
  return {value, length};
}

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
  if (name.size() < 3) return false;
  return (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' && (name[2] | 0x20) == 'l';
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
          const CodePoint cp = Decode(value, i);
          if (cp.value < 0) {
            out += kReplacement;
          } else if (cp.value != 0xFFFE && cp.value != 0xFFFF) {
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
    const CodePoint cp = Decode(name, i);
    if (first && cp.value >= 0 && !IsNameStart(cp.value) && IsNameChar(cp.value)) out += '_';
    if (cp.value >= 0 && IsNameChar(cp.value)) {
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

AttributeTextWriter::AttributeTextWriter(std::span<const AttributeField> fields) {
  startTags_.reserve(fields.size());
  endTags_.reserve(fields.size());
  for (const AttributeField& field : fields) {
    std::string start = "<" + field.xmlName + " t=\"";
    start += std::to_string(field.code);
    start += ',';
    start += std::to_string(field.width);
    start += "\">";
    startTags_.push_back(std::move(start));
    endTags_.push_back("</" + field.xmlName + ">");
  }
}

void AttributeTextWriter::Begin(std::string_view annotationId) {
  text_.clear();
  next_ = 0;
  if (annotationId.empty()) {
    text_ += "<FieldsData>";
    return;
  }
  text_ += "<FieldsData AnnotationID=\"";
  AppendEscaped(text_, annotationId, true);
  text_ += "\">";
}

void AttributeTextWriter::Add(std::string_view value) {
  if (next_ >= startTags_.size())
    throw std::out_of_range("attribute text: more values than fields");
  text_ += startTags_[next_];
  AppendXmlEscaped(text_, value);
  text_ += endTags_[next_];
  ++next_;
}

const std::string& AttributeTextWriter::Finish() {
  while (next_ < startTags_.size())
    Add({});
  text_ += "</FieldsData>";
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
