// What the export's preparation hands the action driver: the chosen file and the groups that
// gather the objects to export.
#pragma once

#include <optional>
#include <string>

#include "host/types.h"
#include "platform/error.h"

namespace vx {

// The fixed name of the group that holds the objects while they are exported.
inline constexpr std::string_view kExportTempGroup = "AttributeResultExportTemp_";

struct ExportPlan {
  std::string fileName;                 // the path chosen in the save dialog
  ItemId tempGroup = 0;                 // the temporary group; 0 when it could not be created
  ItemId exportGroup = 0;               // the group whose children are exported; 0 when none
  std::optional<RuntimeError> failure;  // the first host call that failed while preparing
};

}  // namespace vx
