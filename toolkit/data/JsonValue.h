#pragma once
// How records turn into JSON and back. Plain values (bool, integers, enumerations as their
// integer value, text, lists, shared records) are handled here; a record type provides
//   void ToJson(Kesto::Toolkit::Json& j, const Record& r);
//   void FromJson(const Kesto::Toolkit::Json& j, Record& r);
// next to itself, found by argument-dependent lookup. ToJson writes members in the order the
// file gives them (ordered_json keeps insertion order); FromJson reads each member with
// ReadMember, so an absent member keeps the constructor's value and unknown members are
// ignored. Reading is strict about types and ranges: a wrong type throws, and the caller
// (PersitantDataUtils) treats the whole record as unreadable rather than guess, except for
// the members a record reads with ReadMemberOrDefault / ReadListMemberOrDefault: while a
// ReadFallbacks collects them, one damaged member costs only itself.
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kesto::Toolkit {

using Json = nlohmann::ordered_json;

namespace JsonDetail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

[[noreturn]] inline void TypeMismatch(const char* expected, const Json& j) {
  throw std::runtime_error(std::string("expected ") + expected + ", found " + j.type_name());
}

// A reading error that knows where it happened, as a member path ("levels[2].completed"), so
// the log line points at the value to look at.
class MemberError : public std::runtime_error {
public:
  MemberError(std::string member, std::string problem)
      : std::runtime_error(member + ": " + problem), member(std::move(member)), problem(std::move(problem)) {}
  // `outer` is a member name or an element index ("[3]") around where the error happened.
  static MemberError Within(const std::string& outer, const std::exception& e) {
    if (auto* inner = dynamic_cast<const MemberError*>(&e); inner && !inner->member.empty())
      return MemberError(outer + (inner->member.front() == '[' ? "" : ".") + inner->member, inner->problem);
    return MemberError(outer, e.what());
  }
  std::string member;
  std::string problem;
};

// Integers must be JSON integers that fit the field exactly: a tick count must never pass
// through a double, and a value that does not fit is a damaged file, not something to wrap.
template <class I>
I ReadInteger(const Json& j) {
  if (j.is_number_unsigned()) {
    uint64_t v = j.get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<I>::max()))
      throw std::runtime_error("integer " + std::to_string(v) + " out of range");
    return static_cast<I>(v);
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if constexpr (std::is_signed_v<I>) {
      if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
          v > static_cast<int64_t>(std::numeric_limits<I>::max()))
        throw std::runtime_error("integer " + std::to_string(v) + " out of range");
    } else {
      if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<I>::max()))
        throw std::runtime_error("integer " + std::to_string(v) + " out of range");
    }
    return static_cast<I>(v);
  }
  TypeMismatch("integer", j);
}
}  // namespace JsonDetail

// While one of these is alive on the thread, the members read with ReadMemberOrDefault and
// the elements read with ReadListMemberOrDefault that cannot be read are noted here and skipped
// instead of failing the whole record. Without one, those reads are as strict as ReadMember.
class ReadFallbacks {
public:
  struct Entry {
    std::string member;   // where, as a member path ("audioEnabled", "levels[2].levelId")
    std::string problem;  // what was wrong with it
    std::string skipped;  // what was given up: the member (it keeps its default) or an element
    bool element = false;
  };
  ReadFallbacks() : outer(current) { current = this; }
  ~ReadFallbacks() { current = outer; }
  ReadFallbacks(const ReadFallbacks&) = delete;
  ReadFallbacks& operator=(const ReadFallbacks&) = delete;

  static ReadFallbacks* Current() { return current; }
  std::vector<Entry> entries;

private:
  ReadFallbacks* outer;
  static inline thread_local ReadFallbacks* current = nullptr;
};

// A value that was read but is not acceptable (a date outside the calendar, say): noted as a
// fallback of `member` when fallbacks are collected, thrown otherwise. The caller leaves the
// field at its default.
inline void RefuseMember(const std::string& member, const std::string& problem) {
  if (ReadFallbacks* report = ReadFallbacks::Current()) {
    report->entries.push_back({member, problem, member, false});
    return;
  }
  throw JsonDetail::MemberError(member, problem);
}

template <class T>
Json WriteValue(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> ||
                std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<T>) {
    return Json(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (JsonDetail::IsVector<T>::value) {
    Json array = Json::array();
    for (const auto& element : value) array.push_back(WriteValue(element));
    return array;
  } else if constexpr (JsonDetail::IsSharedPtr<T>::value) {
    return value ? WriteValue(*value) : Json(nullptr);
  } else {
    Json j = Json::object();
    ToJson(j, value);
    return j;
  }
}

template <class T>
void ReadValue(const Json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) JsonDetail::TypeMismatch("boolean", j);
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    out = JsonDetail::ReadInteger<T>(j);
  } else if constexpr (std::is_enum_v<T>) {
    out = static_cast<T>(JsonDetail::ReadInteger<std::underlying_type_t<T>>(j));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) JsonDetail::TypeMismatch("string", j);
    out = j.get<std::string>();
  } else if constexpr (JsonDetail::IsVector<T>::value) {
    if (!j.is_array()) JsonDetail::TypeMismatch("array", j);
    T list;
    list.reserve(j.size());
    for (const auto& element : j) {
      typename T::value_type item{};
      try {
        ReadValue(element, item);
      } catch (const std::exception& e) {
        throw JsonDetail::MemberError::Within("[" + std::to_string(list.size()) + "]", e);
      }
      list.push_back(std::move(item));
    }
    out = std::move(list);
  } else if constexpr (JsonDetail::IsSharedPtr<T>::value) {
    // A null element would become a null record that every caller would have to test for.
    if (j.is_null()) JsonDetail::TypeMismatch("object", j);
    auto record = std::make_shared<typename T::element_type>();
    ReadValue(j, *record);
    out = std::move(record);
  } else {
    if (!j.is_object()) JsonDetail::TypeMismatch("object", j);
    FromJson(j, out);
  }
}

template <class T>
void WriteMember(Json& j, std::string_view name, const T& field) {
  j[std::string(name)] = WriteValue(field);
}

// Reads a member when present; an absent member leaves `field` untouched.
template <class T>
void ReadMember(const Json& j, std::string_view name, T& field) {
  if (!j.is_object()) JsonDetail::TypeMismatch("object", j);
  auto it = j.find(name);
  if (it == j.end()) return;
  try {
    ReadValue(*it, field);
  } catch (const std::exception& e) {
    throw JsonDetail::MemberError::Within(std::string(name), e);
  }
}

// As ReadMember; but when fallbacks are collected, a member that cannot be read leaves `field`
// as it was (the record's default) and is noted, instead of throwing.
template <class T>
void ReadMemberOrDefault(const Json& j, std::string_view name, T& field) {
  ReadFallbacks* report = ReadFallbacks::Current();
  if (!report) return ReadMember(j, name, field);
  if (!j.is_object()) JsonDetail::TypeMismatch("object", j);
  auto it = j.find(name);
  if (it == j.end()) return;
  T value = field;  // read aside, so a half-read value never reaches the record
  try {
    ReadValue(*it, value);
  } catch (const std::exception& e) {
    const auto error = JsonDetail::MemberError::Within(std::string(name), e);
    report->entries.push_back({error.member, error.problem, std::string(name), false});
    return;
  }
  field = std::move(value);
}

// A list member read element by element: when fallbacks are collected, an element that cannot
// be read is left out (and noted) and the others are kept; a member that is not a list at all
// keeps its default.
template <class T>
void ReadListMemberOrDefault(const Json& j, std::string_view name, std::vector<T>& list) {
  ReadFallbacks* report = ReadFallbacks::Current();
  if (!report) return ReadMember(j, name, list);
  if (!j.is_object()) JsonDetail::TypeMismatch("object", j);
  auto it = j.find(name);
  if (it == j.end()) return;
  if (!it->is_array()) {
    report->entries.push_back({std::string(name), std::string("expected array, found ") + it->type_name(),
                               std::string(name), false});
    return;
  }
  std::vector<T> read;
  read.reserve(it->size());
  for (size_t i = 0; i < it->size(); ++i) {
    const std::string element = std::string(name) + "[" + std::to_string(i) + "]";
    T item{};
    try {
      ReadValue((*it)[i], item);
    } catch (const std::exception& e) {
      const auto error = JsonDetail::MemberError::Within(std::string(name),
                                                         JsonDetail::MemberError::Within("[" + std::to_string(i) + "]", e));
      report->entries.push_back({error.member, error.problem, element, true});
      continue;
    }
    read.push_back(std::move(item));
  }
  list = std::move(read);
}

}  // namespace Kesto::Toolkit
