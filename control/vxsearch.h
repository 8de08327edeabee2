// VXSearch: the attribute search panel. One control class with its state, its child controls
// (public, so a front end binds them and a test drives them), the event handlers named
// control_event, and the private operations named by verbs. The definition is split by
// subsystem: control/ (shell, layout, dispatch), catalogue/ (field list and rows),
// query/ (composer, evaluator and area picker), actions/ (selection commands, Perform actions,
// export).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/export_plan.h"
#include "control/perform_entries.h"
#include "host/kx.h"
#include "host/kx_creator.h"
#include "host/kx_object.h"
#include "host/kx_polygon.h"
#include "host/kx_render.h"
#include "host/kx_tree.h"
#include "host/kx_window.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/control.h"
#include "platform/forms/list_box.h"
#include "platform/forms/list_view.h"
#include "platform/forms/text_box.h"
#include "platform/objects.h"
#include "platform/ui.h"
#include "platform/variant.h"
#include "platform/xml.h"

namespace vx {

class BoundColumns;

namespace script {
class ScriptControl;
}

// How a dispatch call reaches a member.
enum class DispatchKind : std::uint8_t { Method, PropertyGet, PropertyPut };

class VXSearch {
 public:
  // Creates the control: creates and connects the host's main object, obtains its interfaces
  // and creates the XML document, all through `registry`. Any failure is the creation's error.
  VXSearch(const ObjectRegistry& registry, UiServices& ui);
  ~VXSearch();
  VXSearch(const VXSearch&) = delete;
  VXSearch& operator=(const VXSearch&) = delete;

  // --- Public members of the control's default interface ---

  // Assigns the layer: the item ID of its group, as decimal text. Write-only.
  void SetLayerID(std::string_view layerId);
  // Doubles both quote kinds in `s` (stored back as text) and returns the result.
  std::string SafeString(Variant& s);
  // Late-bound access to the members above, as an automation client makes it: "LayerID" can
  // only be written (a read raises 438), "SafeString" takes one by-reference argument.
  Variant Invoke(std::string_view member, DispatchKind kind, std::vector<Variant>& args);

  // --- Life cycle ---

  // The panel's inner size changed to `width` x `height` twips.
  void Resize(float width, float height);
  void UserControl_Resize();

  // --- Event handlers ---

  void Command1_Click();
  void PerformButton_Click();

  void SearchAttribute_Click();
  void SearchAttribute_DblClick();
  void FieldAdd_Click();
  void Equal_Click();
  void Greater_Click();
  void Smaller_Click();
  void GreaterEqual_Click();
  void SmallerEqual_Click();
  void Different_Click();
  void NumericAdd_Click();
  void NumericValue_KeyPress(int keyAscii);
  void AnyPart_Click();
  void StartField_Click();
  void WholeField_Click();
  void TextAdd_Click();
  void SearchText_KeyPress(int keyAscii);
  void ANDButton_Click();
  void ORButton_Click();
  void NotButton_Click();
  void OpenPar_Click();
  void ClosePar_Click();
  void ClearQuery_Click();
  void NewSearch_Click();
  void Query_KeyPress(int keyAscii);
  void GetPoint1_Click();
  void PivotAdd_Click();

  // --- Host events (the viewer's mouse presses in its map view, and its frames) ---

  void KX_OnLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t& handled);
  void KX_OnRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t& handled);
  void KX_OnFrame();

  void SelectAll_Click();
  void ClearAll_Click();
  void Invert_Click();
  void ListView1_Click();
  void ShowExclusive_Click();
  void HideExclusive_Click();
  void CopyCollection_Click();
  void MoveCollection_Click();
  void ExportResult_Click();
  void Edit_Click();
  void EditAnnotations_Click();
  void Delete_Click();
  // The click of the Perform menu entry whose action code is `code` (kPerformEntries).
  void PerformMenuEntry_Click(int code);

  // --- Operations shared across subsystems ---

  // Clears the field list and the result table and reloads them for LayerID.
  void ReloadLayer();
  // Runs the query in Query against every row and selects the matching ones.
  void ExecuteQuery();
  // Puts the area picker into rectangle mode.
  void SetRectangleMode();
  // Selects every row (0), none (1, and any other code) or inverts the selection (2).
  void ApplySelection(std::int16_t mode);
  // Applies action `code` (the action code of a Perform menu entry, kPerformEntries) to the
  // rows through the host.
  void PerformAction(std::int16_t code);

  // --- Control state ---

  std::string LayerID;
  std::string BaseLayerID;
  bool HasAnnotations = false;
  std::string LastQuery;
  std::int64_t SelectedCount = 0;
  int ObjectReadable = 0;
  std::shared_ptr<XmlDocument> FieldsDocument;
  std::int16_t PickState = 0;
  std::int16_t AreaMode = 0;
  std::shared_ptr<KXPolygon> RubberBand;

  // --- Host references ---

  std::shared_ptr<KX> KXMain;
  std::shared_ptr<KXRender> KXRenderRef;
  std::shared_ptr<KXWindow> KXWindowRef;
  std::shared_ptr<KXCreator> KXCreatorRef;
  std::shared_ptr<KXTree> KXTreeRef;

  // --- Child controls (twips; design size 11190 x 8595) ---

 private:
  // Every child control below registers itself here, in declaration (form) order.
  forms::Form form_;

 public:
  float ScaleWidth = 11190;
  float ScaleHeight = 8595;

  forms::Control Frame1{form_, "Frame1", forms::ControlKind::Frame, {0, 0, 10935, 2295}};
  forms::Control FoundObjects{form_,
                              "FoundObjects",
                              forms::ControlKind::Label,
                              {60, 2280, 2280, 225},
                              "0 Objects Selected"};
  forms::ListView ListView1{form_, "ListView1", {0, 2520, 10935, 4215}};
  forms::Control SelectFrame{form_, "SelectFrame", forms::ControlKind::Frame, {0, 6840, 4095, 495}};
  forms::Control OkCalncelFrame{
      form_, "OkCalncelFrame", forms::ControlKind::Frame, {6120, 6840, 3135, 495}};

  forms::Control SelectAll{
      form_, "SelectAll(0)", forms::ControlKind::CommandButton, {0, 120, 1215, 375}, "Select All"};
  forms::Control ClearAll{
      form_, "ClearAll(1)", forms::ControlKind::CommandButton, {1320, 120, 1215, 375}, "Clear All"};
  forms::Control Invert{
      form_, "Invert(2)", forms::ControlKind::CommandButton, {2640, 120, 1215, 375}, "Invert"};
  forms::Control PerformButton{
      form_, "PerformButton", forms::ControlKind::CommandButton, {0, 120, 1215, 375}, "Perform >"};

  forms::Control PerformMenu{form_, "PerformMenu(1)", forms::ControlKind::Menu, {}, "Perform"};
  forms::Control ShowExclusive = PerformMenuControl(form_, PerformEntryOf("ShowExclusive"));
  forms::Control HideExclusive = PerformMenuControl(form_, PerformEntryOf("HideExclusive"));
  forms::Control CopyCollection = PerformMenuControl(form_, PerformEntryOf("CopyCollection"));
  forms::Control MoveCollection = PerformMenuControl(form_, PerformEntryOf("MoveCollection"));
  forms::Control ExportResult = PerformMenuControl(form_, PerformEntryOf("ExportResult"));
  forms::Control Edit = PerformMenuControl(form_, PerformEntryOf("Edit"));
  forms::Control EditAnnotations = PerformMenuControl(form_, PerformEntryOf("EditAnnotations"));
  forms::Control Delete = PerformMenuControl(form_, PerformEntryOf("Delete"));

  forms::ListBox SearchAttribute{form_, "SearchAttribute", {0, 120, 3375, 1425}};
  forms::Control FieldAdd{
      form_, "FieldAdd", forms::ControlKind::CommandButton, {3480, 720, 375, 250}};
  forms::Control ANDButton{
      form_, "ANDButton", forms::ControlKind::CommandButton, {4560, 120, 735, 255}, "AND"};
  forms::Control ORButton{
      form_, "ORButton", forms::ControlKind::CommandButton, {5400, 120, 735, 255}, "OR"};
  forms::Control NotButton{
      form_, "NotButton", forms::ControlKind::CommandButton, {6240, 120, 735, 255}, "NOT"};
  forms::Control OpenPar{
      form_, "OpenPar", forms::ControlKind::CommandButton, {7080, 120, 495, 255}, "("};
  forms::Control ClosePar{
      form_, "ClosePar", forms::ControlKind::CommandButton, {7680, 120, 495, 255}, ")"};
  forms::Control Command1{
      form_, "Command1", forms::ControlKind::CommandButton, {10560, 0, 375, 255}, ".."};
  forms::TextBox Query{form_, "Query", {0, 1600, 9255, 660}, true};
  forms::Control ClearQuery{form_,
                            "ClearQuery",
                            forms::ControlKind::CommandButton,
                            {9360, 1600, 1500, 300},
                            "Clear Query"};
  forms::Control NewSearch{
      form_, "NewSearch", forms::ControlKind::CommandButton, {9360, 1950, 1500, 300}, "Execute"};
  forms::Control TextFrame{form_, "TextFrame", forms::ControlKind::Frame, {4320, 480, 3855, 855}};
  forms::Control NumericFrame{
      form_, "NumericFrame", forms::ControlKind::Frame, {4440, 480, 3735, 1095}};
  forms::Control PivotFrame{
      form_, "PivotFrame", forms::ControlKind::Frame, {4080, 480, 4455, 1095}};
  forms::CommonDialog CommonDialog1{form_, "CommonDialog1", "shp", "Export Result", "*.shp"};

  forms::Control AnyPart{
      form_, "AnyPart", forms::ControlKind::CommandButton, {120, 120, 1335, 255}, "Contains"};
  forms::Control StartField{form_,
                            "StartField",
                            forms::ControlKind::CommandButton,
                            {1560, 120, 1095, 255},
                            "Starts with"};
  forms::Control WholeField{
      form_, "WholeField", forms::ControlKind::CommandButton, {2760, 120, 1095, 255}, "Equals to"};
  forms::Control Label2_2{
      form_, "Label2(2)", forms::ControlKind::Label, {240, 525, 735, 255}, "String:"};
  forms::TextBox SearchText{form_, "SearchText", {960, 480, 2175, 285}};
  forms::Control TextAdd{
      form_, "TextAdd", forms::ControlKind::CommandButton, {3240, 480, 375, 255}};

  forms::Control Equal{
      form_, "Equal", forms::ControlKind::CommandButton, {600, 120, 375, 255}, "="};
  forms::Control Greater{
      form_, "Greater", forms::ControlKind::CommandButton, {1080, 120, 375, 255}, ">"};
  forms::Control Smaller{
      form_, "Smaller", forms::ControlKind::CommandButton, {1560, 120, 375, 255}, "<"};
  forms::Control GreaterEqual{
      form_, "GreaterEqual", forms::ControlKind::CommandButton, {2040, 120, 375, 255}, ">="};
  forms::Control SmallerEqual{
      form_, "SmallerEqual", forms::ControlKind::CommandButton, {2520, 120, 375, 255}, "<="};
  forms::Control Different{
      form_, "Different", forms::ControlKind::CommandButton, {3000, 120, 375, 255}, "<>"};
  forms::Control Label2_3{
      form_, "Label2(3)", forms::ControlKind::Label, {240, 525, 735, 255}, "Value:"};
  forms::TextBox NumericValue{form_, "NumericValue", {960, 480, 2175, 285}};
  forms::Control NumericAdd{
      form_, "NumericAdd", forms::ControlKind::CommandButton, {3240, 480, 375, 255}};

  forms::Control Label1{form_,
                        "Label1",
                        forms::ControlKind::Label,
                        {1320, 120, 2055, 255},
                        "Click to select area from 3D:"};
  forms::Control GetPoint1{
      form_, "GetPoint1", forms::ControlKind::CommandButton, {3360, 110, 375, 255}};
  forms::Control UpperLeftLabel{
      form_, "UpperLeftLabel", forms::ControlKind::Label, {0, 480, 855, 255}, "Upper Left"};
  forms::Control X1Label{form_, "X1Label", forms::ControlKind::Label, {1080, 480, 135, 255}, "X:"};
  forms::TextBox X1Text{form_, "X1Text", {1320, 420, 975, 285}};
  forms::Control Y1Label{form_, "Y1Label", forms::ControlKind::Label, {2400, 480, 135, 255}, "Y:"};
  forms::TextBox Y1Text{form_, "Y1Text", {2640, 420, 975, 285}};
  forms::Control BottomRightLabel{
      form_, "BottomRightLabel", forms::ControlKind::Label, {0, 780, 975, 255}, "Bottom Right"};
  forms::Control X2Label{form_, "X2Label", forms::ControlKind::Label, {1080, 780, 135, 255}, "X:"};
  forms::TextBox X2Text{form_, "X2Text", {1320, 720, 975, 285}};
  forms::Control Y2Label{form_, "Y2Label", forms::ControlKind::Label, {2400, 780, 135, 255}, "Y:"};
  forms::TextBox Y2Text{form_, "Y2Text", {2640, 720, 975, 285}};
  forms::Control PivotAdd{
      form_, "PivotAdd", forms::ControlKind::CommandButton, {3650, 720, 375, 255}};

  // Every child control, in form order, for front ends that lay them out.
  const std::vector<forms::Control*>& Controls() const { return form_.Controls(); }
  // The child control named `name` as the form declares it; nullptr when none.
  forms::Control* FindControl(std::string_view name) const { return form_.Find(name); }
  // The entries of PerformMenu(1) in menu order, as kPerformEntries lists them.
  std::vector<forms::Control*> PerformEntries();

 private:
  class EventSink;
  struct ActionRun;

  // A Perform menu entry's control on `form`, named and captioned as `entry` has it.
  static forms::Control PerformMenuControl(forms::Form& form, const PerformEntry& entry);

  // Sets captions, fonts, colours, pictures, containers and initial visibility.
  void SetUpControls();
  // Disconnects the event receiver from the host; a failure to do so is dropped.
  void Disconnect() noexcept;
  // Empties the field list and the result table (columns and rows) and sets SelectedCount to 0.
  void ClearLayer();
  // Enters the layer `layerId` (see EnterLayer) and builds the columns and the field list from
  // its first feature (see AddFieldColumns).
  void LoadCatalogue(std::string layerId);
  // The first item of the layer `layerId`'s features; 0 when it has none. On an annotated layer
  // (its first child is a group) this sets HasAnnotations, re-points LayerID at that group and
  // enables the Perform entries kept for annotated layers (EditAnnotations).
  ItemId EnterLayer(std::string_view layerId);
  // Adds the fixed columns, the pivot entry, and a column and a field list entry per field of
  // the feature item `first`'s attribute text.
  void AddFieldColumns(ItemId first);
  // Adds one row per feature object below `group`, depth-first.
  void LoadRows(std::string_view group);
  // Loads the row of the non-group item `item`.
  void LoadRow(ItemId item);
  // Adds the rows of the feature objects below `group` as LoadRows does, read in one go where
  // the host offers that, and keeps the query columns of them; false, with nothing added,
  // where they must be read item by item.
  bool LoadRowsAtOnce(ItemId group);
  // The columns a query reads from the table worked out at load: X, Y and the numeric fields
  // as numbers, the text fields as text (1-based).
  void QueryColumnsToKeep(std::vector<int>& numbers, std::vector<int>& texts) const;
  // Shows a trapped error as description immediately followed by source, OK only.
  void ShowError(const class RuntimeError& error);
  // The picking cursor's path: the folder of the file holding the panel's code, then the
  // cursor file's name.
  static std::string CursorFilePath();
  // Appends `piece` to the text of Query.
  void AppendToQuery(std::string_view piece);
  // Runs the query over every row with `engine`; `working` holds the row's expression as far
  // as it was rewritten when an error leaves.
  void RunQueryRows(script::ScriptControl& engine, std::string& working);
  // Asks the save dialog for a file, records where the layer's objects are and prepares the
  // export group; nullopt when cancelled (or, after showing why, when the layer cannot be read).
  std::optional<ExportPlan> PrepareExport();
  // Hands the export group to the shape export plug-in, unless nothing reached it, and moves
  // the objects back; says whether it exported and what the user is to be told.
  ExportOutcome ExportGroup(const ExportPlan& plan);
  // Moves the export group's children back to their groups and places, and deletes the
  // temporary group once it is empty; raises the first failure that was not made good.
  void ReturnExportedObjects(const ExportPlan& plan);
  // Asks the Yes/No question `text` titled `title`, Yes being the default; true for Yes.
  bool Confirm(std::string_view title, std::string_view text);

  UiServices& ui_;
  const ObjectRegistry& registry_;
  std::vector<std::string_view> rowCells_;  // the row loader's reused cell list
  std::string rowPosition_;                 // the row loader's X and Y texts
  // Cells worked out for queries, until a reload (its header stays out of this one).
  std::unique_ptr<BoundColumns> boundColumns_;
  std::shared_ptr<EventSink> sink_;
};

}  // namespace vx
