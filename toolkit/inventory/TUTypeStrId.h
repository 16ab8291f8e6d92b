/*
 * Joins an enumeration value and a string id into one key that can be compared, hashed and carried
 * through JSON. Equality and the hash read the same two fields, so equal keys hash alike; a field
 * added to the comparison alone would break lookups.
 */
#pragma once
// An inventory key: a category and an item id within it.
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "toolkit/data/JsonValue.h"

namespace Kesto::Toolkit::Inventory {

template <class EnumType>
class TUTypeStrId {
  static_assert(std::is_enum_v<EnumType>, "the category of an inventory key is an enumeration");

public:
  EnumType type{};
  std::string id;

  TUTypeStrId() = default;
  TUTypeStrId(EnumType type, std::string id) : type(type), id(std::move(id)) {}

  bool operator==(const TUTypeStrId& other) const { return type == other.type && id == other.id; }

  size_t GetHashCode() const {
    size_t h = std::hash<std::underlying_type_t<EnumType>>{}(
        static_cast<std::underlying_type_t<EnumType>>(type));
    // Mixes in shifted copies of the category's hash, so one id under two categories tends to hash
    // differently. std::hash may vary between implementations, so don't save the result.
    return h ^ (std::hash<std::string>{}(id) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
  }
};

template <class EnumType>
void ToJson(Json& j, const TUTypeStrId<EnumType>& key) {
  WriteMember(j, "type", key.type);
  WriteMember(j, "id", key.id);
}

template <class EnumType>
void FromJson(const Json& j, TUTypeStrId<EnumType>& key) {
  // Member names must match those ToJson writes.
  ReadMember(j, "type", key.type);
  ReadMember(j, "id", key.id);
}

}  // namespace Kesto::Toolkit::Inventory

template <class EnumType>
struct std::hash<Kesto::Toolkit::Inventory::TUTypeStrId<EnumType>> {
  size_t operator()(const Kesto::Toolkit::Inventory::TUTypeStrId<EnumType>& key) const {
    return key.GetHashCode();
  }
};
