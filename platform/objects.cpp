#include "platform/objects.h"

#include "platform/text.h"

namespace vx {

std::string ObjectRegistry::Key(std::string_view progId) {
  return AsciiLowerCase(progId);
}

void ObjectRegistry::Register(std::string_view progId, Factory factory) {
  factories_[Key(progId)] = std::move(factory);
}

void ObjectRegistry::Unregister(std::string_view progId) {
  factories_.erase(Key(progId));
}

bool ObjectRegistry::IsRegistered(std::string_view progId) const {
  return factories_.count(Key(progId)) != 0;
}

std::shared_ptr<Object> ObjectRegistry::Create(std::string_view progId) const {
  auto it = factories_.find(Key(progId));
  std::shared_ptr<Object> object;
  if (it != factories_.end() && it->second) object = it->second();
  if (!object) Raise(err::kCantCreateObject);
  return object;
}

}  // namespace vx
