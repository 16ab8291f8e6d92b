#pragma once
// A key and a count: a reward to grant or a cost to pay.
#include <cstdint>
#include <utility>

#include "toolkit/data/JsonValue.h"

namespace Kesto::Toolkit::Inventory {

template <class TUType>
class TransactionUnit {
public:
  TUType type{};
  int64_t count = 0;

  TransactionUnit() = default;
  TransactionUnit(TUType type, int64_t count) : type(std::move(type)), count(count) {}
};

template <class TUType>
void ToJson(Json& j, const TransactionUnit<TUType>& unit) {
  WriteMember(j, "type", unit.type);
  WriteMember(j, "count", unit.count);
}

template <class TUType>
void FromJson(const Json& j, TransactionUnit<TUType>& unit) {
  ReadMember(j, "type", unit.type);
  ReadMember(j, "count", unit.count);
}

}  // namespace Kesto::Toolkit::Inventory
