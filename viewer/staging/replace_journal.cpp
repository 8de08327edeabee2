/*
 * Turns the record of a replacement into bytes and back, and decides which file names belong to a
 * shapefile. FormatJournal and ParseJournal share one form, a magic line and then tagged names,
 * and must change together. Parsing checks only the form; whether the names belong to the target
 * is a separate question, answered by MovesOnlyItsShapefile through ShapefileStem and IsSideFile.
 * Nothing here keeps state or touches the disk.
 */
#include "viewer/staging/replace_journal.h"

#include <algorithm>
#include <array>

namespace vx::viewer {

namespace {

// The files that belong to a shapefile "NAME.shp", as NAME.<extension> (compared without case).
constexpr std::array<std::string_view, 18> kSideFiles = {
    "shp", "shx", "dbf", "prj", "cpg", "qpj", "sbn", "sbx", "fbn",
    "fbx", "ain", "aih", "atx", "ixs", "mxs", "qix", "cst", "shp.xml"};

// The journal's first line.
constexpr std::string_view kJournalMagic = "vx-shapefile-replace 1\n";

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

}  // namespace

bool IsSideFile(std::string_view file, std::string_view stem) {
  // The stem is compared with case. For "roads", "roads.SHP" and "roads.shp.xml" match,
  // "roads2.shp" does not. The size test keeps the index below in range.
  if (stem.empty() || file.size() <= stem.size() + 1 || !file.starts_with(stem) ||
      file[stem.size()] != '.')
    return false;
  const std::string extension = Lower(file.substr(stem.size() + 1));
  return std::find(kSideFiles.begin(), kSideFiles.end(), extension) != kSideFiles.end();
}

std::string_view ShapefileStem(std::string_view target) {
  constexpr std::string_view kExtension = ".shp";
  // "Roads.SHP" gives "Roads"; a bare ".shp" is returned whole.
  if (target.size() > kExtension.size() &&
      Lower(target.substr(target.size() - kExtension.size())) == kExtension)
    target.remove_suffix(kExtension.size());
  return target;
}

std::string FormatJournal(const Journal& journal) {
  std::string text(kJournalMagic);
  const auto add = [&text](char kind, const std::string& name) {
    text.push_back(kind);
    text.append(name);
    text.push_back('\0');
  };
  add('T', journal.target);
  for (const std::string& name : journal.oldFiles)
    add('O', name);
  for (const std::string& name : journal.newFiles)
    add('N', name);
  return text;
}

std::optional<Journal> ParseJournal(std::string_view text) {
  if (!text.starts_with(kJournalMagic)) return std::nullopt;
  text.remove_prefix(kJournalMagic.size());
  Journal journal;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    // end counts the tag: "Troads.shp" has end 10 and a name of 9 bytes, while end 1 is a tag
    // without a name.
    if (end == std::string_view::npos || end < 2) return std::nullopt;
    std::string name(text.substr(1, end - 1));
    if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    switch (text[0]) {
      case 'T':
        journal.target = std::move(name);
        break;
      case 'O':
        journal.oldFiles.push_back(std::move(name));
        break;
      case 'N':
        journal.newFiles.push_back(std::move(name));
        break;
      default:
        return std::nullopt;
    }
    text.remove_prefix(end + 1);
  }
  if (journal.target.empty()) return std::nullopt;
  return journal;
}

bool MovesOnlyItsShapefile(const Journal& journal) {
  const std::string_view stem = ShapefileStem(journal.target);
  // Equal sizes mean that no ".shp" was cut off.
  if (stem.size() == journal.target.size()) return false;
  const auto ours = [stem](const std::string& name) { return IsSideFile(name, stem); };
  return std::all_of(journal.oldFiles.begin(), journal.oldFiles.end(), ours) &&
         std::all_of(journal.newFiles.begin(), journal.newFiles.end(), ours);
}

}  // namespace vx::viewer
