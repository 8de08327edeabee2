#include "query/row_rewrite.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/text.h"
#include "query/quote_doubling.h"

namespace vx {

namespace {

constexpr std::size_t npos = std::string::npos;

// The values and search texts of text tests have both quote kinds doubled, as SafeString does.
constexpr std::string_view kBothQuotes = "'\"";

// A keyword of a text clause with the pieces its test is written with.
struct TextTest {
  std::string_view keyword;
  std::string_view opening;
  std::string_view closing;
};
constexpr TextTest kContains{"#contains#", "instr(\"", "\")>0 "};
constexpr TextTest kStarts{"#starts#", "instr(\"", "\")=1 "};
constexpr TextTest kEquals{"#equals#", "strcomp(\"", "\")=0 "};

// Every occurrence of `token` in `text` replaced by `value`, left to right, without rescanning
// what was inserted.
void ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
  std::size_t at = text.find(token);
  if (at == npos) return;
  std::string out;
  out.reserve(text.size() + value.size());
  std::size_t from = 0;
  while (at != npos) {
    out.append(text, from, at - from);
    out.append(value);
    from = at + token.size();
    at = text.find(token, from);
  }
  out.append(text, from, npos);
  text = std::move(out);
}

// Appends a row's value as the body of a text test's string literal: both quote kinds doubled,
// as SafeString does, and each run of carriage returns and line feeds written outside the
// literal, joined to it with vbCr and vbLf ("a\r\nb" as a" & vbcr & vblf & "b), since a line
// break inside a literal ends it. The literal stays whole and its value is the row's own text.
void AppendValueLiteralBody(std::string& out, std::string_view value) {
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t lineBreak = value.find_first_of("\r\n", i);
    const std::size_t end = lineBreak == npos ? value.size() : lineBreak;
    AppendDoublingQuotes(out, value.substr(i, end - i), kBothQuotes);
    if (lineBreak == npos) return;
    out += '"';
    for (i = lineBreak; i < value.size() && (value[i] == '\r' || value[i] == '\n'); ++i)
      out += value[i] == '\r' ? " & vbcr" : " & vblf";
    out += " & \"";
  }
}

// 1-based position of the first `keyword` in the first `headLength` bytes of `text`, searched
// from 0-based `from`; 0 when none.
std::size_t KeywordPosition(std::string_view text, std::size_t headLength, std::size_t from,
                            std::string_view keyword) {
  if (from >= headLength) return 0;
  const std::size_t at = text.substr(0, headLength).find(keyword, from);
  return at == npos ? 0 : at + 1;
}

}  // namespace

QueryColumns::QueryColumns(std::span<const std::string> headers,
                           std::vector<std::optional<std::int32_t>> typeCodes)
    : typeCodes_(std::move(typeCodes)) {
  typeCodes_.resize(headers.size());
  for (std::size_t c = 3; c <= headers.size(); ++c)
    byName_[LowerCase(headers[c - 1])] = static_cast<int>(c);  // the last one wins
}

int QueryColumns::Match(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? 0 : it->second;
}

std::int32_t QueryColumns::TypeCode(int column) const {
  const auto& code = typeCodes_[static_cast<std::size_t>(column - 1)];
  if (!code) Raise(err::kInvalidPropertyArrayIndex);  // no field list entry for it
  return *code;
}

namespace {

// The rewrite, with the row's values and what it looked at supplied by `policy`:
//   std::string Value(int column)    the value of column `column`, in lower case;
//   void Name(std::string_view)      a reference's name as it was matched against the headers;
//   void Head(std::string_view)      the text a text clause's keywords were searched in;
//   void Rest(std::string_view)      the text after a text clause, before it is cut;
//   void Bare(int column)            a text field's value written without a keyword;
//   void Step(std::size_t size)      a reference rewritten, leaving a text of `size` bytes.
template <typename Policy>
void Rewrite(std::string& w, const QueryColumns& columns, Policy& policy) {
  std::size_t p = 0;     // 0-based index the next "[" is searched from
  std::size_t work = 0;  // text gone through so far
  for (;;) {
    const std::size_t b = w.find('[', p);
    if (b == npos) return;
    const std::size_t c = w.find(']', b + 1);
    if (c == npos) return;
    const std::string_view name = std::string_view(w).substr(b + 1, c - b - 1);
    const int column = columns.Match(name);
    policy.Name(name);
    if (column == 0) {
      p = b + 1;
      continue;
    }
    const std::string value = policy.Value(column);
    const std::int32_t code = columns.TypeCode(column);
    if (code != 0) {
      const std::string token = w.substr(b, c - b + 1);
      ReplaceAll(w, token, value);
    } else {
      // A text clause: the keyword nearest the opening quote chooses the test.
      const std::size_t q1at = w.find('\'', c + 1);
      const std::size_t q1 = q1at == npos ? 0 : q1at + 1;  // 1-based, 0 when none
      if (c + 1 < q1) policy.Head(std::string_view(w).substr(c + 1, q1 - c - 1));
      const std::size_t kc = KeywordPosition(w, q1, c + 1, kContains.keyword);
      const std::size_t ks = KeywordPosition(w, q1, c + 1, kStarts.keyword);
      const std::size_t ke = KeywordPosition(w, q1, c + 1, kEquals.keyword);
      const std::size_t q2at = w.find('\'', q1);  // from 1-based q1 + 1
      const std::size_t q2 = q2at == npos ? 0 : q2at + 1;
      const TextTest* test = nullptr;
      if (kc > ks && kc > ke)
        test = &kContains;
      else if (ks > kc && ks > ke)
        test = &kStarts;
      else if (ke > kc && ke > ks)
        test = &kEquals;
      std::string replacement;
      if (test) {
        if (q2 < q1 + 1) Raise(err::kInvalidProcedureCall);  // no closing quote
        const std::string_view search = std::string_view(w).substr(q1, q2 - q1 - 1);
        replacement.append(test->opening);
        AppendValueLiteralBody(replacement, value);
        replacement.append("\",\"");
        AppendDoublingQuotes(replacement, search, kBothQuotes);
        replacement.append(test->closing);
      } else {
        policy.Bare(column);
        replacement = value;
      }
      const std::string_view rest = q2 <= w.size() ? std::string_view(w).substr(q2) : "";
      policy.Rest(rest);
      const std::size_t kept = Utf16PrefixBytes(rest, kClauseTailUnits);
      if (q2 >= b) {
        // The clause is cut out in place: prefix, replacement, then the rest after the quote.
        w.resize(q2 + kept);
        w.replace(b, q2 - b, replacement);
      } else {
        // No closing quote found after the clause: the text from the start follows again.
        std::string out;
        out.reserve(b + replacement.size() + kept);
        out.append(w, 0, b);
        out.append(replacement);
        out.append(rest.substr(0, kept));
        w = std::move(out);
      }
    }
    work += w.size();
    policy.Step(w.size());
    if (w.size() > kMaxWorkingText || work > kMaxRewriteWork) Raise(err::kOutOfStringSpace);
    p = b + 1;
  }
}

// The row's own values, nothing traced.
struct RowValues {
  std::span<const std::string_view> cells;
  std::string Value(int column) const {
    const auto i = static_cast<std::size_t>(column - 1);
    return LowerCase(i < cells.size() ? cells[i] : std::string_view{});
  }
  void Name(std::string_view) const {}
  void Head(std::string_view) const {}
  void Rest(std::string_view) const {}
  void Bare(int) const {}
  void Step(std::size_t) const {}
};

// Placeholders in place of the values, with everything the rewrite's decisions depended on
// checked against them.
struct TemplateValues {
  std::function<std::string(int)> marker;
  std::string_view prefix;  // what every placeholder begins with
  QueryTemplate& result;
  std::string Value(int column) const { return marker(column); }
  void Name(std::string_view name) const {
    if (name.find(prefix) != npos) result.valueShaped = true;
  }
  void Head(std::string_view head) const {
    if (head.find(prefix) != npos) result.valueShaped = true;
  }
  void Rest(std::string_view rest) const {
    std::size_t markers = 0;
    for (std::size_t at = rest.find(prefix); at != npos; at = rest.find(prefix, at + 1))
      ++markers;
    const std::size_t units = Utf16Length(rest);
    if (units > kClauseTailUnits) result.valueShaped = true;  // the cut would depend on the values
    result.maxRestUnits = std::max(result.maxRestUnits, units);
    result.maxRestMarkers = std::max(result.maxRestMarkers, markers);
  }
  void Bare(int) const { result.valueShaped = true; }
  void Step(std::size_t size) const {
    ++result.steps;
    result.work += size;
    result.longest = std::max(result.longest, size);
  }
};

}  // namespace

void RewriteRow(std::string& w, const QueryColumns& columns,
                std::span<const std::string_view> cells) {
  RowValues values{cells};
  Rewrite(w, columns, values);
}

QueryTemplate RewriteTemplate(std::string_view lowerQuery, const QueryColumns& columns,
                              std::string_view prefix,
                              const std::function<std::string(int)>& marker) {
  QueryTemplate result;
  result.text = lowerQuery;
  if (lowerQuery.find(prefix) != npos) {
    result.valueShaped = true;
    return result;
  }
  TemplateValues values{marker, prefix, result};
  try {
    Rewrite(result.text, columns, values);
  } catch (const RuntimeError&) {
    result.valueShaped = true;  // the exact rewrite reports the error, row by row
  }
  return result;
}

}  // namespace vx
