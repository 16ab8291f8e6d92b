#pragma once
// Counts per inventory key. Nothing here checks signs: a negative reward lowers the balance,
// and callers check the balance before they pay. Counts stop at the ends of the 64-bit range
// rather than wrap round: a reward on a balance at the top leaves it at the top.
#include <cstdint>
#include <functional>

#include "toolkit/data/SerializableDictionary.h"
#include "toolkit/inventory/TransactionUnit.h"
#include "toolkit/inventory/TransactionUnitList.h"
#include "toolkit/utils/SaturatingMath.h"

namespace Kesto::Toolkit::Inventory {

template <class TUType, class Hash = std::hash<TUType>>
class Inventory : public SerializableDictionary<TUType, int64_t, Hash> {
public:
  int64_t GetCount(const TUType& type) const {
    const int64_t* count = this->Find(type);
    return count ? *count : 0;
  }

  void AddReward(const TUType& tuType, int64_t count) {
    if (int64_t* stored = this->Find(tuType))
      *stored = SaturatingAdd(*stored, count);
    else
      this->Add(tuType, count);
  }
  void AddReward(const TransactionUnit<TUType>& tu) { AddReward(tu.type, tu.count); }

  // Units of any kind built on this key type (the game's own unit class, for instance).
  template <class Unit>
  void AddRewards(const TransactionUnitList<Unit>& rewards) {
    for (const auto& tu : rewards.content) AddReward(tu.type, tu.count);
  }

  void SetCount(const TUType& type, int64_t count) { this->Set(type, count); }

  bool HasCost(const TransactionUnit<TUType>& tu) const {
    if (tu.count == 0) return true;
    const int64_t* stored = this->Find(tu.type);
    return stored && *stored >= tu.count;
  }

  bool PayCost(const TransactionUnit<TUType>& tu) {
    if (tu.count == 0) return true;
    if (!HasCost(tu)) return false;
    int64_t* stored = this->Find(tu.type);
    *stored = SaturatingSub(*stored, tu.count);
    return true;
  }
};

}  // namespace Kesto::Toolkit::Inventory
