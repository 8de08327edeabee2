// The values of a shapefile's table (.dbf) as the file holds them, read beside GDAL. GDAL reads a
// number field as a double, and a feature shows a real with all its field's decimals: a table
// whose fields have fifteen holds 5329.024 as "5329.024000000000342" when written by printf,
// and may hold it as "5329.024" (as our export writes it); the file says which.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <cpl_vsi.h>

#include "viewer/tree/dbf_layout.h"

namespace vx::viewer {

class DbfTexts {
 public:
  // The table in the file at `path` (GDAL's file system: /vsizip/ and such work); null when it
  // cannot be opened or its header read.
  static std::unique_ptr<DbfTexts> Open(const std::string& path);
  ~DbfTexts();
  DbfTexts(const DbfTexts&) = delete;
  DbfTexts& operator=(const DbfTexts&) = delete;

  // The text of field `field` (from 0) in record `record` (from 0), without the blanks around
  // it; nullopt when the table has no such record or field. Records read in their order cost
  // one read of the file per few thousand. The view stays valid until the next call.
  std::optional<std::string_view> Text(std::int64_t record, int field);

 private:
  DbfTexts(VSILFILE* file, DbfLayout layout) : file_(file), layout_(std::move(layout)) {}

  VSILFILE* file_;          // the open table
  DbfLayout layout_;        // its header
  std::string window_;      // consecutive records read from the file
  std::int64_t first_ = 0;  // the record window_ starts with
  std::int64_t count_ = 0;  // the records it holds
};

// Whether `stored`, the text a table holds for a real GDAL read as `value`, is a plain decimal
// ([-]digits[.digits]) that reads back as exactly that double: the text to show for it.
bool ShowsStoredReal(std::string_view stored, double value);

}  // namespace vx::viewer
