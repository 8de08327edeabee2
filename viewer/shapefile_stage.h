// Writing a shapefile so that what was at its path is replaced as a whole or not at all: the
// new files are written into a private folder beside the target, and only once they are
// complete do they take the place of the old shapefile and every side file of its name
// (.shx, .dbf, .prj, .cpg, spatial indexes, metadata). A failure leaves no new file behind.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace vx::viewer {

// A shapefile that cannot be written; what() names the path and the reason, in one line.
class ShapefileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ShapefileStage {
 public:
  // Checks `target` and creates the staging folder beside it. A path without extension gets
  // ".shp"; any other extension than .shp (in any case), a missing folder or one that cannot be
  // written to, and a folder at the path itself are refused with a ShapefileError.
  explicit ShapefileStage(const std::filesystem::path& target);
  // Removes the staging folder with whatever it still holds.
  ~ShapefileStage();
  ShapefileStage(const ShapefileStage&) = delete;
  ShapefileStage& operator=(const ShapefileStage&) = delete;

  // The shapefile as it will be named.
  const std::filesystem::path& Target() const { return target_; }
  // Where to write the new shapefile: same file name, inside the staging folder.
  const std::filesystem::path& StagedPath() const { return staged_; }
  // Moves the old shapefile's files aside and the staged files into place; on a failure puts
  // the old files back and throws ShapefileError.
  void Commit();

  // "Cannot write 'TARGET': REASON", the form of every error.
  std::string Message(const std::string& reason) const;

 private:
  std::filesystem::path target_;  // the shapefile's path
  std::filesystem::path folder_;  // the staging folder
  std::filesystem::path staged_;  // the shapefile's path inside it
};

}  // namespace vx::viewer
