// Fuzzes the row loader's cut of an attribute text (object ID kept aside: the annotation ID and
// the field values) against a plain transcription of the cut with 1-based positions. The first
// input byte is the number of fields to cut; the rest is the attribute text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/attribute_scan.h"
#include "platform/error.h"

namespace {

// The 1-based position of the first `c` at or after the 1-based position `start`; 0 when none.
std::size_t InStr(std::size_t start, std::string_view s, char c) {
  if (start > s.size()) return 0;
  const std::size_t at = s.find(c, start - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

// The cut as the steps read: pass by pass, the text between the end of the next start tag and
// the following '<'; nullopt for a pass that finds no '<' (the length would be negative).
std::vector<std::optional<std::string_view>> Reference(std::string_view text, int passes) {
  std::vector<std::optional<std::string_view>> values;
  std::size_t pos = 1;
  for (int i = 0; i < passes; ++i) {
    pos = InStr(pos, text, '>');
    pos = InStr(pos + 1, text, '>');
    const std::size_t q = InStr(pos + 1, text, '<');
    if (q == 0) {
      values.emplace_back(std::nullopt);
      return values;
    }
    values.emplace_back(text.substr(pos, q - pos - 1));
    pos = q;
  }
  return values;
}

// The annotation ID as the steps read it; nullopt when no double quote follows.
std::optional<std::string_view> ReferenceAnnotation(std::string_view text) {
  const std::size_t found = text.find("AnnotationID");
  if (found == std::string_view::npos) return std::string_view();
  const std::size_t p = found + 1;
  const std::size_t q = InStr(p + 14, text, '"');
  if (q == 0 || q < p + 14) return std::nullopt;
  return text.substr(p + 13, q - p - 14);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int passes = data[0] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<std::optional<std::string_view>> cut;
  vx::FieldValueScanner scanner(text);
  for (int i = 0; i < passes; ++i) {
    try {
      cut.emplace_back(scanner.Next());
    } catch (const vx::RuntimeError& e) {
      if (e.number() != vx::err::kInvalidProcedureCall) __builtin_trap();
      cut.emplace_back(std::nullopt);
      break;
    }
  }
  if (cut != Reference(text, passes)) __builtin_trap();
  for (const auto& value : cut)
    if (value && value->find('<') != std::string_view::npos) __builtin_trap();

  std::optional<std::string_view> annotation;
  try {
    annotation = vx::CutAnnotationId(text);
  } catch (const vx::RuntimeError& e) {
    if (e.number() != vx::err::kInvalidProcedureCall) __builtin_trap();
  }
  if (annotation != ReferenceAnnotation(text)) __builtin_trap();
  return 0;
}
