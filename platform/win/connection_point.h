// Connection points: the sinks connected to one event interface of an object (Connections,
// held by the object) and the COM view clients advise through (ConnectionPoint, made for each
// FindConnectionPoint and holding the object, so that no reference cycle keeps either alive).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/win/com_object.h"
#include "platform/win/com_ptr.h"
#include "platform/win/win32.h"

namespace vx::win {

class Connections {
 public:
  // Sinks of the dispatch interface `iid`. `onAdvise` and `onUnadvise` (when given) learn of
  // each connection as it is made and ended; `onAdvise` may refuse one by raising.
  explicit Connections(const IID& iid,
                       std::function<void(DWORD cookie, const ComPtr<IDispatch>&)> onAdvise = {},
                       std::function<void(DWORD cookie)> onUnadvise = {})
      : iid_(iid), onAdvise_(std::move(onAdvise)), onUnadvise_(std::move(onUnadvise)) {}

  const IID& Iid() const { return iid_; }
  // Connects `sink`, which must offer the event interface or IDispatch.
  HRESULT Advise(IUnknown* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);
  // The connected sinks.
  std::size_t Count() const { return sinks_.size(); }

 private:
  IID iid_;
  std::function<void(DWORD, const ComPtr<IDispatch>&)> onAdvise_;
  std::function<void(DWORD)> onUnadvise_;
  std::map<DWORD, ComPtr<IDispatch>> sinks_;
  DWORD next_ = 1;
};

class ConnectionPoint final : public ComObject<IConnectionPoint> {
 public:
  ConnectionPoint(ComPtr<IConnectionPointContainer> container, Connections& connections)
      : container_(std::move(container)), connections_(connections) {}

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  // Connections are not enumerated.
  STDMETHODIMP EnumConnections(IEnumConnections** out) override;

 private:
  ComPtr<IConnectionPointContainer> container_;
  Connections& connections_;  // lives in the container, which this holds
};

// IConnectionPointContainer's two members for an object whose event interfaces are `all`.
HRESULT FindConnectionPoint(IConnectionPointContainer* container,
                            const std::vector<Connections*>& all, REFIID iid,
                            IConnectionPoint** out);
HRESULT EnumConnectionPoints(IConnectionPointContainer* container,
                             const std::vector<Connections*>& all, IEnumConnectionPoints** out);

}  // namespace vx::win
