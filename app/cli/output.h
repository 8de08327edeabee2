// How the command-line program writes the panel's state: the result table as TSV, the field
// list, message boxes and the count display.
#pragma once

#include <ostream>
#include <string_view>

#include "control/vxsearch.h"
#include "platform/headless_ui.h"
#include "viewer/tree/object_tree.h"

namespace vx::cli {

class Session;

// Writes `text` with TAB, line breaks and backslash written as \t, \n (\r as \r), \\.
void WriteEscaped(std::ostream& out, std::string_view text);
// The result table: a header line "Selected" TAB the column headers, then per row 1 or 0 TAB
// the row text and every sub-item; only the selected rows when `selectedOnly`.
void WriteTable(std::ostream& out, const forms::ListView& list, bool selectedOnly = false);
// The field list: INDEX TAB TEXT TAB TYPECODE per entry.
void WriteFields(std::ostream& out, const forms::ListBox& fields);
// The state of the host and the panel that the busy convention and picking change, one
// "name TAB value" line each: RenderLockDepth, TreeUpdatesSuspended (the depth), Param500
// (empty when never set), MousePointer, MouseMode, SelectedCount, PickState, AreaMode,
// LayerID, BaseLayerID, HasAnnotations (1 or 0).
void WriteState(std::ostream& out, Session& session);
// One message box: "message: TEXT" with " [TITLE]" when it has a title.
void WriteMessage(std::ostream& err, const HeadlessUi::Message& message);

}  // namespace vx::cli
