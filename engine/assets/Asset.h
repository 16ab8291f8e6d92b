#pragma once
// A designer-edited record (CoreDef, MetaDef, ...): loaded by name from the bundled content,
// read-only at run time. Register each type with VERMELO_ASSET(Type, "Name").
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/scene/Object.h"

namespace Engine {

class Archive;

class Asset : public Object {
public:
  virtual void Fields(Archive&) {}
  // Name the record was loaded by ("" for records made at run time).
  std::string resourceName;
};

class AssetRegistry {
public:
  using Factory = std::function<std::shared_ptr<Asset>()>;
  static void Register(const std::string& name, std::type_index type, Factory f);
  static std::shared_ptr<Asset> Create(const std::string& name);
  static const std::string& NameOf(const Asset& a);
};

template <class T>
struct AssetRegistrar {
  explicit AssetRegistrar(const char* name) {
    AssetRegistry::Register(name, typeid(T), [] { return std::make_shared<T>(); });
  }
};

}  // namespace Engine

#define VERMELO_ASSET(Type, Name) \
  static ::Engine::AssetRegistrar<Type> VERMELO_CONCAT(vermeloAsset_, __LINE__)(Name)
#ifndef VERMELO_CONCAT
#define VERMELO_CONCAT_INNER(a, b) a##b
#define VERMELO_CONCAT(a, b) VERMELO_CONCAT_INNER(a, b)
#endif
