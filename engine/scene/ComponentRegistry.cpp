/*
 * Maps type names to factories, C++ types back to names, and pairs of type and method name to
 * callable methods. Registration fills the tables; Create then builds components by name, and
 * InvokePersistentCall finds a method for a live target and passes it a JSON argument.
 */
#include "engine/scene/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"

namespace Engine {

namespace {
struct Registry {
  std::map<std::string, ComponentRegistry::Factory> factories;
  std::unordered_map<std::type_index, std::string> names;
  std::map<std::pair<std::string, std::string>, ComponentRegistry::Method> methods;
};
// Built on first use, so registrations made by static objects in other source files work whatever
// order those objects are initialised in.
Registry& R() {
  static Registry r;
  return r;
}
const std::string kEmpty;
}  // namespace

void ComponentRegistry::Register(const std::string& name, std::type_index type, Factory f) {
  // Registering a name again replaces its factory.
  R().factories[name] = std::move(f);
  R().names[type] = name;
}

std::shared_ptr<Component> ComponentRegistry::Create(const std::string& name) {
  auto it = R().factories.find(name);
  return it == R().factories.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& name) { return R().factories.count(name) > 0; }

const std::string& ComponentRegistry::NameOf(const Component& c) {
  // Component is polymorphic, so typeid gives the most derived type, not Component itself.
  auto it = R().names.find(typeid(c));
  return it == R().names.end() ? kEmpty : it->second;
}

std::string ComponentRegistry::NameOfType(std::type_index type) {
  auto it = R().names.find(type);
  if (it != R().names.end()) return it->second;
  int status = 0;
  char* dem = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && dem ? dem : type.name();
  std::free(dem);
  // Only the part after the last "::" is kept, so "Engine::GameObject" becomes "GameObject".
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

void ComponentRegistry::RegisterMethod(const std::string& typeName, const std::string& method,
                                       Method m) {
  R().methods[{typeName, method}] = std::move(m);
}

const ComponentRegistry::Method* ComponentRegistry::FindMethod(const Object* target,
                                                               const std::string& method) {
  std::string type;
  if (dynamic_cast<const GameObject*>(target))
    type = "GameObject";
  else if (auto c = dynamic_cast<const Component*>(target))
    type = NameOf(*c);
  // The lookup uses the exact registered type name: a method registered for a base class is not
  // found through a derived one.
  auto it = R().methods.find({type, method});
  return it == R().methods.end() ? nullptr : &it->second;
}

// Invalid UTF-8 is replaced in the output; the default handler would throw.
std::string JsonQuote(const std::string& text) { return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace); }

void InvokePersistentCall(const PersistentCall& call, const std::string& eventArgument) {
  Object* target = call.target.get();
  if (!target) return;  // the target was destroyed: nothing to call
  const auto* m = ComponentRegistry::FindMethod(target, call.method);
  if (!m) {
    Log::Warning("No method " + call.method + " on " + target->name);
    return;
  }
  const std::string& text = call.argument.empty() ? eventArgument : call.argument;
  // Exceptions are off, so malformed text gives a discarded value rather than a throw, and empty
  // text gives null. Methods must check the argument's type before reading it.
  nlohmann::ordered_json arg =
      text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(text, nullptr, false);
  (*m)(target, arg);
}

namespace {
struct BuiltinMethods {
  BuiltinMethods() {
    ComponentRegistry::RegisterMethod("GameObject", "SetActive", [](Object* o, const auto& arg) {
      // The text "false" deactivates the object; null, a number or malformed text is not a boolean
      // and counts as true.
      static_cast<GameObject*>(o)->SetActive(arg.is_boolean() ? arg.template get<bool>() : true);
    });
  }
} builtinMethods;
}  // namespace

}  // namespace Engine
