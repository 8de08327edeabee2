/*
 * Wraps the host's COM objects in classes that implement the panel's interfaces, so callers deal
 * in UTF-8 strings, Variants and shared pointers. A call converts its arguments, goes through a
 * held interface pointer and passes its HRESULT to Check before an out value is handed back.
 * HostProxy is the root: its tree and creator calls give out the item, polygon and object proxies,
 * which hold COM references of their own. Events run the other way, from the host's connection
 * point through an EventSink to a receiver held only weakly. HostProxy keeps the connection
 * cookies until Unadvise or its own destruction.
 */
#include "com/host_proxies.h"

#include <map>
#include <string>
#include <utility>

#include "host/kx.h"
#include "host/kx_creator.h"
#include "host/kx_item.h"
#include "host/kx_object.h"
#include "host/kx_polygon.h"
#include "host/kx_render.h"
#include "host/kx_shape_exporter.h"
#include "host/kx_tree.h"
#include "host/kx_window.h"
#include "host/win/kestrane_com.h"
#include "platform/error.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/com_object.h"
#include "platform/win/com_variant.h"
#include "platform/win/platform_objects.h"

namespace vx::com {

namespace {

using win::Bstr;
using win::Check;
using win::ComPtr;
using win::ComVariant;

// The source of errors the host reports without one of its own.
constexpr std::string_view kHostSource = "Kestrane";

// The interface I of `object`; raises 430 when the object does not offer it.
template <typename I>
ComPtr<I> Require(const ComPtr<IUnknown>& object, REFIID iid) {
  ComPtr<I> i = object.As<I>(iid);
  if (!i) throw win::ErrorOfCall(E_NOINTERFACE, nullptr, iid, kHostSource);
  return i;
}

// Serves layers by itself and polygons as a base. KXItem is a virtual base so that a derived class
// reaching it by another virtual path still holds a single KXItem.
class ItemProxy : public virtual KXItem {
 public:
  explicit ItemProxy(ComPtr<IKXItem> item) : item_(std::move(item)) {}
  void SetOption(std::int32_t option) override {
    Check(item_->SetOption(option), item_.get(), IID_IKXItem, kHostSource);
  }
  void SetParam(std::int32_t code, const Variant& value) override {
    // The converted temporary lives until the end of the whole statement, so what the VARIANT
    // refers to outlasts the host call. The other calls that convert an argument in place rely on
    // the same rule.
    Check(item_->SetParam(code, *win::ToComVariant(value).get()), item_.get(), IID_IKXItem,
          kHostSource);
  }

 private:
  ComPtr<IKXItem> item_;
};

class PolygonProxy final : public ItemProxy, public KXPolygon {
 public:
  // The base is built before polygon_, so Require still sees a filled pointer; the move empties
  // the parameter only afterwards. A polygon that does not offer IKXItem makes the constructor
  // raise, and no half-usable proxy results.
  explicit PolygonProxy(ComPtr<IKXPolygon> polygon)
      : ItemProxy(Require<IKXItem>(polygon, IID_IKXItem)), polygon_(std::move(polygon)) {}
  // Height stands between x and y here, as in SetPoint and in the results of PixelToWorld.
  void AddPoint(double x, double height, double y, std::int32_t flags) override {
    Check(polygon_->AddPoint(x, height, y, flags), polygon_.get(), IID_IKXPolygon, kHostSource);
  }
  void SetPoint(std::int32_t index, double x, double height, double y,
                std::int32_t flags) override {
    Check(polygon_->SetPoint(index, x, height, y, flags), polygon_.get(), IID_IKXPolygon,
          kHostSource);
  }

 private:
  ComPtr<IKXPolygon> polygon_;
};

class ObjectProxy final : public KXObject {
 public:
  explicit ObjectProxy(ComPtr<IKXObject> object) : object_(std::move(object)) {}
  void GetPosition(Variant& x, Variant& y, Variant& z, Variant& a, Variant& b,
                   Variant& c) override {
    // The host writes into locals, and the caller's six variants are assigned only once Check has
    // passed, so a failed call leaves them as they were.
    ComVariant out[6];
    Check(object_->GetPosition(out[0].get(), out[1].get(), out[2].get(), out[3].get(), out[4].get(),
                               out[5].get()),
          object_.get(), IID_IKXObject, kHostSource);
    Variant* targets[] = {&x, &y, &z, &a, &b, &c};
    for (int i = 0; i < 6; ++i)
      *targets[i] = win::FromComVariant(*out[i].get());
  }
  std::string GetObjectID() override {
    Bstr id;
    Check(object_->GetObjectID(id.put()), object_.get(), IID_IKXObject, kHostSource);
    return id.Utf8();
  }
  std::string GetAttributeText() override {
    Bstr text;
    Check(object_->GetAttributeText(text.put()), object_.get(), IID_IKXObject, kHostSource);
    return text.Utf8();
  }

 private:
  ComPtr<IKXObject> object_;
};

// The panel's receiver of the host's events, as a sink of the host's event interface.
class EventSink final : public win::ComObject<IDispatch> {
 public:
  // Holding the receiver weakly means that the host's reference to this sink does not keep the
  // panel alive.
  explicit EventSink(std::weak_ptr<KXEvents> events) : events_(std::move(events)) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // A connection point asks its sink for the event interface by that interface's own IID. A
    // dispinterface is called through IDispatch, so the IDispatch pointer answers for it.
    if (iid == DIID__IKXEvents) return ComObject::QueryInterface(IID_IDispatch, out);
    return ComObject::QueryInterface(iid, out);
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return DISP_E_BADINDEX;
  }
  // No names are resolved and no type information is offered: the host has to call Invoke with the
  // numeric DISPIDs directly.
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO* info,
                      UINT*) override {
    // The locked pointer keeps the receiver alive until the event has been handled, even if its
    // last other owner lets go meanwhile. When the receiver is already gone, the event counts as
    // delivered and the host sees no error.
    const std::shared_ptr<KXEvents> events = events_.lock();
    if (!events) return S_OK;
    try {
      // DISPID 3 is the frame event and is forwarded without looking at its arguments; 1 and 2 are
      // the left and right button, which need exactly four.
      if (id == 3) {
        events->OnFrame();
        return S_OK;
      }
      if (id != 1 && id != 2) return DISP_E_MEMBERNOTFOUND;
      if (!params || params->cArgs != 4) return DISP_E_BADPARAMCOUNT;
      // The arguments come last first: pbHandled, Y, X, Flags.
      const VARIANT* args = params->rgvarg;
      const std::int32_t flags = ToLong(win::FromComVariant(args[3]));
      const std::int32_t x = ToLong(win::FromComVariant(args[2]));
      const std::int32_t y = ToLong(win::FromComVariant(args[1]));
      // The flag starts from the host's value, so a receiver that does not touch it hands the same
      // value back.
      std::int32_t handled = ToLong(win::FromComVariant(args[0]));
      if (id == 1)
        events->OnLButtonDown(flags, x, y, handled);
      else
        events->OnRButtonDown(flags, x, y, handled);
      // The result goes back only through a non-null pointer to a 32-bit integer; with an argument
      // of another type the event is still delivered, but the flag stays here. A handler that
      // raises skips this line, leaving the host's value unchanged.
      if (args[0].vt == (VT_BYREF | VT_I4) && args[0].plVal) *args[0].plVal = handled;
      return S_OK;
    } catch (const RuntimeError& e) {
      // No C++ exception may cross the COM boundary. A RuntimeError, including one from converting
      // an argument, travels as EXCEPINFO with DISP_E_EXCEPTION; anything else becomes
      // E_UNEXPECTED.
      win::FillExcepInfo(e, info);
      return DISP_E_EXCEPTION;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  std::weak_ptr<KXEvents> events_;
};

class HostProxy final : public KX,
                        public KXRender,
                        public KXWindow,
                        public KXCreator,
                        public KXTree {
 public:
  // All five interfaces are demanded up front, so later calls need no check for a missing one. If
  // one is absent the constructor raises, and the pointers already obtained are released.
  explicit HostProxy(const ComPtr<IUnknown>& host)
      : render_(Require<IKXRender>(host, IID_IKXRender)),
        window_(Require<IKXWindow>(host, IID_IKXWindow)),
        creator_(Require<IKXCreator>(host, IID_IKXCreator)),
        tree_(Require<IKXTree>(host, IID_IKXTree)),
        points_(Require<IConnectionPointContainer>(host, IID_IConnectionPointContainer)) {}

  ~HostProxy() override {
    // Ends the connections still open while their connection points are held. The results are
    // ignored because a destructor must not throw.
    for (const auto& [sink, connection] : connections_)
      connection.point->Unadvise(connection.cookie);
  }

  // ---- KX
  void Advise(std::weak_ptr<KXEvents> sink) override {
    // The address has to be taken before the weak pointer is moved into the sink below. It serves
    // purely as a map key and is not dereferenced.
    const KXEvents* key = sink.lock().get();
    Connection c;
    Check(points_->FindConnectionPoint(DIID__IKXEvents, c.point.put()), points_.get(),
          IID_IConnectionPointContainer, kHostSource);
    auto receiver = win::MakeComObject<EventSink>(std::move(sink));
    Check(c.point->Advise(receiver.get(), &c.cookie), c.point.get(), IID_IConnectionPoint,
          kHostSource);
    // Reached only after the host accepted the sink, so a failed Advise leaves no entry behind.
    // The connection point holds its own reference to the sink, which is why the local one may go.
    connections_.emplace(key, std::move(c));
  }
  // The pointer is only compared with the keys, so the receiver need not be lockable any more. A
  // receiver without an entry is ignored.
  void Unadvise(const KXEvents* sink) override {
    const auto it = connections_.find(sink);
    if (it == connections_.end()) return;
    // The copy keeps the connection point referenced after the entry is erased. Erasing comes
    // before the call, so if the host reports a failure the entry is gone all the same and the
    // destructor does not try that cookie again.
    const Connection c = it->second;
    connections_.erase(it);
    Check(c.point->Unadvise(c.cookie), c.point.get(), IID_IConnectionPoint, kHostSource);
  }

  // ---- KXRender
  void SetRenderLock(std::int32_t lock) override {
    Check(render_->SetRenderLock(lock), render_.get(), IID_IKXRender, kHostSource);
  }
  void SetParam(std::int32_t code, const Variant& value) override {
    Check(render_->SetParam(code, *win::ToComVariant(value).get()), render_.get(), IID_IKXRender,
          kHostSource);
  }

  // ---- KXWindow
  void SetMouseMode(std::int32_t mode) override {
    Check(window_->SetMouseMode(mode), window_.get(), IID_IKXWindow, kHostSource);
  }
  void SetCursorFile(std::string_view path) override {
    Check(window_->SetCursorFile(Bstr(path).get()), window_.get(), IID_IKXWindow, kHostSource);
  }
  void GetMouseInfo(Variant& buttons, Variant& x, Variant& y) override {
    ComVariant out[3];
    Check(window_->GetMouseInfo(out[0].get(), out[1].get(), out[2].get()), window_.get(),
          IID_IKXWindow, kHostSource);
    Take(out, {&buttons, &x, &y});
  }
  void GetViewRect(Variant& left, Variant& top, Variant& width, Variant& height) override {
    ComVariant out[4];
    Check(window_->GetViewRect(out[0].get(), out[1].get(), out[2].get(), out[3].get()),
          window_.get(), IID_IKXWindow, kHostSource);
    Take(out, {&left, &top, &width, &height});
  }
  void PixelToWorld(std::int32_t x, std::int32_t y, Variant& hit, Variant& mapX, Variant& height,
                    Variant& mapY, Variant& extra) override {
    ComVariant out[5];
    Check(window_->PixelToWorld(x, y, out[0].get(), out[1].get(), out[2].get(), out[3].get(),
                                out[4].get()),
          window_.get(), IID_IKXWindow, kHostSource);
    Take(out, {&hit, &mapX, &height, &mapY, &extra});
  }

  // ---- KXCreator
  void CreatePolygon(const Variant& kind, std::int32_t a, double opacity, std::int32_t b,
                     std::int32_t c, std::int32_t d, std::string_view name,
                     std::shared_ptr<KXPolygon>& polygon) override {
    ComPtr<IKXPolygon> created;
    Check(creator_->CreatePolygon(*win::ToComVariant(kind).get(), a, opacity, b, c, d,
                                  Bstr(name).get(), created.put()),
          creator_.get(), IID_IKXCreator, kHostSource);
    // A call that succeeds without giving a polygon yields null. The caller's pointer changes only
    // after the proxy is complete, so an error on the way leaves it alone.
    polygon = created ? std::make_shared<PolygonProxy>(std::move(created)) : nullptr;
  }
  ItemId ObjectIDToItemID(std::string_view objectId) override {
    // The COM interface takes a long, 32 bits on Windows yet a distinct type from int, hence the
    // local. Its initial 0 is what the caller gets if the host writes nothing, as in the other
    // calls that return an item.
    long item = 0;
    Check(creator_->ObjectIDToItemID(Bstr(objectId).get(), &item), creator_.get(), IID_IKXCreator,
          kHostSource);
    return item;
  }

  // ---- KXTree
  ItemId GetNextItem(ItemId item, std::int32_t relation) override {
    long next = 0;
    Check(tree_->GetNextItem(item, relation, &next), tree_.get(), IID_IKXTree, kHostSource);
    return next;
  }
  std::int32_t IsGroup(ItemId item) override {
    long group = 0;
    Check(tree_->IsGroup(item, &group), tree_.get(), IID_IKXTree, kHostSource);
    // The host's number is passed on as it is, so callers test it against zero rather than for 1.
    return group;
  }
  std::shared_ptr<Object> GetObject(ItemId item) override {
    ComPtr<IDispatch> object;
    Check(tree_->GetObject(item, object.put()), tree_.get(), IID_IKXTree, kHostSource);
    // No object is not an error: LoadRow and AddFieldColumns test for null and set ObjectReadable
    // to 0.
    if (!object) return nullptr;
    // The order decides the wrapper: an object offering both interfaces becomes a polygon. One
    // offering neither still comes back non-null, as a plain reference. A new wrapper is made per
    // call, so comparing wrapper addresses does not tell whether two items share an object.
    if (auto polygon = object.As<IKXPolygon>(IID_IKXPolygon))
      return std::make_shared<PolygonProxy>(std::move(polygon));
    if (auto feature = object.As<IKXObject>(IID_IKXObject))
      return std::make_shared<ObjectProxy>(std::move(feature));
    return std::make_shared<win::ComObjectRef>(ComPtr<IUnknown>(object));
  }
  ItemId FindItem(std::string_view name) override {
    long item = 0;
    Check(tree_->FindItem(Bstr(name).get(), &item), tree_.get(), IID_IKXTree, kHostSource);
    return item;
  }
  ItemId CreateGroup(std::string_view name, ItemId parent) override {
    long item = 0;
    Check(tree_->CreateGroup(Bstr(name).get(), parent, &item), tree_.get(), IID_IKXTree,
          kHostSource);
    return item;
  }
  ItemId CreateSubGroup(std::string_view name, ItemId parent) override {
    long item = 0;
    Check(tree_->CreateSubGroup(Bstr(name).get(), parent, &item), tree_.get(), IID_IKXTree,
          kHostSource);
    return item;
  }
  void MoveItem(ItemId item, ItemId newParent) override {
    Check(tree_->MoveItem(item, newParent), tree_.get(), IID_IKXTree, kHostSource);
  }
  void DeleteItem(ItemId item) override {
    Check(tree_->DeleteItem(item), tree_.get(), IID_IKXTree, kHostSource);
  }
  void SetVisibility(ItemId item, std::int32_t visible) override {
    Check(tree_->SetVisibility(item, visible), tree_.get(), IID_IKXTree, kHostSource);
  }
  std::string GetClientData(ItemId item, std::string_view key) override {
    Bstr text;
    Check(tree_->GetClientData(item, Bstr(key).get(), text.put()), tree_.get(), IID_IKXTree,
          kHostSource);
    return text.Utf8();
  }
  void SetClientData(ItemId item, std::string_view key, std::string_view text) override {
    Check(tree_->SetClientData(item, Bstr(key).get(), Bstr(text).get()), tree_.get(), IID_IKXTree,
          kHostSource);
  }
  std::shared_ptr<KXItem> GetLayer(ItemId item) override {
    ComPtr<IKXItem> layer;
    Check(tree_->GetLayer(item, layer.put()), tree_.get(), IID_IKXTree, kHostSource);
    // Null when the host succeeds but gives no layer.
    return layer ? std::make_shared<ItemProxy>(std::move(layer)) : nullptr;
  }
  void EditItems(const Variant& items) override {
    Check(tree_->EditItems(*win::ToComVariant(items).get()), tree_.get(), IID_IKXTree, kHostSource);
  }
  void EnableTreeUpdates(std::int32_t enable) override {
    Check(tree_->EnableTreeUpdates(enable), tree_.get(), IID_IKXTree, kHostSource);
  }

 private:
  // A cookie has meaning only for the connection point that issued it, so the two are kept
  // together.
  struct Connection {
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
  };

  // Moves the out values into the panel's variants.
  template <std::size_t N>
  static void Take(ComVariant (&out)[N], std::initializer_list<Variant*> targets) {
    // Targets are matched by position, so the list must follow the order of the call's out
    // parameters and be no longer than the array. In GetMouseInfo, out[0] goes to buttons, out[1]
    // to x and out[2] to y.
    std::size_t i = 0;
    for (Variant* t : targets)
      *t = win::FromComVariant(*out[i++].get());
  }

  // The five pointers are interfaces of one host object, and each holds its own reference to it.
  ComPtr<IKXRender> render_;
  ComPtr<IKXWindow> window_;
  ComPtr<IKXCreator> creator_;
  ComPtr<IKXTree> tree_;
  ComPtr<IConnectionPointContainer> points_;
  std::map<const KXEvents*, Connection> connections_;  // the panel's receivers, by receiver
};

class ShapeExporterProxy final : public KXShapeExporter {
 public:
  explicit ShapeExporterProxy(ComPtr<IKXShapeExporter> exporter) : exporter_(std::move(exporter)) {}
  void Export(ItemId group, std::string_view request) override {
    Check(exporter_->Export(group, Bstr(request).get()), exporter_.get(), IID_IKXShapeExporter,
          kHostSource);
  }

 private:
  ComPtr<IKXShapeExporter> exporter_;
};

}  // namespace

std::shared_ptr<Object> CreateHostProxy() {
  return std::make_shared<HostProxy>(win::CreateComObject(kHostProgId));
}

std::shared_ptr<Object> CreateShapeExporterProxy() {
  auto exporter =
      win::CreateComObject(kShapePluginProgId).As<IKXShapeExporter>(IID_IKXShapeExporter);
  // Here a missing interface counts as failure to create the object (429), unlike in Require,
  // which reports 430.
  if (!exporter) Raise(err::kCantCreateObject);
  return std::make_shared<ShapeExporterProxy>(std::move(exporter));
}

}  // namespace vx::com
