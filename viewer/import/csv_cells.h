// The cells of a CSV table exactly as they are written, read beside the layer GDAL builds from
// the same file with type detection. Type detection reads "01234" as 1234 and "T" as 1; the
// attribute text must show what the file holds, so the importer takes every value's text from
// here and keeps a detected numeric type only for a column whose every value reads back to the
// same text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "viewer/tree/attribute_text.h"
#include "viewer/tree/layer_base_info.h"

namespace vx::viewer {

// Whether `text` is written as the importer writes a number of type code `code`: an integer
// (code kIntegerCode) as its shortest decimal form, a real (kRealCode) as 15 significant digits
// in the shortest of fixed and exponent form; so "7", "-3", "0.5" and "1e+20" read back, while
// "01234", "+7", "1.50", "1e20", " 7", "T" and "" do not.
bool ReadsBackAsNumber(std::string_view text, int code);

class CsvCells {
 public:
  // Opens the CSV table at `path` a second time, with every column as text. `typed` is the
  // layer definition GDAL detected; throws DatasetError when the columns do not match it.
  CsvCells(const std::string& path, const OGRFeatureDefn& typed);

  // Reads the whole table once and turns every numeric field (code 1 or 2) with a non-empty
  // value that does not read back to the same text into a text field (code 0, type "String").
  void SettleCodes(std::vector<AttributeField>& fields, std::vector<LayerFieldInfo>& infos);
  // Goes back to before the first row.
  void Rewind();
  // Moves to the next row, which must be the typed layer's feature `fid`; throws DatasetError
  // when the table ends early or the rows do not match.
  void Next(GIntBig fid);
  // The text of field `index` in the current row, exactly as written (empty when empty).
  std::string_view Cell(int index) const;
  // Finds the fields GDAL takes a row's point from when it opens the table with `openOptions`
  // (by their names: it is asked on a table of one row with the same names, in memory); none
  // when `typed` has no geometry.
  void FindPointFields(const OGRFeatureDefn& typed, const char* const* openOptions);
  // Whether a point field of the current row holds a text GDAL reads as a number that is not
  // finite ("nan", "inf", "-Infinity", "1.#INF"), for which it gives the row no point. An empty
  // or other text is not.
  bool PointIsNotFinite() const;

 private:
  GDALDatasetUniquePtr dataset_;  // the table opened with every column as text
  OGRLayer* layer_ = nullptr;     // its only layer
  OGRFeatureUniquePtr row_;       // the current row
  std::string path_;              // for messages
  std::vector<int> pointFields_;  // the fields GDAL reads a row's point from
};

}  // namespace vx::viewer
