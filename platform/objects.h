// Creation of objects by programmatic identifier: a registry of factories, standing in for
// creating an automation object by ProgID.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "platform/error.h"

namespace vx {

// Base of every object created by ProgID or handed across an interface; interfaces are found
// on it by dynamic cast, as an interface query would.
class Object {
 public:
  virtual ~Object() = default;
};

namespace detail {
// `object` cast to interface `T` (null when it does not offer it). The cast's answer for the
// last type of object asked is kept: every object of one type has its `T` part at the same
// distance from its `Object` part, so a run of queries on objects of one type (a row per
// feature) takes one cast.
template <typename T>
T* InterfaceOf(Object* object) {
  struct Answer {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;  // from the Object part to the T part
    bool offered = false;
  };
  thread_local Answer last;
  const std::type_info* type = &typeid(*object);
  if (type != last.type) {
    T* cast = dynamic_cast<T*>(object);
    last = {type, cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : 0,
            cast != nullptr};
    return cast;
  }
  return last.offered ? reinterpret_cast<T*>(reinterpret_cast<char*>(object) + last.offset)
                      : nullptr;
}
}  // namespace detail

// Asks `object` for interface `T`; raises 13 (type mismatch) when it does not offer it, and 91
// when there is no object.
template <typename T>
std::shared_ptr<T> QueryInterface(const std::shared_ptr<Object>& object) {
  if (!object) Raise(err::kObjectNotSet);
  T* p = detail::InterfaceOf<T>(object.get());
  if (!p) Raise(err::kTypeMismatch);
  return std::shared_ptr<T>(object, p);
}

// ProgID -> factory. ProgIDs are compared without regard to ASCII case.
class ObjectRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Object>()>;

  // Registers (or replaces) the factory of `progId`.
  void Register(std::string_view progId, Factory factory);
  // Removes the registration of `progId`, if any.
  void Unregister(std::string_view progId);
  // Whether `progId` has a factory.
  bool IsRegistered(std::string_view progId) const;
  // Creates an object; raises 429 when `progId` has no factory or the factory yields none.
  std::shared_ptr<Object> Create(std::string_view progId) const;
  // Creates an object and asks it for interface `T` (13 when it lacks it).
  template <typename T>
  std::shared_ptr<T> CreateAs(std::string_view progId) const {
    return QueryInterface<T>(Create(progId));
  }

 private:
  static std::string Key(std::string_view progId);
  std::unordered_map<std::string, Factory> factories_;
};

}  // namespace vx
