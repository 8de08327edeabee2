// What the viewer's windows show, read back from the widgets and the host: written beside the
// screenshots so that a test run from the shell can check the state the pictures show.
#pragma once

#include <nlohmann/json.hpp>

namespace vx::qt {

class Viewer;

// The state as JSON:
//   "layerId"        the panel's LayerID
//   "tableRows"      rows the result table shows
//   "selectedRows"   of them selected
//   "countLabel"     the count label's text
//   "query"          the query box's text
//   "hiddenItems"    tree items whose own visibility is off
//   "drawnFeatures"  feature objects the map draws
//   "topLevel"       the names of the tree's top-level items, in order
//   "basemap"        whether the basemap is drawn
//   "labelsPlaced"   labels the map placed in its last frame
//   "identified"     the object ID the identify tool shows ("" for none)
//   "identifyShown"  whether Identify Results is shown
//   "sort"           {"column": header ("" for the list's order), "ascending": ...,
//                    "firstCells": the sorted column's first three cells as shown}
//   "windows"        {"viewer", "panel", "map": [width, height]} in pixels
//   "buttons"        {"NewSearch", "ClearQuery", "PerformButton": {"screen": [x, y, width,
//                    height] on the screen, "panel": the same in the panel's window, "shown":
//                    [x, y, width, height] of the part not hidden by what holds it (the dock's
//                    scroll area), in the panel's window}}
//   "panelScrolls"   [horizontally, vertically]: whether the dock scrolls the panel
//   "treeNamesCut"   top-level rows of the tree view too narrow for their text
//   "start"          the buttons the empty map offers, by caption ([] when it offers none)
//   "fieldValues"    {"shown": whether Field Values is shown whole on the screen, "field": the
//                    field list entry it shows ("" for none), "first": its first three values
//                    as [text, rows, selected], "screen": [x, y, width, height] of its list}
//   "statistics"     {"shown": whether Statistics is shown whole, "field": the column chosen,
//                    "count": [selected, layer] numbers, "bins": [rows, selected] per bin,
//                    "figuresCut": figures cut for want of room, "histogram": [x, y, width,
//                    height] of it on the screen ([] while hidden), "barColours": the RGB of
//                    the layer's bars and of the selected part}
nlohmann::json StateReport(Viewer& viewer);

}  // namespace vx::qt
