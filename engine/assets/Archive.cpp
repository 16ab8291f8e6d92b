/*
 * Turns references in JSON into objects and assets and back, and reads the values that may come in
 * more than one shape: colours, rotations and event calls. ResolveRef and WriteRef are
 * counterparts that use the two id maps of the context, one for each direction. Bad input ends in
 * Fail, which throws, so the lines after a check can rely on it.
 */
#include "engine/assets/Archive.h"

#include <cctype>

#include "engine/assets/Asset.h"
#include "engine/assets/Resources.h"
#include "engine/scene/GameObject.h"

namespace Engine {

void Archive::Fail(const std::string& member, const std::string& what) const {
  std::string where = ctx && !ctx->file.empty() ? ctx->file : std::string("data");
  throw SerializationError(where + ": member '" + member + "': " + what);
}

// Null and 0 mean no object. An integer is looked up in the context, so the objects of the file
// must be registered there before references to them are read. An object is tried as template,
// then live, then asset, and any other shape fails.
Object* Archive::ResolveRef(const Json& j, const std::string& m) const {
  if (j.is_null()) return nullptr;
  if (j.is_number_integer()) {
    auto id = j.get<int64_t>();
    if (id == 0) return nullptr;
    if (!ctx) Fail(m, "a reference by id needs a scene or template");
    auto it = ctx->idToObject.find(id);
    if (it == ctx->idToObject.end()) Fail(m, "no object or component with id " + std::to_string(id));
    return it->second;
  }
  if (j.is_object()) {
    if (auto t = j.find("template"); t != j.end()) {
      if (!t->is_string()) Fail(m, "a template reference is a name");
      GameObject* root = nullptr;
      try {
        root = Resources::LoadTemplate(t->get<std::string>());
      } catch (const SerializationError& e) {
        // Failing again from here puts the referring member in front of the template's own error,
        // so the message shows both places.
        Fail(m, std::string("template ") + t->get<std::string>() + ": " + e.what());
      }
      if (auto p = j.find("path"); p != j.end() && p->is_string()) {
        Transform* child = root->transform()->Find(p->get<std::string>());
        if (!child) Fail(m, "template " + t->get<std::string>() + " has no child " + p->get<std::string>());
        return child->gameObject();
      }
      return root;
    }
    if (auto l = j.find("live"); l != j.end() && l->is_number_integer()) {
      Object* o = Object::FindByInstanceID(l->get<int32_t>());
      return o;  // gone meanwhile: reads as empty, like any dead reference
    }
    if (auto a = j.find("asset"); a != j.end()) return ResolveAsset(*a, m).get();
  }
  Fail(m, "expected a reference (an id, {\"template\": name} or null)");
}

// Tries an id of the data being written first, then a template name, then an asset name. The live
// instance id comes last because it means something only while that object exists. A component is
// written as its object's template, and CastRef picks the component by type when it is read back.
Json Archive::WriteRef(const Object* o) const {
  if (!o) return nullptr;
  if (ctx) {
    auto it = ctx->objectToId.find(o);
    if (it != ctx->objectToId.end()) return it->second;
  }
  const GameObject* go = dynamic_cast<const GameObject*>(o);
  if (!go)
    if (auto c = dynamic_cast<const Component*>(o)) go = c->gameObject();
  if (go && !go->templateName().empty() && (go == o || go->GetComponent<Component>()))
    return Json{{"template", go->templateName()}};
  if (auto a = dynamic_cast<const Asset*>(o); a && !a->resourceName.empty())
    return Json{{"asset", a->resourceName}};
  return Json{{"live", o->GetInstanceID()}};
}

std::shared_ptr<Asset> Archive::ResolveAsset(const Json& j, const std::string& m) const {
  if (j.is_null()) return nullptr;
  if (j.is_string()) {
    try {
      return Resources::LoadAsset(j.get<std::string>());
    } catch (const SerializationError& e) {
      Fail(m, e.what());
    }
  }
  if (j.is_object())
    if (auto l = j.find("live"); l != j.end() && l->is_number_integer()) {
      auto* a = dynamic_cast<Asset*>(Object::FindByInstanceID(l->get<int32_t>()));
      // Joins the ownership that already exists; a new shared_ptr made from the raw pointer would
      // delete the asset a second time. An id that is gone or is no asset gives null.
      return a ? std::static_pointer_cast<Asset>(a->shared_from_this()) : nullptr;
    }
  Fail(m, "expected the name of a record");
}

namespace detail {

void ReadColor(Archive& ar, const std::string& m, const Json& j, Color& c) {
  if (j.is_string()) {
    // "#RRGGBB" or "#RRGGBBAA", as designers copy them from paint tools.
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) ar.Fail(m, "expected a colour like #RRGGBB or #RRGGBBAA");
    if (s[0] != '#') ar.Fail(m, "expected a colour like #RRGGBB or #RRGGBBAA");
    float ch[4] = {0, 0, 0, 1};
    // Runs three times for 7 characters and four times for 9, so without a last pair alpha keeps
    // its 1.
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      int v = 0;
      for (size_t k = 0; k < 2; ++k) {
        // The cast matters because tolower is undefined for negative char values.
        char x = char(std::tolower(static_cast<unsigned char>(s[1 + i * 2 + k])));
        int d = (x >= '0' && x <= '9') ? x - '0' : (x >= 'a' && x <= 'f') ? x - 'a' + 10 : -1;
        if (d < 0) ar.Fail(m, "expected a colour like #RRGGBB or #RRGGBBAA");
        // Builds the byte digit by digit: "80" gives 8 * 16 + 0 = 128, which is stored as 128 /
        // 255, about 0.502.
        v = v * 16 + d;
      }
      ch[i] = v / 255.0f;
    }
    c = Color(ch[0], ch[1], ch[2], ch[3]);
    return;
  }
  if (j.is_array() && j.size() == 3) {
    float v[3];
    ReadFloats<3>(ar, m, j, v);
    c = Color(v[0], v[1], v[2], 1);
    return;
  }
  float v[4];
  ReadFloats<4>(ar, m, j, v);
  c = Color(v[0], v[1], v[2], v[3]);
}

void ReadQuaternion(Archive& ar, const std::string& m, const Json& j, Quaternion& q) {
  // Four numbers are x, y, z, w; three are Euler degrees.
  if (j.is_array() && j.size() == 3) {
    Vector3 e;
    ReadFloats<3>(ar, m, j, &e.x);
    q = EulerToQuaternion(e);
    return;
  }
  float v[4];
  ReadFloats<4>(ar, m, j, v);
  // The constructor takes w first, while the data has it last.
  q = Quaternion(v[3], v[0], v[1], v[2]);
}

void ReadEvent(Archive& ar, const std::string& m, const Json& j, EventBase& e) {
  if (!j.is_array()) ar.Fail(m, "expected a list of calls");
  // Reading replaces the calls that were there; it does not add to them.
  e.persistentCalls.clear();
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    std::string mm = m + "[" + std::to_string(i) + "]";
    if (!c.is_object() || !c.contains("method") || !c["method"].is_string())
      ar.Fail(mm, "a call needs a target and a method");
    PersistentCall call;
    // A call without a target reads as null and so gets an empty target.
    call.target.Reset(ar.ResolveRef(c.value("target", Json()), mm + ".target"));
    call.method = c["method"].get<std::string>();
    // The argument is kept as JSON text, so a text argument keeps its quotes and WriteEvent can
    // parse it back to the same kind of value.
    if (c.contains("argument")) call.argument = c["argument"].dump();
    e.persistentCalls.push_back(std::move(call));
  }
}

void WriteEvent(Archive& ar, Json& j, const EventBase& e) {
  j = Json::array();
  for (auto& call : e.persistentCalls) {
    Json c{{"target", ar.WriteRef(call.target.get())}, {"method", call.method}};
    if (!call.argument.empty()) c["argument"] = Json::parse(call.argument, nullptr, false);
    j.push_back(std::move(c));
  }
}

}  // namespace detail

void Transform::Fields(Archive& ar) {
  ar("position", localPosition);
  ar("rotation", localRotation);
  ar("scale", localScale);
}

}  // namespace Engine
