#include "viewer/shapefile_stage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vx::viewer {

namespace fs = std::filesystem;

namespace {

// The files that belong to a shapefile "NAME.shp", as NAME.<extension> (compared without case).
constexpr std::array<std::string_view, 18> kSideFiles = {
    "shp", "shx", "dbf", "prj", "cpg", "qpj", "sbn", "sbx", "fbn",
    "fbx", "ain", "aih", "atx", "ixs", "mxs", "qix", "cst", "shp.xml"};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// Whether `file` names a file of the shapefile whose name without extension is `stem`.
bool IsSideFile(const std::string& file, const std::string& stem) {
  if (file.size() <= stem.size() + 1 || file.compare(0, stem.size(), stem) != 0 ||
      file[stem.size()] != '.')
    return false;
  const std::string extension = Lower(std::string_view(file).substr(stem.size() + 1));
  return std::find(kSideFiles.begin(), kSideFiles.end(), extension) != kSideFiles.end();
}

// The regular files in `folder` whose names pass `wanted`.
template <typename Wanted>
std::vector<fs::path> FilesIn(const fs::path& folder, Wanted wanted) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && wanted(e.path().filename().string())) files.push_back(e.path());
  return files;
}

}  // namespace

std::string ShapefileStage::Message(const std::string& reason) const {
  return "Cannot write '" + target_.string() + "': " + reason;
}

ShapefileStage::ShapefileStage(const fs::path& target) : target_(target) {
  if (target_.filename().empty() || target_.filename() == "." || target_.filename() == "..")
    throw ShapefileError(Message("no file name"));
  if (!target_.has_extension())
    target_ += ".shp";
  else if (Lower(target_.extension().string()) != ".shp")
    throw ShapefileError(Message("a shapefile's name ends in .shp"));
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ShapefileError(Message("no such folder"));
  if (fs::is_directory(target_, ec)) throw ShapefileError(Message("a folder has that name"));
  std::string pattern = (folder / ("." + target_.stem().string() + ".export-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw ShapefileError(Message(std::strerror(errno)));
  folder_ = pattern;
  staged_ = folder_ / target_.filename();
}

ShapefileStage::~ShapefileStage() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void ShapefileStage::Commit() {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const std::string stem = target_.stem().string();
  std::vector<std::pair<fs::path, fs::path>> movedAside;  // (original, where it went)
  std::vector<fs::path> placed;                           // new files moved into place
  try {
    const std::vector<fs::path> staged = FilesIn(folder_, [](const std::string&) { return true; });
    const std::vector<fs::path> old =
        FilesIn(folder, [&stem](const std::string& name) { return IsSideFile(name, stem); });
    // The old shapefile's files go into the staging folder first, so that they can come back.
    const fs::path aside = folder_ / "replaced";
    fs::create_directory(aside);
    for (const fs::path& p : old) {
      const fs::path moved = aside / p.filename();
      fs::rename(p, moved);
      movedAside.emplace_back(p, moved);
    }
    for (const fs::path& p : staged) {
      const fs::path destination = folder / p.filename();
      fs::rename(p, destination);
      placed.push_back(destination);
    }
  } catch (const fs::filesystem_error& e) {
    std::error_code ignored;
    for (const fs::path& p : placed)
      fs::remove(p, ignored);
    for (const auto& [original, moved] : movedAside)
      fs::rename(moved, original, ignored);
    throw ShapefileError(Message(e.code().message()));
  }
}

}  // namespace vx::viewer
