#include "platform/win/connection_point.h"

#include <algorithm>

#include "platform/win/com_error.h"

namespace vx::win {

HRESULT Connections::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  ComPtr<IDispatch> dispatch = ComPtr<IUnknown>(sink).As<IDispatch>(iid_);
  if (!dispatch) dispatch = ComPtr<IUnknown>(sink).As<IDispatch>(IID_IDispatch);
  if (!dispatch) return CONNECT_E_CANNOTCONNECT;
  const DWORD id = next_++;
  if (onAdvise_) {
    const HRESULT hr = Guarded(IID_IConnectionPoint, [&] { onAdvise_(id, dispatch); });
    if (FAILED(hr)) return hr;
  }
  sinks_.emplace(id, std::move(dispatch));
  *cookie = id;
  return S_OK;
}

HRESULT Connections::Unadvise(DWORD cookie) {
  const auto it = sinks_.find(cookie);
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  if (onUnadvise_) onUnadvise_(cookie);
  sinks_.erase(it);
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = connections_.Iid();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  *out = ComPtr<IConnectionPointContainer>(container_).Detach();
  return S_OK;
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  return connections_.Advise(sink, cookie);
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  return connections_.Unadvise(cookie);
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

namespace {

// The connection points of an object, enumerated.
class PointEnumerator final : public ComObject<IEnumConnectionPoints> {
 public:
  explicit PointEnumerator(std::vector<ComPtr<IConnectionPoint>> points, std::size_t at = 0)
      : points_(std::move(points)), at_(at) {}

  STDMETHODIMP Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && at_ < points_.size(); ++n, ++at_)
      out[n] = ComPtr<IConnectionPoint>(points_[at_]).Detach();
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    at_ = std::min<std::size_t>(points_.size(), at_ + count);
    return at_ < points_.size() ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    at_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumConnectionPoints** out) override {
    if (!out) return E_POINTER;
    *out = MakeComObject<PointEnumerator>(points_, at_).Detach();
    return S_OK;
  }

 private:
  std::vector<ComPtr<IConnectionPoint>> points_;
  std::size_t at_;
};

}  // namespace

HRESULT FindConnectionPoint(IConnectionPointContainer* container,
                            const std::vector<Connections*>& all, REFIID iid,
                            IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (Connections* c : all) {
    if (c->Iid() != iid) continue;
    *out =
        MakeComObject<ConnectionPoint>(ComPtr<IConnectionPointContainer>(container), *c).Detach();
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT EnumConnectionPoints(IConnectionPointContainer* container,
                             const std::vector<Connections*>& all, IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  std::vector<ComPtr<IConnectionPoint>> points;
  for (Connections* c : all)
    points.emplace_back(
        MakeComObject<ConnectionPoint>(ComPtr<IConnectionPointContainer>(container), *c));
  *out = MakeComObject<PointEnumerator>(std::move(points)).Detach();
  return S_OK;
}

}  // namespace vx::win
