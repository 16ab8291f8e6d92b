#pragma once
// A list of transaction units, granted or paid together.
#include <vector>

#include "toolkit/data/JsonValue.h"

namespace Kesto::Toolkit::Inventory {

template <class TUType>
class TransactionUnitList {
public:
  std::vector<TUType> content;
};

template <class TUType>
void ToJson(Json& j, const TransactionUnitList<TUType>& list) {
  WriteMember(j, "content", list.content);
}

template <class TUType>
void FromJson(const Json& j, TransactionUnitList<TUType>& list) {
  ReadMember(j, "content", list.content);
}

}  // namespace Kesto::Toolkit::Inventory
