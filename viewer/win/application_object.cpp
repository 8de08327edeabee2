/*
 * Puts a COM face on the shared viewer host. A typical call checks its out pointers, converts
 * BSTRs and VARIANTs to the viewer's own types, works on the host inside Guarded, and converts the
 * results back; strings and objects that go out are detached from their owners, so the client must
 * free or release them. Event sinks run the other way: connecting one wraps it as a receiver,
 * which the host calls and which is kept here by cookie until it is disconnected or this object
 * ends. The scene, view and edit set live in the host, so several objects over one host share
 * them.
 */
#include "viewer/win/application_object.h"

#include <charconv>
#include <sstream>
#include <string>

#include "platform/error.h"
#include "platform/line_escape.h"
#include "platform/variant.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/com_server.h"
#include "platform/win/com_variant.h"
#include "platform/win/type_info_dispatch.h"
#include "viewer/import/scene_file.h"
#include "viewer/tree/tree_text.h"
#include "viewer/win/com_objects.h"
#include "viewer/win/view_painter.h"

namespace vx::viewer::win {

namespace {

using vx::win::Bstr;
using vx::win::ComPtr;
using vx::win::Guarded;

constexpr std::string_view kSource = "Kestrane";

// A failure of the driving interface (not of the viewer's own operations).
[[noreturn]] void Fail(std::string description) {
  // Reports by throwing, so it may be called only where an enclosing Guarded body can catch it, as
  // in FindLayer, LoadScene and SetViewSize.
  throw RuntimeError(err::kInvalidProcedureCall, std::move(description), std::string(kSource));
}

// Stores `v` into the out parameter `out`.
void Put(VARIANT* out, const Variant& v) {
  *out = vx::win::ToComVariant(v).Detach();
}

// The layer group `name` names: an item ID, a group's name, or (empty) the first top-level
// group.
ItemId LayerGroup(const ObjectTree& tree, std::string_view name) {
  const auto isGroup = [&tree](ItemId id) { return tree.Kind(id) == ItemKind::Group; };
  if (name.empty()) {
    // Walks only the direct children of the root, item 0. Items that are no groups are skipped,
    // and a group nested inside another is not considered.
    for (ItemId id = tree.FirstChild(0); id != 0; id = tree.NextSibling(id))
      if (isGroup(id)) return id;
    Fail("the source holds no layer");
  }
  ItemId id = 0;
  // The text counts as an ID only when the whole of it parses as a number: "12" is item 12, while
  // "12a" stops early and " 12" fails on the space, so both are looked up as names. A number too
  // large for ItemId also falls through to the name lookup.
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (ec == std::errc() && end == name.data() + name.size()) {
    // An all-digit text is settled here and never tried as a name, so a group called "12" can be
    // reached only through its own ID.
    if (!tree.Exists(id)) Fail("no item with ID " + std::string(name));
    if (!isGroup(id)) Fail("item " + std::string(name) + " is no layer: it is not a group");
    return id;
  }
  id = tree.FindByName(name);
  // FindByName gives 0 for no match, and that must be tested before Kind is asked. A match that is
  // no group gets the same message as no match.
  if (id == 0 || !isGroup(id)) Fail("no layer named \"" + std::string(name) + "\"");
  return id;
}

}  // namespace

const std::shared_ptr<ViewerHost>& ProcessViewer() {
  // Built on the first call, once even if threads race for it. The static keeps its own reference,
  // so the viewer and its scene survive the release of every ApplicationObject.
  static const std::shared_ptr<ViewerHost> viewer = std::make_shared<ViewerHost>();
  return viewer;
}

// Both callbacks capture `this` and are stored in events_, so they are valid only while this
// object stays at its address. They use sinks_, which is constructed after events_; that works
// because they run on a later connect or disconnect, not during construction.
ApplicationObject::ApplicationObject(std::shared_ptr<ViewerHost> host)
    : host_(std::move(host)),
      events_(
          DIID__IKXEvents,
          [this](DWORD cookie, const ComPtr<IDispatch>& sink) {
            auto receiver = EventsOf(sink);
            host_->Advise(receiver);
            // The cookie is the only link back from a disconnect to its receiver. The map belongs
            // to this object, so equal cookies in two ApplicationObjects do not collide.
            sinks_.emplace(cookie, std::move(receiver));
          },
          [this](DWORD cookie) {
            // A cookie without an entry is ignored.
            if (const auto it = sinks_.find(cookie); it != sinks_.end()) {
              // The host identifies the receiver by its address, so it must be told before the
              // erase gives up this object's reference.
              host_->Unadvise(it->second.get());
              sinks_.erase(it);
            }
          }) {}

// The host is shared and usually outlives this object. Receivers still connected are taken off
// here, or the host would keep them registered after the client's object is gone.
ApplicationObject::~ApplicationObject() {
  for (const auto& [cookie, receiver] : sinks_)
    host_->Unadvise(receiver.get());
}

STDMETHODIMP ApplicationObject::GetTypeInfoCount(UINT* count) {
  return vx::win::DispatchTypeInfoCount(count);
}

STDMETHODIMP ApplicationObject::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  return vx::win::DispatchTypeInfo(IID_IKXApplication, index, out);
}

STDMETHODIMP ApplicationObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                              DISPID* ids) {
  // Names must resolve against the same interface that Invoke uses, since a DISPID has a meaning
  // only within its own interface.
  return vx::win::DispatchIdsOfNames(IID_IKXApplication, iid, names, count, ids);
}

STDMETHODIMP ApplicationObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                       VARIANT* result, EXCEPINFO* info, UINT* argumentError) {
  // Late-bound clients reach the default interface, IKXApplication; the host interfaces are
  // called through their vtables.
  return vx::win::DispatchInvoke(IID_IKXApplication, static_cast<IKXApplication*>(this), iid, id,
                                 flags, params, result, info, argumentError);
}

// ---- IKXApplication

STDMETHODIMP ApplicationObject::LoadScene(BSTR path) {
  return Guarded(IID_IKXApplication, [&] {
    try {
      // A null BSTR is a legal empty string and becomes an empty path. The length comes from
      // SysStringLen, not from a search for a terminator.
      LoadSceneFile(host_->Tree(),
                    std::filesystem::path(std::wstring(
                        path ? std::wstring_view(path, SysStringLen(path)) : std::wstring_view())));
    } catch (const SceneError& e) {
      // Only SceneError is restated as a failure of the driving interface; other exceptions go on
      // to Guarded unchanged.
      Fail(e.what());
    }
    // Reached only after a successful load, so a failed one leaves the view where it was.
    host_->FitToData();
  });
}

STDMETHODIMP ApplicationObject::FindLayer(BSTR name, long* item) {
  if (!item) return E_POINTER;
  return Guarded(IID_IKXApplication,
                 [&] { *item = LayerGroup(host_->Tree(), vx::win::Utf8FromBstr(name)); });
}

STDMETHODIMP ApplicationObject::SetViewSize(long width, long height) {
  return Guarded(IID_IKXApplication, [&] {
    // Checked before the window is touched: 1 by 1 is the smallest size taken, while 0 or a
    // negative value changes nothing.
    if (width < 1 || height < 1) Fail("the map view needs a width and a height of at least 1");
    host_->Window().SetViewSize(width, height);
    // Follows the resize so that the fit is made for the new size.
    host_->FitToData();
  });
}

STDMETHODIMP ApplicationObject::SetMousePosition(long x, long y) {
  return Guarded(IID_IKXApplication, [&] { host_->SetMousePosition(x, y); });
}

STDMETHODIMP ApplicationObject::LeftButtonDown(long x, long y) {
  return Guarded(IID_IKXApplication, [&] { host_->LeftButtonDown(x, y); });
}

STDMETHODIMP ApplicationObject::RightButtonDown(long x, long y) {
  return Guarded(IID_IKXApplication, [&] { host_->RightButtonDown(x, y); });
}

STDMETHODIMP ApplicationObject::RenderFrame(VARIANT_BOOL* drawn) {
  if (!drawn) return E_POINTER;
  // VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly rather than assigned.
  return Guarded(IID_IKXApplication,
                 [&] { *drawn = host_->RenderFrame() ? VARIANT_TRUE : VARIANT_FALSE; });
}

STDMETHODIMP ApplicationObject::TreeText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  // The qualified name is needed because this method hides the free function TreeText. The out
  // pointer was cleared first, so a failure leaves the client a null string, not a stray pointer.
  return Guarded(IID_IKXApplication,
                 [&] { *text = Bstr(vx::viewer::TreeText(host_->Tree())).Detach(); });
}

STDMETHODIMP ApplicationObject::EditSetText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Guarded(IID_IKXApplication, [&] {
    std::string out;
    // Commas go before every ID but the first: 3, 7 and 12 give "3,7,12", and an empty edit set
    // gives an empty string.
    for (const ItemId id : host_->EditSet())
      out += (out.empty() ? "" : ",") + std::to_string(id);
    *text = Bstr(out).Detach();
  });
}

STDMETHODIMP ApplicationObject::Clear() {
  return Guarded(IID_IKXApplication, [&] {
    ObjectTree& tree = host_->Tree();
    // Asks for the first child again on each pass, because the item just removed can no longer
    // lead to its sibling. The loop ends when the root has no children; the root itself stays.
    while (const ItemId first = tree.FirstChild(0))
      tree.Remove(first);
  });
}

STDMETHODIMP ApplicationObject::DrawView(long dc) {
  // The handle arrives as a 32-bit long and is widened with its sign through INT_PTR. Windows
  // handles have 32 significant bits even in a 64-bit process, so this restores the full HDC.
  return Guarded(IID_IKXApplication,
                 [&] { PaintView(*host_, reinterpret_cast<HDC>(static_cast<INT_PTR>(dc))); });
}

STDMETHODIMP ApplicationObject::StateText(BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Guarded(IID_IKXApplication, [&] {
    const std::optional<Variant> param500 = host_->RenderParam(500);
    std::string out;
    // Writes one "name, tab, value, newline" record: a lock depth of 2 gives "RenderLockDepth", a
    // tab, "2" and a newline. Only the value is escaped, so names passed here must hold no tab or
    // line break.
    const auto line = [&out](std::string_view name, std::string_view value) {
      out.append(name).push_back('\t');
      AppendLineEscaped(out, value);
      out.push_back('\n');
    };
    line("RenderLockDepth", std::to_string(host_->RenderLockDepth()));
    line("TreeUpdatesSuspended", std::to_string(host_->TreeUpdatesSuspended()));
    // An unset parameter still gets its line, with an empty value, so the number and order of
    // lines stay fixed for readers.
    line("Param500", param500 ? ToText(*param500) : std::string());
    line("MouseMode", std::to_string(host_->MouseMode()));
    line("CursorFile", host_->CursorFile());
    line("FramesDrawn", std::to_string(host_->FramesDrawn()));
    *text = Bstr(out).Detach();
  });
}

STDMETHODIMP ApplicationObject::ShownCursorFile(BSTR* path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  return Guarded(IID_IKXApplication, [&] {
    *path = Bstr(host_->ShownCursor() ? host_->CursorFile() : std::string()).Detach();
  });
}

// ---- IKXRender

STDMETHODIMP ApplicationObject::SetRenderLock(long lock) {
  return Guarded(IID_IKXRender, [&] { host_->SetRenderLock(lock); });
}

STDMETHODIMP ApplicationObject::SetParam(long code, VARIANT value) {
  return Guarded(IID_IKXRender, [&] { host_->SetParam(code, vx::win::FromComVariant(value)); });
}

// ---- IKXWindow

STDMETHODIMP ApplicationObject::SetMouseMode(long mode) {
  return Guarded(IID_IKXWindow, [&] { host_->SetMouseMode(mode); });
}

STDMETHODIMP ApplicationObject::SetCursorFile(BSTR path) {
  return Guarded(IID_IKXWindow, [&] { host_->SetCursorFile(vx::win::Utf8FromBstr(path)); });
}

STDMETHODIMP ApplicationObject::GetMouseInfo(VARIANT* buttons, VARIANT* x, VARIANT* y) {
  if (!buttons || !x || !y) return E_POINTER;
  return Guarded(IID_IKXWindow, [&] {
    Variant b, vx_, vy;
    // The host fills locals first; if it throws, the client's VARIANTs have not been touched.
    host_->GetMouseInfo(b, vx_, vy);
    // Put overwrites without clearing, as is right for pure out parameters: a VARIANT that already
    // owned a string would lose it.
    Put(buttons, b);
    Put(x, vx_);
    Put(y, vy);
  });
}

STDMETHODIMP ApplicationObject::GetViewRect(VARIANT* left, VARIANT* top, VARIANT* width,
                                            VARIANT* height) {
  if (!left || !top || !width || !height) return E_POINTER;
  return Guarded(IID_IKXWindow, [&] {
    Variant l, t, w, h;
    host_->GetViewRect(l, t, w, h);
    Put(left, l);
    Put(top, t);
    Put(width, w);
    Put(height, h);
  });
}

STDMETHODIMP ApplicationObject::PixelToWorld(long x, long y, VARIANT* hit, VARIANT* mapX,
                                             VARIANT* height, VARIANT* mapY, VARIANT* extra) {
  if (!hit || !mapX || !height || !mapY || !extra) return E_POINTER;
  return Guarded(IID_IKXWindow, [&] {
    Variant h, mx, z, my, e;
    // The height stands between the two map coordinates, the same order that polygon points use.
    // Swapping mapY and height would still compile, as all five are VARIANTs.
    host_->PixelToWorld(x, y, h, mx, z, my, e);
    Put(hit, h);
    Put(mapX, mx);
    Put(height, z);
    Put(mapY, my);
    Put(extra, e);
  });
}

// ---- IKXCreator

STDMETHODIMP ApplicationObject::CreatePolygon(VARIANT kind, long a, double opacity, long b, long c,
                                              long d, BSTR name, IKXPolygon** polygon) {
  if (!polygon) return E_POINTER;
  *polygon = nullptr;
  return Guarded(IID_IKXCreator, [&] {
    std::shared_ptr<KXPolygon> created;
    host_->CreatePolygon(vx::win::FromComVariant(kind), a, opacity, b, c, d,
                         vx::win::Utf8FromBstr(name), created);
    // The cast crosses from the polygon interface to Object, the type the general ComFaceOf
    // overload takes.
    const ComPtr<IDispatch> face = ComFaceOf(std::dynamic_pointer_cast<Object>(created));
    *polygon = face.As<IKXPolygon>(IID_IKXPolygon).Detach();
  });
}

STDMETHODIMP ApplicationObject::ObjectIDToItemID(BSTR objectId, long* item) {
  if (!item) return E_POINTER;
  return Guarded(IID_IKXCreator,
                 [&] { *item = host_->ObjectIDToItemID(vx::win::Utf8FromBstr(objectId)); });
}

// ---- IKXTree

STDMETHODIMP ApplicationObject::GetNextItem(long item, long relation, long* next) {
  if (!next) return E_POINTER;
  return Guarded(IID_IKXTree, [&] { *next = host_->GetNextItem(item, relation); });
}

STDMETHODIMP ApplicationObject::IsGroup(long item, long* group) {
  if (!group) return E_POINTER;
  return Guarded(IID_IKXTree, [&] { *group = host_->IsGroup(item); });
}

STDMETHODIMP ApplicationObject::GetObject(long item, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // An item object without a COM face yields a null pointer without an error, so clients must test
  // the result as well as the HRESULT.
  return Guarded(IID_IKXTree, [&] { *object = ComFaceOf(host_->GetObject(item)).Detach(); });
}

STDMETHODIMP ApplicationObject::FindItem(BSTR name, long* item) {
  if (!item) return E_POINTER;
  return Guarded(IID_IKXTree, [&] { *item = host_->FindItem(vx::win::Utf8FromBstr(name)); });
}

STDMETHODIMP ApplicationObject::CreateGroup(BSTR name, long parent, long* item) {
  if (!item) return E_POINTER;
  return Guarded(IID_IKXTree,
                 [&] { *item = host_->CreateGroup(vx::win::Utf8FromBstr(name), parent); });
}

STDMETHODIMP ApplicationObject::CreateSubGroup(BSTR name, long parent, long* item) {
  if (!item) return E_POINTER;
  return Guarded(IID_IKXTree,
                 [&] { *item = host_->CreateSubGroup(vx::win::Utf8FromBstr(name), parent); });
}

STDMETHODIMP ApplicationObject::MoveItem(long item, long newParent) {
  return Guarded(IID_IKXTree, [&] { host_->MoveItem(item, newParent); });
}

STDMETHODIMP ApplicationObject::DeleteItem(long item) {
  return Guarded(IID_IKXTree, [&] { host_->DeleteItem(item); });
}

STDMETHODIMP ApplicationObject::SetVisibility(long item, long visible) {
  return Guarded(IID_IKXTree, [&] { host_->SetVisibility(item, visible); });
}

STDMETHODIMP ApplicationObject::GetClientData(long item, BSTR key, BSTR* text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  return Guarded(IID_IKXTree, [&] {
    *text = Bstr(host_->GetClientData(item, vx::win::Utf8FromBstr(key))).Detach();
  });
}

STDMETHODIMP ApplicationObject::SetClientData(long item, BSTR key, BSTR text) {
  return Guarded(IID_IKXTree, [&] {
    host_->SetClientData(item, vx::win::Utf8FromBstr(key), vx::win::Utf8FromBstr(text));
  });
}

STDMETHODIMP ApplicationObject::GetLayer(long item, IKXItem** layer) {
  if (!layer) return E_POINTER;
  *layer = nullptr;
  return Guarded(IID_IKXTree, [&] { *layer = ComFaceOf(host_->GetLayer(item)).Detach(); });
}

STDMETHODIMP ApplicationObject::EditItems(VARIANT items) {
  return Guarded(IID_IKXTree, [&] { host_->EditItems(vx::win::FromComVariant(items)); });
}

STDMETHODIMP ApplicationObject::EnableTreeUpdates(long enable) {
  return Guarded(IID_IKXTree, [&] { host_->EnableTreeUpdates(enable); });
}

// ---- connection points and error objects

STDMETHODIMP ApplicationObject::EnumConnectionPoints(IEnumConnectionPoints** out) {
  // events_ is the container's single connection point; both lookups must be given the same list.
  return vx::win::EnumConnectionPoints(this, {&events_}, out);
}

STDMETHODIMP ApplicationObject::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  return vx::win::FindConnectionPoint(this, {&events_}, iid, out);
}

STDMETHODIMP ApplicationObject::InterfaceSupportsErrorInfo(REFIID) {
  // Answers yes for any IID without looking at it.
  return S_OK;
}

}  // namespace vx::viewer::win
