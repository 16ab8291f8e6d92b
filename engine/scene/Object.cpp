#include "engine/scene/Object.h"

#include <unordered_map>

namespace Engine {

namespace {
int32_t nextInstanceId = 1;
std::unordered_map<int32_t, Object*>& Registry() {
  // Never destroyed: objects held by other statics may outlive it at exit.
  static auto* r = new std::unordered_map<int32_t, Object*>();
  return *r;
}
}  // namespace

Object::Object() : instanceId(nextInstanceId++) { Registry()[instanceId] = this; }

Object::~Object() { Registry().erase(instanceId); }

Object* Object::FindByInstanceID(int32_t id) {
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace Engine
