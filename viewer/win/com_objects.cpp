/*
 * Wraps the viewer's objects for COM clients and COM event sinks for the viewer. Outgoing,
 * ComFaceOf picks a face class by the interfaces an object implements, and the face forwards calls
 * to it through a shared pointer, converting arguments and results. Incoming, EventsOf turns a
 * client's IDispatch into a KXEvents receiver that makes each event a late-bound call. Faces keep
 * no state of their own, so two faces over one object act on the same data.
 */
#include "viewer/win/com_objects.h"

#include <string>

#include "platform/error.h"
#include "platform/win/bstr.h"
#include "platform/win/com_error.h"
#include "platform/win/com_object.h"
#include "platform/win/com_variant.h"
#include "viewer/win/dual_object.h"

namespace vx::viewer::win {

namespace {

using vx::win::ComPtr;
using vx::win::Guarded;

// Shares ownership of the item, so the viewer's object stays alive as long as a client holds this
// face, even if the tree lets go of it.
class ItemFace : public DualObject<IKXItem> {
 public:
  explicit ItemFace(std::shared_ptr<KXItem> item)
      : DualObject(IID_IKXItem), item_(std::move(item)) {}
  STDMETHODIMP SetOption(long option) override {
    return Guarded(IID_IKXItem, [&] { item_->SetOption(option); });
  }
  STDMETHODIMP SetParam(long code, VARIANT value) override {
    return Guarded(IID_IKXItem, [&] { item_->SetParam(code, vx::win::FromComVariant(value)); });
  }

 private:
  std::shared_ptr<KXItem> item_;
};

// Both pointers refer to one polygon object seen through two interfaces. SetOption and SetParam go
// through item_, so they rely on that object also being a KXItem; their errors are reported under
// IKXItem, although late-bound calls arrive through IKXPolygon.
class PolygonFace final : public DualObject<IKXPolygon, IKXItem> {
 public:
  PolygonFace(std::shared_ptr<KXPolygon> polygon, std::shared_ptr<KXItem> item)
      : DualObject(IID_IKXPolygon), polygon_(std::move(polygon)), item_(std::move(item)) {}
  STDMETHODIMP AddPoint(double x, double height, double y, long flags) override {
    return Guarded(IID_IKXPolygon, [&] { polygon_->AddPoint(x, height, y, flags); });
  }
  STDMETHODIMP SetPoint(long index, double x, double height, double y, long flags) override {
    return Guarded(IID_IKXPolygon, [&] { polygon_->SetPoint(index, x, height, y, flags); });
  }
  STDMETHODIMP SetOption(long option) override {
    return Guarded(IID_IKXItem, [&] { item_->SetOption(option); });
  }
  STDMETHODIMP SetParam(long code, VARIANT value) override {
    return Guarded(IID_IKXItem, [&] { item_->SetParam(code, vx::win::FromComVariant(value)); });
  }

 private:
  std::shared_ptr<KXPolygon> polygon_;
  std::shared_ptr<KXItem> item_;
};

class ObjectFace final : public DualObject<IKXObject> {
 public:
  explicit ObjectFace(std::shared_ptr<KXObject> object)
      : DualObject(IID_IKXObject), object_(std::move(object)) {}
  STDMETHODIMP GetPosition(VARIANT* x, VARIANT* y, VARIANT* z, VARIANT* a, VARIANT* b,
                           VARIANT* c) override {
    VARIANT* outs[] = {x, y, z, a, b, c};
    // Each output is made empty before any work, so a failure never leaves garbage for the client
    // to clear. A null pointer ends the call, with the outputs before it already empty.
    for (VARIANT* o : outs) {
      if (!o) return E_POINTER;
      VariantInit(o);
    }
    return Guarded(IID_IKXObject, [&] {
      Variant values[6];
      object_->GetPosition(values[0], values[1], values[2], values[3], values[4], values[5]);
      // All six are converted before the first is handed over. If the fourth conversion throws,
      // the first three are freed by their owners and the client still sees six empty values.
      vx::win::ComVariant converted[6];
      for (int i = 0; i < 6; ++i)
        converted[i] = vx::win::ToComVariant(values[i]);
      for (int i = 0; i < 6; ++i)
        *outs[i] = converted[i].Detach();
    });
  }
  STDMETHODIMP GetObjectID(BSTR* id) override {
    if (!id) return E_POINTER;
    *id = nullptr;
    return Guarded(IID_IKXObject, [&] { *id = vx::win::Bstr(object_->GetObjectID()).Detach(); });
  }
  STDMETHODIMP GetAttributeText(BSTR* text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    return Guarded(IID_IKXObject,
                   [&] { *text = vx::win::Bstr(object_->GetAttributeText()).Detach(); });
  }

 private:
  std::shared_ptr<KXObject> object_;
};

// A client's sink of the host's events, as the viewer's receiver.
class DispatchEvents final : public KXEvents {
 public:
  explicit DispatchEvents(ComPtr<IDispatch> sink) : sink_(std::move(sink)) {}

  void OnLButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    // The numbers 1, 2 and 3 passed in these overrides are the DISPIDs of the sink's events and
    // must agree with the type library's _IKXEvents.
    Press(1, flags, x, y, handled);
  }
  void OnRButtonDown(std::int32_t flags, std::int32_t x, std::int32_t y,
                     std::int32_t& handled) override {
    Press(2, flags, x, y, handled);
  }
  void OnFrame() override { Raise(3, nullptr, 0); }

 private:
  void Press(DISPID id, std::int32_t flags, std::int32_t x, std::int32_t y, std::int32_t& handled) {
    // VT_I4 by reference points to a long, a type distinct from int32_t, hence the copy. The sink
    // sees the incoming value and may change it.
    long slot = handled;
    // Last first: pbHandled (by reference), Y, X, Flags.
    VARIANT args[4];
    // None of the four owns memory, so no VariantClear is needed afterwards.
    for (VARIANT& a : args)
      VariantInit(&a);
    args[0].vt = VT_BYREF | VT_I4;
    args[0].plVal = &slot;
    args[1].vt = VT_I4;
    args[1].lVal = y;
    args[2].vt = VT_I4;
    args[2].lVal = x;
    args[3].vt = VT_I4;
    args[3].lVal = flags;
    Raise(id, args, 4);
    // Skipped when Raise throws, so a failing sink leaves the caller's value as it was.
    handled = slot;
  }
  void Raise(DISPID id, VARIANT* args, UINT count) {
    DISPPARAMS params{args, nullptr, count, 0};
    EXCEPINFO info{};
    UINT bad = 0;
    // Arguments are positional only, and the null result pointer means that a sink's return value
    // is not collected.
    const HRESULT hr = sink_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                     nullptr, &info, &bad);
    if (FAILED(hr)) throw vx::win::ErrorOfInvoke(hr, info, "Kestrane");
  }

  ComPtr<IDispatch> sink_;
};

}  // namespace

ComPtr<IDispatch> ComFaceOf(const std::shared_ptr<Object>& object) {
  if (!object) return nullptr;
  // Polygons are tested first, so an object that is also a KXObject gets the polygon face. The
  // cast to IKXPolygon matters: PolygonFace inherits IDispatch through two interfaces, and a
  // direct conversion would be ambiguous.
  if (auto polygon = std::dynamic_pointer_cast<KXPolygon>(object))
    return ComPtr<IDispatch>(static_cast<IKXPolygon*>(
        vx::win::MakeComObject<PolygonFace>(polygon, std::dynamic_pointer_cast<KXItem>(object))
            .get()));
  if (auto feature = std::dynamic_pointer_cast<KXObject>(object))
    return ComPtr<IDispatch>(
        static_cast<IKXObject*>(vx::win::MakeComObject<ObjectFace>(feature).get()));
  return nullptr;
}

ComPtr<IKXItem> ComFaceOf(const std::shared_ptr<KXItem>& item) {
  if (!item) return nullptr;
  return ComPtr<IKXItem>(vx::win::MakeComObject<ItemFace>(item));
}

std::shared_ptr<KXEvents> EventsOf(ComPtr<IDispatch> sink) {
  // Each call makes a new receiver, so the caller must keep this one to disconnect it later.
  return std::make_shared<DispatchEvents>(std::move(sink));
}

}  // namespace vx::viewer::win
