/*
 * Moves values between C++ fields and a JSON node, following the one list in each type's Fields.
 * Archive::operator() finds the member by its key and passes it to detail::Read or detail::Write,
 * which choose a branch by type at compile time and call themselves for list elements. A nested
 * type with its own Fields gets a sub-archive that shares the context, so its references resolve
 * against the same ids. For a Ref field, ResolveRef finds the object and CastRef then fits it to
 * the type of the field.
 */
#pragma once
// Field (de)serialisation for components and records. A type lists its designer fields once:
//   void Fields(Engine::Archive& ar) override { ar("delay", delay); ar("template", templ); }
// and the same list reads scene data, writes it, and copies templates. Reading leaves absent
// members at their defaults, ignores unknown members and rejects wrong types with an error
// that names the file and the member.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"

namespace Engine {

using Json = nlohmann::ordered_json;

class GameObject;
class Component;
class Asset;

// Thrown by Archive::Fail. Code that loads something on behalf of a member catches it and fails
// again with that member's path added.
class SerializationError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Shared by pointer between an archive and its sub-archives, so it must outlive them all. Its maps
// hold raw pointers and keep no object alive.
struct ArchiveContext {
  std::string file;  // shown in errors
  std::unordered_map<int64_t, Object*> idToObject;         // reading: ids of this file
  std::unordered_map<const Object*, int64_t> objectToId;   // writing: objects being written
};

// One JSON node handled in one direction, which is fixed at construction. The node is held by
// reference and the context by pointer, so both must outlive the archive. The context may be null:
// a non-zero id then fails to resolve, and errors say "data" in place of a file name.
class Archive {
public:
  Archive(Json& node, bool reading, ArchiveContext* ctx, std::string path = {})
      : node(node), reading(reading), ctx(ctx), path(std::move(path)) {}

  bool IsReading() const { return reading; }
  bool IsWriting() const { return !reading; }
  Json& Node() { return node; }
  ArchiveContext* Context() const { return ctx; }
  const std::string& Path() const { return path; }

  template <class T>
  void operator()(const char* key, T& value);

  // Being noreturn, it lets functions such as ResolveRef end in it without returning a value.
  [[noreturn]] void Fail(const std::string& member, const std::string& what) const;

  // The path "items[2]" and the key "name" give "items[2].name"; at the root the key stands alone.
  std::string MemberPath(const std::string& key) const { return path.empty() ? key : path + "." + key; }

  // Reference plumbing (see Archive.cpp).
  Object* ResolveRef(const Json& j, const std::string& member) const;
  Json WriteRef(const Object* o) const;
  std::shared_ptr<Asset> ResolveAsset(const Json& j, const std::string& member) const;

private:
  Json& node;
  bool reading;
  ArchiveContext* ctx;
  std::string path;
};

// These traits let Read and Write recognise a vector, Ref or shared_ptr of whatever element type,
// which is_same cannot do.
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// Satisfied by having a callable Fields, so plain structs need no base class to be nested in other
// records.
template <class T>
concept HasFields = requires(T t, Archive& a) { t.Fields(a); };

// Resolves an object read from data to the wanted reference type.
template <class T>
T* CastRef(Object* o);

namespace detail {
template <class T>
void Read(Archive& ar, const std::string& m, const Json& j, T& v);
template <class T>
void Write(Archive& ar, Json& j, const T& v);

// Stores N floats one after another from out, so callers that pass &v.x rely on the components
// lying side by side in that order. The length must match exactly, and elements before a bad one
// are already stored when Fail throws.
template <int N>
void ReadFloats(Archive& ar, const std::string& m, const Json& j, float* out) {
  if (!j.is_array() || j.size() != size_t(N)) ar.Fail(m, "expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[size_t(i)].is_number()) ar.Fail(m, "expected an array of numbers");
    out[i] = j[size_t(i)].get<float>();
  }
}
void ReadColor(Archive& ar, const std::string& m, const Json& j, Color& c);
void ReadQuaternion(Archive& ar, const std::string& m, const Json& j, Quaternion& q);
void ReadEvent(Archive& ar, const std::string& m, const Json& j, EventBase& e);
void WriteEvent(Archive& ar, Json& j, const EventBase& e);
}  // namespace detail

// The order of the branches matters: bool is an integral type too and has to be caught before the
// whole numbers. An unsupported type reaches the last branch and stops the build, not the load.
template <class T>
void detail::Read(Archive& ar, const std::string& m, const Json& j, T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) ar.Fail(m, "expected true or false");
    v = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    // The parser keeps non-negative whole numbers as unsigned, so they are compared as uint64_t
    // before the cast. For a uint8_t field 300 is above 255 and fails, where a bare cast would
    // have stored 44.
    if (j.is_number_unsigned()) {
      auto u = j.get<uint64_t>();
      if (u > uint64_t(std::numeric_limits<T>::max())) ar.Fail(m, "number out of range");
      v = T(u);
    } else if (j.is_number_integer()) {
      auto s = j.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (s < int64_t(std::numeric_limits<T>::min()) || s > int64_t(std::numeric_limits<T>::max()))
          ar.Fail(m, "number out of range");
      } else {
        if (s < 0) ar.Fail(m, "number out of range");
      }
      v = T(s);
    } else {
      ar.Fail(m, "expected a whole number");
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) ar.Fail(m, "expected a number");
    v = j.get<T>();
  } else if constexpr (std::is_enum_v<T>) {
    // Enums travel as their underlying number here; a type that wants words in its data uses a
    // helper such as EnumAsText in its Fields.
    std::underlying_type_t<T> raw{};
    Read(ar, m, j, raw);
    v = T(raw);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) ar.Fail(m, "expected a text");
    v = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, Vector2>) {
    ReadFloats<2>(ar, m, j, &v.x);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    ReadFloats<3>(ar, m, j, &v.x);
  } else if constexpr (std::is_same_v<T, Vector4>) {
    ReadFloats<4>(ar, m, j, &v.x);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    ReadQuaternion(ar, m, j, v);
  } else if constexpr (std::is_same_v<T, Color>) {
    ReadColor(ar, m, j, v);
  } else if constexpr (std::is_same_v<T, Color32>) {
    if (!j.is_array() || j.size() != 4) ar.Fail(m, "expected an array of 4 whole numbers 0..255");
    uint8_t ch[4];
    // Goes through the whole-number branch for uint8_t, which refuses 256 and -1.
    for (size_t i = 0; i < 4; ++i) Read(ar, m, j[i], ch[i]);
    v = Color32(ch[0], ch[1], ch[2], ch[3]);
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) ar.Fail(m, "expected an array");
    // The new list is built aside and moved in at the end, so a failing element leaves v
    // untouched, and a successful read replaces the old elements.
    T out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // Starts each element from its defaults, which then hold for members absent from the data.
      typename T::value_type e{};
      Read(ar, m + "[" + std::to_string(i) + "]", j[i], e);
      out.push_back(std::move(e));
    }
    v = std::move(out);
  } else if constexpr (IsRef<T>::value) {
    using Target = std::remove_pointer_t<decltype(v.get())>;
    // Null, id 0 and a live object that is gone all clear the field, while an object of the wrong
    // type is an error.
    Object* o = ar.ResolveRef(j, m);
    if (!o) {
      v.Reset();
      return;
    }
    Target* t = CastRef<Target>(o);
    if (!t) ar.Fail(m, "the referenced object is not of the required type");
    v.Reset(t);
  } else if constexpr (IsSharedPtr<T>::value) {
    using Target = typename T::element_type;
    static_assert(std::is_base_of_v<Asset, Target>, "shared references are to asset records");
    auto a = ar.ResolveAsset(j, m);
    if (!a) {
      v.reset();
      return;
    }
    // ResolveAsset does not know which type is wanted, so a record of another type is caught here.
    auto t = std::dynamic_pointer_cast<Target>(a);
    if (!t) ar.Fail(m, "the record is not of the required type");
    v = std::move(t);
  } else if constexpr (std::is_base_of_v<EventBase, T>) {
    ReadEvent(ar, m, j, v);
  } else if constexpr (HasFields<T>) {
    if (!j.is_object()) ar.Fail(m, "expected an object");
    // An Archive needs a Json it may modify and j is const, so the sub-archive reads from a copy.
    // Passing m as its path makes errors inside name the full member.
    Json copy = j;
    Archive sub(copy, true, ar.Context(), m);
    v.Fields(sub);
  } else {
    static_assert(sizeof(T) == 0, "no serialiser for this field type");
  }
}

template <class T>
void detail::Write(Archive& ar, Json& j, const T& v) {
  if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
    j = v;
  } else if constexpr (std::is_floating_point_v<T>) {
    // JSON has no notation for infinity or NaN, so both are written as 0.
    j = std::isfinite(v) ? Json(v) : Json(0.0);
  } else if constexpr (std::is_enum_v<T>) {
    j = static_cast<std::underlying_type_t<T>>(v);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    j = Json::array({v.x, v.y});
  } else if constexpr (std::is_same_v<T, Vector3>) {
    j = Json::array({v.x, v.y, v.z});
  } else if constexpr (std::is_same_v<T, Vector4>) {
    j = Json::array({v.x, v.y, v.z, v.w});
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    // Writes w last, in the order ReadQuaternion expects from four numbers.
    j = Json::array({v.x, v.y, v.z, v.w});
  } else if constexpr (std::is_same_v<T, Color>) {
    j = Json::array({v.r, v.g, v.b, v.a});
  } else if constexpr (std::is_same_v<T, Color32>) {
    j = Json::array({v.r, v.g, v.b, v.a});
  } else if constexpr (IsVector<T>::value) {
    j = Json::array();
    for (const auto& e : v) {
      Json item;
      Write(ar, item, e);
      j.push_back(std::move(item));
    }
  } else if constexpr (IsRef<T>::value) {
    j = ar.WriteRef(v.get());
  } else if constexpr (IsSharedPtr<T>::value) {
    // Matches what ResolveAsset accepts: null, a record's name, or a live id for an asset without
    // a name.
    if (!v)
      j = nullptr;
    else if (!v->resourceName.empty())
      j = v->resourceName;
    else
      j = Json{{"live", v->GetInstanceID()}};
  } else if constexpr (std::is_base_of_v<EventBase, T>) {
    WriteEvent(ar, j, v);
  } else if constexpr (HasFields<T>) {
    j = Json::object();
    Archive sub(j, false, ar.Context(), ar.Path());
    // Fields is not const because the same list also reads. The cast holds only as long as no
    // Fields changes its members while writing, which is why derived values are set under
    // IsReading().
    const_cast<T&>(v).Fields(sub);
  } else {
    static_assert(sizeof(T) == 0, "no serialiser for this field type");
  }
}

// An absent key returns before value is touched, which is what keeps defaults. A member that is
// present but null still goes to Read, where a number or text field refuses it. When writing,
// node[key] creates the member, and ordered_json keeps the order of the calls.
template <class T>
void Archive::operator()(const char* key, T& value) {
  if (reading) {
    auto it = node.find(key);
    if (it == node.end()) return;
    detail::Read(*this, MemberPath(key), *it, value);
  } else {
    detail::Write(*this, node[key], value);
  }
}

}  // namespace Engine

#include "engine/scene/GameObject.h"

namespace Engine {
// Lets data name an object where a component is wanted, and the reverse. A direct match is tried
// first, so a reference to one particular component is kept even if its object has others of that
// type. The body stands after the include of GameObject.h because the casts and GetComponent need
// complete types.
template <class T>
T* CastRef(Object* o) {
  if constexpr (std::is_same_v<T, Object>) {
    return o;
  } else if constexpr (std::is_same_v<T, GameObject>) {
    if (auto go = dynamic_cast<GameObject*>(o)) return go;
    if (auto c = dynamic_cast<Component*>(o)) return c->gameObject();
    return nullptr;
  } else if constexpr (std::is_base_of_v<Component, T>) {
    if (auto t = dynamic_cast<T*>(o)) return t;
    if (auto go = dynamic_cast<GameObject*>(o)) return go->GetComponent<T>();
    // A component of another type leads to its object, where the wanted one is looked up; null
    // here makes Read report the wrong type.
    if (auto c = dynamic_cast<Component*>(o)) return c->gameObject()->GetComponent<T>();
    return nullptr;
  } else {
    return dynamic_cast<T*>(o);
  }
}
}  // namespace Engine
