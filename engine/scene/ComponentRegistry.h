#pragma once
// Component types by name, so scene data can create them, and the methods that designers may
// call from events in scene data.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class Component;
class Object;

class ComponentRegistry {
public:
  using Factory = std::function<std::shared_ptr<Component>()>;
  using Method = std::function<void(Object* target, const nlohmann::ordered_json& argument)>;

  static void Register(const std::string& name, std::type_index type, Factory factory);
  static std::shared_ptr<Component> Create(const std::string& name);
  static bool Has(const std::string& name);
  static const std::string& NameOf(const Component& c);
  // Registered name of a type, else its C++ name without namespaces.
  static std::string NameOfType(std::type_index type);

  static void RegisterMethod(const std::string& typeName, const std::string& method, Method m);
  // The method registered for the target's type (a scene object has "SetActive").
  static const Method* FindMethod(const Object* target, const std::string& method);
};

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    ComponentRegistry::Register(name, typeid(T), [] { return std::make_shared<T>(); });
  }
};

}  // namespace Engine

#define VERMELO_CONCAT_INNER(a, b) a##b
#define VERMELO_CONCAT(a, b) VERMELO_CONCAT_INNER(a, b)
// In a component's .cpp: VERMELO_COMPONENT(MyComponent, "MyComponent");
#define VERMELO_COMPONENT(Type, Name) \
  static ::Engine::ComponentRegistrar<Type> VERMELO_CONCAT(vermeloComponent_, __LINE__)(Name)
