// One small template that gives a COM object its reference count and its QueryInterface from
// the list of interfaces it offers; a class names its interfaces once and writes no
// boilerplate. The module counts live objects for DllCanUnloadNow.
#pragma once

#include <atomic>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/win/com_ptr.h"
#include "platform/win/win32.h"

namespace vx::win {

// The objects and server locks alive in this module; the DLL can be unloaded at 0.
std::atomic<long>& ModuleReferences();

// Whether interface I answers for `iid`: its own identifier or that of one of the standard
// interfaces it derives from.
template <typename I>
bool Answers(REFIID iid) {
  if (iid == __uuidof(I)) return true;
  if constexpr (std::is_base_of_v<IDispatch, I>)
    if (iid == IID_IDispatch) return true;
  if constexpr (std::is_base_of_v<IProvideClassInfo, I>)
    if (iid == IID_IProvideClassInfo) return true;
  if constexpr (std::is_base_of_v<IOleWindow, I>)
    if (iid == IID_IOleWindow) return true;
  if constexpr (std::is_base_of_v<IViewObject, I>)
    if (iid == IID_IViewObject) return true;
  if constexpr (std::is_base_of_v<IPersist, I>)
    if (iid == IID_IPersist) return true;
  return false;
}

// Base of a COM object offering Interfaces...; the first one stands for IUnknown.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() { ++ModuleReferences(); }
  virtual ~ComObject() { --ModuleReferences(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = Unknown();
    } else {
      ((*out == nullptr && Answers<Interfaces>(iid)
            ? static_cast<void>(*out = static_cast<Interfaces*>(this))
            : static_cast<void>(0)),
       ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The object's identity (its first interface's IUnknown).
  IUnknown* Unknown() {
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    return static_cast<First*>(this);
  }

 private:
  std::atomic<ULONG> references_{0};
};

// A new COM object of type T, held by the returned reference.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  return ComPtr<T>(object.release());
}

}  // namespace vx::win
