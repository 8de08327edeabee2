#include "viewer/import/database_source.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace vx::viewer {

namespace {

constexpr std::string_view kPgPrefix = "PG:";
constexpr std::string_view kUriScheme = "postgresql://";
constexpr std::string_view kPasswordWord = "password";
constexpr std::string_view kMask = "***";

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where a password stands in a text: the whole entry (from its keyword, or from the ':' before a
// URI user's password) and its value.
struct Secret {
  std::size_t entry = 0;  // first character of the entry
  std::size_t value = 0;  // first character of the value
  std::size_t end = 0;    // one past the value
  bool query = false;     // a parameter of a URI's query ("?password=..." or "&password=...")
};

// The end of a keyword's value starting at `at`: a quoted value ends after its closing quote
// (a backslash takes the next character as it is); an unquoted one at white space, and in a
// URI's query at '&' or '#' as well.
std::size_t ValueEnd(std::string_view text, std::size_t at, bool query) {
  const std::size_t n = text.size();
  if (at < n && text[at] == '\'') {
    for (std::size_t k = at + 1; k < n; ++k) {
      if (text[k] == '\\')
        ++k;
      else if (text[k] == '\'')
        return k + 1;
    }
    return n;
  }
  // A value masked before ends with the mask, so that masking again keeps a quote after it.
  if (text.substr(at).starts_with(kMask)) {
    const std::size_t after = at + kMask.size();
    if (after == n || IsSpace(text[after]) || text[after] == '\'' || text[after] == '"' ||
        text[after] == '`' || (query && (text[after] == '&' || text[after] == '#')))
      return after;
  }
  std::size_t k = at;
  while (k < n && !IsSpace(text[k]) && !(query && (text[k] == '&' || text[k] == '#'))) {
    if (text[k] == '\\' && !query && k + 1 < n) ++k;
    ++k;
  }
  return k;
}

// The passwords given as keyword and value, in order.
void FindKeywordSecrets(std::string_view text, std::vector<Secret>& found) {
  const std::string lower = AsciiLowerCase(text);
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = lower.find(kPasswordWord, from);
    if (at == std::string::npos) return;
    from = at + 1;
    std::size_t entry = at;
    while (entry > 0 && IsWordChar(text[entry - 1]))
      --entry;
    std::size_t k = at + kPasswordWord.size();
    if (k < text.size() && IsWordChar(text[k])) continue;  // "passwords", "password_x"
    while (k < text.size() && IsSpace(text[k]))
      ++k;
    if (k >= text.size() || text[k] != '=') continue;
    ++k;
    while (k < text.size() && IsSpace(text[k]))
      ++k;
    const bool query = entry > 0 && (text[entry - 1] == '?' || text[entry - 1] == '&');
    const std::size_t end = ValueEnd(text, k, query);
    found.push_back({entry, k, end, query});
    from = end > from ? end : from;
  }
}

// The passwords of URI users ("scheme://user:secret@host"), in order. The user part ends at
// the last '@' before white space, so that a password holding '@' or '/' is masked whole.
void FindUriSecrets(std::string_view text, std::vector<Secret>& found) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t scheme = text.find("://", from);
    if (scheme == std::string_view::npos) return;
    const std::size_t start = scheme + 3;
    std::size_t stop = start;
    while (stop < text.size() && !IsSpace(text[stop]))
      ++stop;
    from = stop;
    const std::size_t at = text.substr(start, stop - start).rfind('@');
    if (at == std::string_view::npos) continue;
    const std::size_t colon = text.substr(start, at).find(':');
    if (colon == std::string_view::npos) continue;
    found.push_back({start + colon, start + colon + 1, start + at, false});
  }
}

// Every password in `text`, in order, none inside another.
std::vector<Secret> FindSecrets(std::string_view text) {
  std::vector<Secret> all;
  FindUriSecrets(text, all);
  FindKeywordSecrets(text, all);
  std::sort(all.begin(), all.end(),
            [](const Secret& a, const Secret& b) { return a.entry < b.entry; });
  std::vector<Secret> kept;
  for (const Secret& s : all) {
    if (!kept.empty() && s.entry < kept.back().end) {
      if (s.end > kept.back().end) kept.back().end = s.end;  // overlapping: masked as one
      continue;
    }
    kept.push_back(s);
  }
  return kept;
}

// The keywords and values of a "PG:" source, as libpq reads them; nullopt for a URI or a text
// it would not read.
std::optional<std::vector<std::pair<std::string, std::string>>> Keywords(std::string_view source) {
  if (!IsDatabaseSource(source) || AsciiLowerCase(source.substr(0, 3)) != "pg:")
    return std::nullopt;
  std::string_view rest = source.substr(kPgPrefix.size());
  if (rest.starts_with(kUriScheme)) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t k = 0;
  const auto skipSpace = [&] {
    while (k < rest.size() && IsSpace(rest[k]))
      ++k;
  };
  for (;;) {
    skipSpace();
    if (k >= rest.size()) return pairs;
    const std::size_t key = k;
    while (k < rest.size() && rest[k] != '=' && !IsSpace(rest[k]))
      ++k;
    std::string name(rest.substr(key, k - key));
    skipSpace();
    if (k >= rest.size() || rest[k] != '=' || name.empty()) return std::nullopt;
    ++k;
    skipSpace();
    const std::size_t end = ValueEnd(rest, k, false);
    std::string_view raw = rest.substr(k, end - k);
    if (raw.starts_with('\'')) {
      if (raw.size() < 2 || !raw.ends_with('\'')) return std::nullopt;
      raw = raw.substr(1, raw.size() - 2);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      value += raw[i];
    }
    pairs.emplace_back(std::move(name), std::move(value));
    k = end;
  }
}

}  // namespace

std::string QuotedValue(std::string_view value) {
  std::string out = "'";
  for (const char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += '\'';
  return out;
}

bool IsDatabaseSource(std::string_view source) {
  return AsciiLowerCase(source.substr(0, kPgPrefix.size())) == "pg:" ||
         source.starts_with(kUriScheme);
}

std::string MaskPasswords(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (const Secret& s : FindSecrets(text)) {
    out.append(text.substr(copied, s.value - copied));
    out.append(kMask);
    copied = s.end;
  }
  out.append(text.substr(copied));
  return out;
}

std::string WithoutPasswords(std::string_view source) {
  std::string out;
  std::size_t copied = 0;
  for (const Secret& s : FindSecrets(source)) {
    std::size_t begin = s.entry, end = s.end;
    if (s.query) {
      // "?password=x&a=b" keeps "?a=b"; "&password=x" at the end goes with its '&'.
      if (end < source.size() && source[end] == '&')
        ++end;
      else
        --begin;
    } else if (source[begin] != ':') {
      // A keyword goes with the white space before it (or after it, first in the text).
      std::size_t before = begin;
      while (before > copied && IsSpace(source[before - 1]))
        --before;
      if (before < begin) {
        begin = before;
      } else {
        while (end < source.size() && IsSpace(source[end]))
          ++end;
      }
    }
    out.append(source.substr(copied, begin - copied));
    copied = end;
  }
  out.append(source.substr(copied));
  return out;
}

std::string DatabaseSource(const DatabaseLogin& login, std::string_view table) {
  std::string out(kPgPrefix);
  const auto add = [&out](std::string_view key, std::string_view value) {
    if (value.empty()) return;
    if (out.size() > kPgPrefix.size()) out += ' ';
    out.append(key).append("=").append(QuotedValue(value));
  };
  add("service", login.service);
  add("host", login.host);
  add("port", login.port);
  add("dbname", login.database);
  add("user", login.user);
  add("tables", table);
  return out;
}

std::string LibpqConnection(std::string_view source) {
  if (AsciiLowerCase(source.substr(0, kPgPrefix.size())) == "pg:")
    source.remove_prefix(kPgPrefix.size());
  const auto pairs = Keywords(std::string(kPgPrefix) + std::string(source));
  if (!pairs) return std::string(source);
  std::string out;
  for (const auto& [key, value] : *pairs) {
    const std::string name = AsciiLowerCase(key);
    if (name == "tables" || name == "schemas" || name == "active_schema") continue;
    if (!out.empty()) out += ' ';
    out.append(key).append("=").append(QuotedValue(value));
  }
  return out;
}

std::string DatabaseSourceTitle(std::string_view source) {
  const auto pairs = Keywords(source);
  if (!pairs) return WithoutPasswords(source);
  std::string table, database;
  for (const auto& [key, value] : *pairs) {
    if (key == "tables") table = value;
    if (key == "dbname" || (key == "service" && database.empty())) database = value;
  }
  if (table.empty() && database.empty()) return WithoutPasswords(source);
  if (table.empty()) return database;
  if (database.empty()) return table;
  return table + " in " + database;
}

}  // namespace vx::viewer
