/*
 * Tests a dictionary that keeps insertion order and is stored as two parallel lists, keys and
 * values. OnBeforeSerialize fills the lists from the entries and OnAfterDeserialize rebuilds the
 * entries from the lists; ReadValue and WriteValue do the same by way of JSON. The lists are only
 * a transfer form and may be stale in between.
 */
#include "toolkit/data/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kesto::Toolkit::Json;
using Kesto::Toolkit::ReadValue;
using Kesto::Toolkit::SerializableDictionary;
using Kesto::Toolkit::WriteValue;

namespace {
using Dict = SerializableDictionary<std::string, int>;

std::vector<std::string> KeysInOrder(const Dict& d) {
  std::vector<std::string> out;
  for (const auto& [k, v] : d) out.push_back(k);
  return out;
}
}  // namespace

TEST(SerializableDictionaryTest, EnumeratesAndWritesInInsertionOrder) {
  Dict d;
  // Each value is the count before its insertion: zeta 0, alpha 1, mid 2, beta 3. Removing mid
  // later does not renumber beta.
  for (const char* k : {"zeta", "alpha", "mid", "beta"}) d.Add(k, int(d.Count()));
  d.Remove("mid");
  d.Set("alpha", 10);  // replacing keeps the position
  d.Set("omega", 7);   // new keys go last
  EXPECT_EQ(KeysInOrder(d), (std::vector<std::string>{"zeta", "alpha", "beta", "omega"}));
  EXPECT_EQ(d.At("beta"), 3);
  EXPECT_EQ(WriteValue(d).dump(),
            R"({"keys":["zeta","alpha","beta","omega"],"values":[0,10,3,7]})");
}

TEST(SerializableDictionaryTest, BeforeWriteReplacesStaleLists) {
  Dict d;
  // Leftovers of unequal length, which would show up in the result if the lists were appended to
  // instead of replaced.
  d.keys = {"stale"};
  d.values = {1, 2};
  d.Add("a", 1);
  d.OnBeforeSerialize();
  EXPECT_EQ(d.keys, std::vector<std::string>{"a"});
  EXPECT_EQ(d.values, std::vector<int>{1});
}

TEST(SerializableDictionaryTest, AfterReadRebuildsFromListsInOrder) {
  Dict d;
  // Present only in the entries and not in the lists, so the rebuild has to drop it.
  d.Add("old", 9);
  d.keys = {"b", "a"};
  d.values = {2, 1};
  d.OnAfterDeserialize();
  EXPECT_EQ(KeysInOrder(d), (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(d.ContainsKey("old"));
  EXPECT_EQ(*d.Find("a"), 1);
}

TEST(SerializableDictionaryTest, AfterReadRejectsListsOfDifferentLength) {
  struct Case {
    size_t keys, values;
  };
  // An empty list facing a filled one is a mismatch too, not a case of missing data to be ignored.
  for (Case c : {Case{3, 2}, Case{0, 1}, Case{2, 0}}) {
    Dict d;
    // Gives the dictionary something to lose, so that the zero count at the end proves the
    // clearing.
    d.Add("kept?", 1);
    for (size_t i = 0; i < c.keys; ++i) d.keys.push_back("k" + std::to_string(i));
    d.values.assign(c.values, 5);
    try {
      d.OnAfterDeserialize();
      ADD_FAILURE() << c.keys << " keys, " << c.values << " values accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "there are " + std::to_string(c.keys) + " keys and " + std::to_string(c.values) +
                    " values after deserialization. Make sure that both key and value types are "
                    "serializable.");
    }
    EXPECT_EQ(d.Count(), 0u) << "the dictionary is cleared before the check";
  }
}

TEST(SerializableDictionaryTest, RepeatedKeyIsTheDuplicateKeyError) {
  Dict d;
  // Both lists have three items, so the length check passes and the second "a" triggers the error.
  // It is the same exception type as a direct Add, distinct from the runtime_error for unequal
  // lengths.
  EXPECT_THROW(ReadValue(Json::parse(R"({"keys":["a","b","a"],"values":[1,2,3]})"), d),
               std::invalid_argument);
  Dict direct;
  direct.Add("x", 1);
  EXPECT_THROW(direct.Add("x", 2), std::invalid_argument);
  // A rejected Add leaves the first value in place; replacing is what Set is for.
  EXPECT_EQ(direct.At("x"), 1);
}

TEST(SerializableDictionaryTest, ReadsOnlyTheListsAndDefaultsAbsentOnes) {
  Dict d;
  ReadValue(Json::parse(R"({"values":[],"extra":{"x":1},"keys":[]})"), d);
  EXPECT_EQ(d.Count(), 0u);
  ReadValue(Json::parse(R"({"keys":["a"],"values":[4]})"), d);
  EXPECT_EQ(d.At("a"), 4);
  ReadValue(Json::parse("{}"), d);  // both lists absent: empty, not the previous content
  EXPECT_EQ(d.Count(), 0u);
  // The absent values list counts as empty, so this is one key against no values. The next line
  // fails because keys is a string and not an array.
  EXPECT_THROW(ReadValue(Json::parse(R"({"keys":["a"]})"), d), std::runtime_error);
  EXPECT_THROW(ReadValue(Json::parse(R"({"keys":"a","values":[1]})"), d), std::runtime_error);
}
