// Writing a feature's attribute text: the "FieldsData" XML the search panel reads its field list
// from and cuts its row values out of by the positions of the angle brackets. The layout is
// fixed: the FieldsData start tag comes first (no declaration before it), then one element per
// field in the layer's field order, `<NAME t="CODE,WIDTH">VALUE</NAME>`, with nothing between
// the elements, then the FieldsData end tag. An empty (or null) value is a start and an end tag,
// never a self-closing tag. On annotated layers the start tag reads
// `<FieldsData AnnotationID="LABEL-ID">`.
//
// The panel shows a value exactly as it stands between the tags, so values are written as plainly
// as well-formed XML 1.0 allows, with no '<' or '>' in them:
//   & < >             -> &amp; &lt; &gt; (the panel's scan needs the '>' escaped as well)
//   " ' tab, line feed, carriage return -> kept as they are
//   other C0 controls, U+FFFE, U+FFFF (not allowed in XML 1.0, not even as references) -> dropped
//   ill-formed UTF-8 (stray or truncated bytes, overlong forms, surrogates) -> U+FFFD
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/short_copy.h"

namespace vx::viewer {

// Type codes written before the comma of a field's "t" attribute.
inline constexpr int kTextCode = 0;     // text (also dates, times, lists and anything else)
inline constexpr int kIntegerCode = 1;  // 32- or 64-bit integer
inline constexpr int kRealCode = 2;     // floating point

// Makes one field name a valid XML element name: every character that may not stand in a name
// (space, punctuation, ':', ill-formed UTF-8) becomes '_'; a name that may not start as it does
// (digit, '-', '.', combining mark), an empty name and a name starting with "xml" in any case
// get a leading '_'. Letters outside ASCII are valid name characters and stay.
std::string MakeXmlName(std::string_view name);

// Cleans every name with MakeXmlName and makes the results distinct, ignoring case (the panel
// matches field names in lower case): the first of equal names keeps it, later ones get the
// first free suffix "_2", "_3", ... A name that was distinct after cleaning is never renamed.
std::vector<std::string> MakeXmlNames(std::span<const std::string> names);

// Appends `value` to `out` escaped as described at the top of this file.
void AppendXmlEscaped(std::string& out, std::string_view value);
// The same for an attribute value in double quotes: the double quote is escaped as well.
void AppendXmlAttributeEscaped(std::string& out, std::string_view value);

// One field as the attribute text declares it.
struct AttributeField {
  std::string xmlName;   // element name, already a valid XML name (see MakeXmlNames)
  int code = kTextCode;  // type code
  int width = 0;         // field width as the source declares it (0: unknown)
};

// The tags of one layer's attribute texts: a text is written from its values, already escaped,
// in the layout described at the top of this file.
class AttributeLayout {
 public:
  // Prepares the tags of `fields`, in this order.
  explicit AttributeLayout(std::span<const AttributeField> fields);

  // Appends the FieldsData start tag; with an annotation ID (escaped) as its attribute.
  void Open(std::string& out, const std::string_view* escapedAnnotationId) const;
  // Appends the element of field `index` with `escapedValue`.
  void Field(std::string& out, std::size_t index, std::string_view escapedValue) const {
    out += startTags_[index];
    out += escapedValue;
    out += endTags_[index];
  }
  // Writes the elements of every field with `values` (escaped; `next()` yields each in turn)
  // and the FieldsData end tag at `out`, which has room for them.
  template <typename Next>
  void PutFields(char* out, Next next) const {
    // Each value is followed by the text up to the next value: its end tag and the next start
    // tag, or the FieldsData end tag after the last one.
    if (startTags_.empty()) {
      Put(out, "</FieldsData>");
      return;
    }
    out = Put(out, startTags_[0]);
    for (const std::string& between : between_) {
      out = Put(out, next());
      out = Put(out, between);
    }
  }
  // Appends the FieldsData end tag.
  static void Close(std::string& out) { out += "</FieldsData>"; }

  // Number of fields.
  std::size_t FieldCount() const { return startTags_.size(); }
  // Bytes of every tag of one text without an annotation ID, values not counted.
  std::size_t TagBytes() const { return tagBytes_; }
  // The start tag of field `index`.
  const std::string& StartTag(std::size_t index) const { return startTags_[index]; }
  // The end tag of field `index`.
  const std::string& EndTag(std::size_t index) const { return endTags_[index]; }

 private:
  static char* Put(char* out, std::string_view text) {
    CopyShort(out, text.data(), text.size());
    return out + text.size();
  }

  std::vector<std::string> startTags_;  // `<NAME t="CODE,WIDTH">` per field
  std::vector<std::string> endTags_;    // `</NAME>` per field
  std::vector<std::string> between_;    // end tag of each field with the next start tag
  std::size_t tagBytes_ = 0;            // see TagBytes
};

// Writes the attribute texts of one layer into a buffer it keeps, so that writing many features
// reuses one allocation. The tags are built once, in the constructor.
class AttributeTextWriter {
 public:
  // Prepares the tags of `fields`, in this order.
  explicit AttributeTextWriter(std::span<const AttributeField> fields);

  // Starts a new text (dropping the previous one). A non-empty `annotationId` is written as the
  // AnnotationID attribute of the start tag; it is escaped like a value and its double quotes as
  // &quot;, so an ID that the panel reads back verbatim must not contain & < > " or control
  // characters.
  void Begin(std::string_view annotationId = {});
  // Appends the value of the next field in order; throws std::out_of_range past the last one.
  void Add(std::string_view value);
  // Closes the text, writing the fields not yet added as empty values; returns the text.
  const std::string& Finish();

  // Writes a whole text from `values` (one per field in order; missing trailing ones are empty,
  // more values than fields throw std::out_of_range).
  const std::string& Write(std::span<const std::string_view> values,
                           std::string_view annotationId = {});

  // Number of fields.
  std::size_t FieldCount() const { return layout_->FieldCount(); }
  // The text written so far.
  const std::string& Text() const { return text_; }
  // The tags the texts are written with.
  const std::shared_ptr<const AttributeLayout>& Layout() const { return layout_; }

 private:
  std::shared_ptr<const AttributeLayout> layout_;  // the tags
  std::string text_;                               // the text being written
  std::size_t next_ = 0;                           // index of the next field to add
};

}  // namespace vx::viewer
