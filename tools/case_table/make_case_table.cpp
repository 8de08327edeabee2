// Makes the panel's case table (platform/case_table.inc) from the dump of the platform's VBScript
// (vbscript_case.txt beside this file, written by dump_vbscript_case.cpp): every UTF-16 unit's
// LCase and UCase as a delta from the unit, in blocks of units that share a page, identical
// blocks stored once.
//
//   make_case_table DUMP TABLE            writes TABLE
//   make_case_table --check DUMP TABLE    fails when TABLE is not what DUMP makes
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint32_t kUnits = 0x10000;

// A unit's two mappings, as deltas from the unit (modulo 2^16): lower case, upper case.
using Deltas = std::array<std::uint16_t, 2>;

// What every unit maps to; units the dump leaves out map to themselves.
struct Mapping {
  std::array<char16_t, kUnits> lower{};
  std::array<char16_t, kUnits> upper{};
};

bool IsSurrogate(std::uint32_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}

// Fails the program with `message`, naming line `line` of the dump when it is not 0.
[[noreturn]] void Fail(const std::string& message, int line = 0) {
  if (line > 0)
    std::fprintf(stderr, "make_case_table: line %d: %s\n", line, message.c_str());
  else
    std::fprintf(stderr, "make_case_table: %s\n", message.c_str());
  std::exit(1);
}

std::optional<std::string> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The dump's lines "CODE LCASE UCASE" (hexadecimal, codes rising), '#' lines being comments.
// A mapping outside the BMP or onto a surrogate has no place in a table of units; neither has
// a unit outside ASCII whose case is in it, which the query's text tests rely on (a cell's
// quotes, brackets and line breaks are found before it is lower-cased).
Mapping Parse(const std::string& dump) {
  Mapping m;
  for (std::uint32_t u = 0; u < kUnits; ++u)
    m.lower[u] = m.upper[u] = static_cast<char16_t>(u);
  std::istringstream lines(dump);
  std::string text;
  int line = 0;
  long previous = -1;
  while (std::getline(lines, text)) {
    ++line;
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    unsigned long code = 0, lower = 0, upper = 0;
    std::string rest;
    if (!(fields >> std::hex >> code >> lower >> upper) || (fields >> rest))
      Fail("not \"CODE LCASE UCASE\" in hexadecimal: " + text, line);
    if (static_cast<long>(code) <= previous) Fail("codes out of order", line);
    previous = static_cast<long>(code);
    if (code >= kUnits || lower >= kUnits || upper >= kUnits)
      Fail("a mapping outside the BMP (the table maps UTF-16 units): " + text, line);
    if (IsSurrogate(code) || IsSurrogate(lower) || IsSurrogate(upper))
      Fail("a surrogate mapped, or mapped onto: " + text, line);
    if ((code >= 0x80) != (lower >= 0x80) || (code >= 0x80) != (upper >= 0x80))
      Fail("a mapping into or out of ASCII: " + text, line);
    m.lower[code] = static_cast<char16_t>(lower);
    m.upper[code] = static_cast<char16_t>(upper);
  }
  return m;
}

// The table in blocks of 2^bits units: the block of every page, and the distinct blocks.
struct Table {
  int bits = 0;
  std::vector<std::uint8_t> blockOf;
  std::vector<std::vector<Deltas>> blocks;

  std::size_t Bytes() const { return blockOf.size() + blocks.size() * (1u << bits) * 4; }
  char16_t Map(std::uint32_t u, int k) const {
    const Deltas& d = blocks[blockOf[u >> bits]][u & ((1u << bits) - 1)];
    return static_cast<char16_t>(u + d[k]);
  }
};

std::optional<Table> Build(const Mapping& m, int bits) {
  Table t;
  t.bits = bits;
  std::map<std::vector<Deltas>, std::uint8_t> index;
  const std::uint32_t size = 1u << bits;
  for (std::uint32_t first = 0; first < kUnits; first += size) {
    std::vector<Deltas> block(size);
    for (std::uint32_t i = 0; i < size; ++i) {
      const std::uint32_t u = first + i;
      block[i] = {static_cast<std::uint16_t>(m.lower[u] - u),
                  static_cast<std::uint16_t>(m.upper[u] - u)};
    }
    auto [at, added] = index.try_emplace(block, static_cast<std::uint8_t>(t.blocks.size()));
    if (added) {
      if (t.blocks.size() == 256) return std::nullopt;  // more than one byte can name
      t.blocks.push_back(std::move(block));
    }
    t.blockOf.push_back(at->second);
  }
  return t;
}

// The smallest table, checked against the mapping unit by unit.
Table Smallest(const Mapping& m) {
  std::optional<Table> best;
  for (int bits = 4; bits <= 9; ++bits) {
    std::optional<Table> t = Build(m, bits);
    if (t && (!best || t->Bytes() < best->Bytes())) best = std::move(t);
  }
  if (!best) Fail("no block size keeps the blocks below 256");
  for (std::uint32_t u = 0; u < kUnits; ++u)
    if (best->Map(u, 0) != m.lower[u] || best->Map(u, 1) != m.upper[u])
      Fail("the table does not give back the mapping");
  return *best;
}

std::string Write(const Table& t) {
  std::ostringstream out;
  out << "// The panel's case mapping of every UTF-16 unit: the LCase and UCase of the platform's\n"
         "// VBScript. Made by tools/case_table/make_case_table.cpp from\n"
         "// tools/case_table/vbscript_case.txt; do not edit.\n"
         "//\n"
         "// Unit u maps to u + kCaseDelta[kCaseBlock[u >> kCaseBlockBits]][u & "
         "kCaseBlockMask][k]\n"
         "// (modulo 2^16), k being 0 for the lower case and 1 for the upper case.\n"
         "// "
      << t.Bytes() << " bytes.\n"
      << "constexpr int kCaseBlockBits = " << t.bits << ";\n"
      << "constexpr unsigned kCaseBlockMask = (1u << kCaseBlockBits) - 1;\n"
      << "constexpr std::uint8_t kCaseBlock[" << t.blockOf.size() << "] = {";
  for (std::size_t i = 0; i < t.blockOf.size(); ++i)
    out << (i % 24 == 0 ? "\n    " : " ") << int(t.blockOf[i]) << ",";
  out << "\n};\n"
      << "constexpr std::uint16_t kCaseDelta[" << t.blocks.size() << "][" << (1u << t.bits)
      << "][2] = {\n";
  for (const std::vector<Deltas>& block : t.blocks) {
    out << "    {";
    for (std::size_t i = 0; i < block.size(); ++i)
      out << (i % 8 == 0 ? "\n        " : " ") << "{" << block[i][0] << ", " << block[i][1] << "},";
    out << "\n    },\n";
  }
  out << "};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string_view(argv[1]) == "--check";
  if (argc != 3 && !check) {
    std::fprintf(stderr, "usage: make_case_table [--check] DUMP TABLE\n");
    return 2;
  }
  const char* dumpPath = argv[check ? 2 : 1];
  const char* tablePath = argv[check ? 3 : 2];
  const std::optional<std::string> dump = ReadFile(dumpPath);
  if (!dump) Fail(std::string("cannot read ") + dumpPath);
  const std::string table = Write(Smallest(Parse(*dump)));
  if (check) {
    if (ReadFile(tablePath) != table)
      Fail(std::string(tablePath) + " is not what " + dumpPath +
           " makes: run make_case_table DUMP TABLE again");
    return 0;
  }
  std::ofstream out(tablePath, std::ios::binary);
  out << table;
  if (!out.flush()) Fail(std::string("cannot write ") + tablePath);
  return 0;
}
