// What the export's preparation hands the action driver: the chosen file, the groups that
// gather the objects to export and where those objects came from; and what the export did.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/types.h"
#include "platform/error.h"

namespace vx {

// The fixed name of the group that holds the objects while they are exported.
inline constexpr std::string_view kExportTempGroup = "AttributeResultExportTemp_";

// The children of every group of the layer that has any, in order, as they were before the
// export took objects out: where each object goes back to.
struct ExportLayout {
  struct Group {
    ItemId id = 0;                 // the group
    std::vector<ItemId> children;  // its children, first to last
  };
  std::vector<Group> groups;  // depth-first from the layer's group
};

struct ExportPlan {
  std::string fileName;                 // the path chosen in the save dialog
  ItemId tempGroup = 0;                 // the temporary group; 0 when it could not be created
  ItemId exportGroup = 0;               // the group whose children are exported; 0 when none
  std::optional<RuntimeError> failure;  // the first host call that failed while preparing
  ExportLayout layout;                  // where the objects were
};

// What an export did, for the driver to finish with.
struct ExportOutcome {
  bool exported = false;  // the plug-in wrote what was gathered: the selection is cleared
  std::string notice;     // what the user is told once the host is released; empty: nothing
};

}  // namespace vx
