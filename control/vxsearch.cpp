#include "control/vxsearch.h"

#include "control/busy.h"
#include "control/identity.h"
#include "platform/error.h"
#include "platform/text.h"
#include "query/bound_columns.h"

namespace vx {

// Receives the host's events for the control. The host holds it weakly, so it dies with the
// control.
class VXSearch::EventSink : public KXEvents {
 public:
  explicit EventSink(VXSearch& panel) : panel_(panel) {}
  void OnLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    panel_.KX_OnLButtonDown(flags, x, y, handled);
  }
  void OnRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    panel_.KX_OnRButtonDown(flags, x, y, handled);
  }
  void OnFrame() override { panel_.KX_OnFrame(); }

 private:
  VXSearch& panel_;
};

VXSearch::VXSearch(const ObjectRegistry& registry, UiServices& ui) : ui_(ui), registry_(registry) {
  SetUpControls();
  // 1. The host's main object, connected so that its events reach the control.
  KXMain = registry_.CreateAs<KX>(kHostProgId);
  sink_ = std::make_shared<EventSink>(*this);
  try {
    KXMain->Advise(sink_);
    // 2. Its interfaces, in this order.
    KXRenderRef = QueryInterface<KXRender>(KXMain);
    KXWindowRef = QueryInterface<KXWindow>(KXMain);
    KXCreatorRef = QueryInterface<KXCreator>(KXMain);
    KXTreeRef = QueryInterface<KXTree>(KXMain);
    // 3. The document the first feature's attribute text is loaded into.
    FieldsDocument = registry_.CreateAs<XmlDocument>(kXmlDocumentProgId);
  } catch (...) {
    // A control that is not created leaves no connection behind, also when the failing
    // Advise had connected the receiver before it reported its error.
    Disconnect();
    throw;
  }
  // 4. Area picking idle.
  PickState = 0;
  RubberBand.reset();
}

VXSearch::~VXSearch() {
  Disconnect();
}

void VXSearch::Disconnect() noexcept {
  if (!KXMain || !sink_) return;
  try {
    KXMain->Unadvise(sink_.get());
  } catch (...) {
    // The host refused to disconnect; it holds the receiver weakly, so the receiver's end
    // with the control disconnects it all the same.
  }
}

void VXSearch::SetUpControls() {
  using forms::Font;
  using forms::kSystemColor;
  const Font arialBold{"Arial", 8.25f, true, false, 177};
  for (forms::Control* c : {&SelectAll, &ClearAll, &Invert}) {
    c->SetContainer(&SelectFrame);
  }
  PerformButton.SetContainer(&OkCalncelFrame);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &SearchAttribute, &FieldAdd, &ANDButton, &ORButton, &NotButton, &OpenPar, &ClosePar,
           &Command1, &Query, &ClearQuery, &NewSearch, &TextFrame, &NumericFrame, &PivotFrame,
           &CommonDialog1}) {
    c->SetContainer(&Frame1);
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &AnyPart, &StartField, &WholeField, &Label2_2, &SearchText, &TextAdd}) {
    c->SetContainer(&TextFrame);
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &Equal, &Greater, &Smaller, &GreaterEqual, &SmallerEqual, &Different, &Label2_3,
           &NumericValue, &NumericAdd}) {
    c->SetContainer(&NumericFrame);
  }
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &Label1, &GetPoint1, &UpperLeftLabel, &X1Label, &X1Text, &Y1Label, &Y1Text,
           &BottomRightLabel, &X2Label, &X2Text, &Y2Label, &Y2Text, &PivotAdd}) {
    c->SetContainer(&PivotFrame);
  }
  for (forms::Control* m : PerformEntries())
    m->SetContainer(&PerformMenu);

  FoundObjects.SetCentered(true);
  FoundObjects.SetFont({"Arial", 8.25f, true, true, 177});
  FoundObjects.SetBackColor(0x00C0FFFF);
  FoundObjects.SetForeColor(kSystemColor | 1);
  ClearQuery.SetBackColor(kSystemColor | 24);
  NewSearch.SetBackColor(kSystemColor | 24);
  NewSearch.SetFont(arialBold);
  Label2_2.SetFont(arialBold);
  Label2_3.SetFont(arialBold);
  for (forms::Control* b : {&FieldAdd, &TextAdd, &NumericAdd, &PivotAdd}) {
    b->SetPicture(22, 12);
    b->SetBackColor(kSystemColor | 16);
  }
  GetPoint1.SetPicture(21, 13);
  GetPoint1.SetBackColor(kSystemColor | 16);
  NumericFrame.SetVisible(false);
  PivotFrame.SetVisible(false);
  PerformMenu.SetVisible(false);
  for (const PerformEntry& e : kPerformEntries) {
    forms::Control* entry = FindControl(e.control);
    if (e.availability == PerformAvailability::kHidden) entry->SetVisible(false);
    if (e.availability != PerformAvailability::kAlways) entry->SetEnabled(false);
  }
}

forms::Control VXSearch::PerformMenuControl(forms::Form& form, const PerformEntry& entry) {
  return forms::Control(form, std::string(entry.control), forms::ControlKind::Menu, {},
                        std::string(entry.caption));
}

std::vector<forms::Control*> VXSearch::PerformEntries() {
  std::vector<forms::Control*> entries;
  for (const PerformEntry& e : kPerformEntries)
    entries.push_back(FindControl(e.control));
  return entries;
}

void VXSearch::SetLayerID(std::string_view layerId) {
  LayerID = layerId;
  BaseLayerID = layerId;
  HasAnnotations = false;
  // The hourglass comes down also when the reload fails, so the panel is never left busy.
  PointerGuard hourglass(ui_, kPointerHourglass);
  ReloadLayer();
  hourglass.Release();
}

void VXSearch::Command1_Click() {
  const ItemId id = KXTreeRef->FindItem("aaa");
  LayerID = std::to_string(id);
  BaseLayerID = LayerID;
  ReloadLayer();
}

void VXSearch::PerformButton_Click() {
  const float x = PerformButton.Width() + OkCalncelFrame.Left() - 100;
  const float y = OkCalncelFrame.Top() - 1250;
  std::vector<const forms::Control*> entries;
  for (const forms::Control* e : PerformEntries())
    entries.push_back(e);
  const int chosen = ui_.PopupMenu(entries, x, y);
  // Only an entry the user could choose runs: one that is shown and enabled.
  if (chosen >= 0 && chosen < static_cast<int>(entries.size()) && entries[chosen]->Visible() &&
      entries[chosen]->Enabled())
    PerformMenuEntry_Click(kPerformEntries[chosen].code);
}

void VXSearch::Resize(float width, float height) {
  ScaleWidth = width;
  ScaleHeight = height;
  UserControl_Resize();
}

void VXSearch::UserControl_Resize() {
  const float sw = ScaleWidth;
  const float sh = ScaleHeight;
  if (sh == 0 || sw == 0) return;
  if (sh < 3100 || sw < 200) return;
  SelectFrame.SetTop(sh - SelectFrame.Height() - 50);
  OkCalncelFrame.SetTop(sh - OkCalncelFrame.Height() - 50);
  OkCalncelFrame.SetLeft(sw - OkCalncelFrame.Width() - 50);
  ListView1.SetWidth(sw - 200);
  ListView1.SetHeight(sh - 3100);
  Frame1.SetWidth(sw - 100);
  ClearQuery.SetLeft(Frame1.Width() - ClearQuery.Width() - 100);
  NewSearch.SetLeft(Frame1.Width() - NewSearch.Width() - 100);
  // A panel narrower than the query row leaves the query box at width 0, never negative.
  const float queryWidth = Frame1.Width() - NewSearch.Width() - 300;
  Query.SetWidth(queryWidth < 0 ? 0 : queryWidth);
}

Variant VXSearch::Invoke(std::string_view member, DispatchKind kind, std::vector<Variant>& args) {
  for (const auto& m : identity::kMembers) {
    if (!EqualsIgnoringAsciiCase(member, m.name)) continue;
    if (m.kind == identity::MemberKind::PropertyPutOnly) {
      if (kind != DispatchKind::PropertyPut) Raise(err::kNoSuchMember);
      if (args.size() != 1) Raise(err::kWrongArgumentCount);
      SetLayerID(ToText(args[0]));
      return {};
    }
    if (kind == DispatchKind::PropertyPut) Raise(err::kNoSuchMember);
    if (args.size() != 1) Raise(err::kWrongArgumentCount);
    return Variant(SafeString(args[0]));
  }
  Raise(err::kNoSuchMember);
}

void VXSearch::ShowError(const RuntimeError& error) {
  ui_.MessageBox(error.description() + error.source(), kMsgOkOnly, {});
}

void VXSearch::AppendToQuery(std::string_view piece) {
  std::string text = Query.Text();
  text.append(piece);
  Query.SetText(text);
}

}  // namespace vx
