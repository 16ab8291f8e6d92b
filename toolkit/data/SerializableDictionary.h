#pragma once
// A dictionary stored as two parallel lists, `keys` and `values`. Only the lists reach the
// file; the writer fills them from the dictionary just before writing and the reader rebuilds
// the dictionary from them just after reading. Entries enumerate in insertion order, so the
// same dictionary always writes the same file.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/data/JsonValue.h"

namespace Kesto::Toolkit {

template <class TKey, class TValue, class Hash = std::hash<TKey>>
class SerializableDictionary {
public:
  using Entry = std::pair<TKey, TValue>;

  // The stored lists. Mutable because filling them is part of writing a const record.
  mutable std::vector<TKey> keys;
  mutable std::vector<TValue> values;

  SerializableDictionary() = default;
  virtual ~SerializableDictionary() = default;
  SerializableDictionary(const SerializableDictionary&) = default;
  SerializableDictionary& operator=(const SerializableDictionary&) = default;
  SerializableDictionary(SerializableDictionary&&) = default;
  SerializableDictionary& operator=(SerializableDictionary&&) = default;

  // Throws std::invalid_argument when the key is already present.
  void Add(const TKey& key, const TValue& value) {
    if (index.count(key)) throw std::invalid_argument("An item with the same key has already been added.");
    index.emplace(key, entries.size());
    entries.emplace_back(key, value);
  }
  // Replaces the value of an existing key or adds the entry at the end.
  void Set(const TKey& key, const TValue& value) {
    if (TValue* existing = Find(key))
      *existing = value;
    else
      Add(key, value);
  }
  bool Remove(const TKey& key) {
    auto it = index.find(key);
    if (it == index.end()) return false;
    size_t at = it->second;
    index.erase(it);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : index)
      if (i > at) --i;
    return true;
  }
  void Clear() {
    entries.clear();
    index.clear();
  }

  bool ContainsKey(const TKey& key) const { return index.count(key) != 0; }
  TValue* Find(const TKey& key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &entries[it->second].second;
  }
  const TValue* Find(const TKey& key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &entries[it->second].second;
  }
  bool TryGetValue(const TKey& key, TValue& value) const {
    const TValue* found = Find(key);
    if (found) value = *found;
    return found != nullptr;
  }
  // Throws std::out_of_range when the key is missing.
  const TValue& At(const TKey& key) const {
    const TValue* found = Find(key);
    if (!found) throw std::out_of_range("The given key was not present in the dictionary.");
    return *found;
  }
  // Adds a default value when the key is missing, like std::map.
  TValue& operator[](const TKey& key) {
    if (TValue* found = Find(key)) return *found;
    Add(key, TValue{});
    return entries.back().second;
  }

  size_t Count() const { return entries.size(); }
  auto begin() const { return entries.cbegin(); }
  auto end() const { return entries.cend(); }

  // Called by the writer.
  void OnBeforeSerialize() const {
    keys.clear();
    values.clear();
    for (const auto& [key, value] : entries) {
      keys.push_back(key);
      values.push_back(value);
    }
  }

  // Called by the reader. Throws when the lists disagree or a key repeats; the record that
  // holds the dictionary is then unreadable as a whole.
  void OnAfterDeserialize() {
    Clear();
    if (keys.size() != values.size())
      throw std::runtime_error("there are " + std::to_string(keys.size()) + " keys and " +
                               std::to_string(values.size()) +
                               " values after deserialization. Make sure that both key and value "
                               "types are serializable.");
    for (size_t i = 0; i < keys.size(); ++i) {
      try {
        Add(keys[i], values[i]);
      } catch (const std::invalid_argument& e) {
        // Say which entry repeats: the key itself may be anything, the position is plain.
        throw std::invalid_argument("keys[" + std::to_string(i) + "] repeats an earlier key: " + e.what());
      }
    }
  }

private:
  std::vector<Entry> entries;
  std::unordered_map<TKey, size_t, Hash> index;
};

template <class TKey, class TValue, class Hash>
void ToJson(Json& j, const SerializableDictionary<TKey, TValue, Hash>& dictionary) {
  dictionary.OnBeforeSerialize();
  WriteMember(j, "keys", dictionary.keys);
  WriteMember(j, "values", dictionary.values);
}

template <class TKey, class TValue, class Hash>
void FromJson(const Json& j, SerializableDictionary<TKey, TValue, Hash>& dictionary) {
  dictionary.keys.clear();
  dictionary.values.clear();
  ReadMember(j, "keys", dictionary.keys);
  ReadMember(j, "values", dictionary.values);
  dictionary.OnAfterDeserialize();
}

}  // namespace Kesto::Toolkit
