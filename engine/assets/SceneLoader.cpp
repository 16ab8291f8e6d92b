/*
 * Builds object trees from JSON and writes them back. Reading takes two passes: CreatePass makes
 * the objects and components and notes their ids, then BuildImpl reads the fields, so a reference
 * may point at something later in the file. A load guard holds through both passes; afterwards the
 * roots are activated, or on an error destroyed. Copy joins the two directions by serializing the
 * original and building the result, so a copy carries just what WriteObject and the Fields methods
 * put into the JSON. The ArchiveContext holds the id tables, and ids must be unique within one
 * context.
 */
#include "engine/assets/SceneLoader.h"

#include <functional>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {

// A component whose fields wait for the second pass. `node` points into the document being built,
// which must stay alive and unmoved until that pass is over; `path` is kept for error messages.
struct Pending {
  Component* component;
  const Json* node;
  std::string path;
};

// Never returns, so callers can use the value they have just checked without an else branch.
[[noreturn]] void Fail(const ArchiveContext& ctx, const std::string& member, const std::string& what) {
  throw SerializationError((ctx.file.empty() ? std::string("data") : ctx.file) + ": member '" +
                           member + "': " + what);
}

void RegisterId(const Json& node, Object* o, ArchiveContext& ctx, const std::string& path) {
  auto it = node.find("id");
  // An id is optional; without one the object is simply not entered in the table that references
  // are resolved from.
  if (it == node.end()) return;
  if (!it->is_number_integer()) Fail(ctx, path + ".id", "expected a whole number");
  auto id = it->get<int64_t>();
  // Objects, transforms and components share one set of numbers, so a component may not reuse its
  // own object's id.
  if (!ctx.idToObject.emplace(id, o).second) Fail(ctx, path + ".id", "the id " + std::to_string(id) + " is used twice");
}

std::string TextMember(const Json& node, const char* key, const std::string& fallback,
                       const ArchiveContext& ctx, const std::string& path) {
  auto it = node.find(key);
  if (it == node.end()) return fallback;
  if (!it->is_string()) Fail(ctx, path + "." + key, "expected a text");
  return it->get<std::string>();
}

// Far deeper than any model or screen; a file nested beyond it would only exhaust the stack.
constexpr int kMaxDepth = 256;

// Makes one object, its components and then its children depth first, reading no component fields.
// `made` is passed for top-level objects only; the recursive calls hand on null.
GameObject* CreatePass(const Json& o, Scene& scene, Transform* parent, ArchiveContext& ctx,
                       std::vector<Pending>& pending, const std::string& path,
                       std::vector<GameObject*>* made = nullptr, int depth = 0) {
  if (!o.is_object()) Fail(ctx, path, "expected an object");
  std::string name = TextMember(o, "name", "GameObject", ctx, path);
  const Json* tj = nullptr;
  if (auto it = o.find("transform"); it != o.end()) {
    if (!it->is_object()) Fail(ctx, path + ".transform", "expected an object");
    tj = &*it;
  }
  // Chosen before the object exists because it is handed to its creation. It stays null for a
  // plain transform.
  std::shared_ptr<Transform> custom;
  if (tj && tj->contains("type")) {
    std::string type = TextMember(*tj, "type", "Transform", ctx, path + ".transform");
    if (type != "Transform") {
      custom = std::dynamic_pointer_cast<Transform>(ComponentRegistry::Create(type));
      // The cast gives null both for an unregistered type and for a registered one that is no
      // transform, so both end here.
      if (!custom) Fail(ctx, path + ".transform.type", "unknown transform type " + type);
    }
  }
  GameObject* go = scene.CreateGameObject(name, nullptr, custom);
  // Noted as soon as it exists. `roots` receives it only when this call returns, so a failure in a
  // component or child would otherwise leave it in the scene.
  if (made) made->push_back(go);
  if (parent) go->transform()->SetParent(parent, false);
  RegisterId(o, go, ctx, path);
  if (auto it = o.find("active"); it != o.end()) {
    if (!it->is_boolean()) Fail(ctx, path + ".active", "expected true or false");
    go->SetActive(it->get<bool>());  // lifecycle is held back while loading
  }
  if (auto it = o.find("layer"); it != o.end()) {
    // The range is tested in 64 bits before narrowing to int, so a huge number cannot wrap round
    // into 0..31.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31)
      Fail(ctx, path + ".layer", "expected a layer number 0..31");
    go->layer = it->get<int>();
  }
  go->tag = TextMember(o, "tag", "", ctx, path);
  if (tj) {
    RegisterId(*tj, go->transform(), ctx, path + ".transform");
    // The transform is queued before the components, and a parent before its children; the second
    // pass reads fields in that order.
    pending.push_back({go->transform(), tj, path + ".transform"});
  }
  if (auto it = o.find("components"); it != o.end()) {
    if (!it->is_array()) Fail(ctx, path + ".components", "expected a list");
    for (size_t i = 0; i < it->size(); ++i) {
      const Json& cj = (*it)[i];
      std::string cpath = path + ".components[" + std::to_string(i) + "]";
      if (!cj.is_object()) Fail(ctx, cpath, "expected an object");
      std::string type = TextMember(cj, "type", "", ctx, cpath);
      if (type.empty()) Fail(ctx, cpath + ".type", "a component needs a type");
      // A trial instance, used only to refuse unknown types and transforms before the object is
      // touched. AddComponent makes the one that stays.
      auto c = ComponentRegistry::Create(type);
      if (!c) Fail(ctx, cpath + ".type", "unknown component type " + type);
      if (dynamic_cast<Transform*>(c.get())) Fail(ctx, cpath + ".type", "the transform is given under \"transform\"");
      Component* raw = go->AddComponent(type);
      RegisterId(cj, raw, ctx, cpath);
      if (auto e = cj.find("enabled"); e != cj.end()) {
        if (!e->is_boolean()) Fail(ctx, cpath + ".enabled", "expected true or false");
        raw->SetEnabled(e->get<bool>());
      }
      pending.push_back({raw, &cj, cpath});
    }
  }
  if (auto it = o.find("children"); it != o.end()) {
    if (!it->is_array()) Fail(ctx, path + ".children", "expected a list");
    // A root has depth 0, so the object at depth 255 is level 256 and may still carry an empty
    // list, but no child.
    if (depth + 1 >= kMaxDepth && !it->empty())
      Fail(ctx, path + ".children", "the hierarchy is nested deeper than " + std::to_string(kMaxDepth) + " levels");
    for (size_t i = 0; i < it->size(); ++i)
      CreatePass((*it)[i], scene, go->transform(), ctx, pending,
                 path + ".children[" + std::to_string(i) + "]", nullptr, depth + 1);
  }
  return go;
}

// `single` names the one object by the member a template file gives it ("root"), so that an
// error points at the file's own words.
std::vector<GameObject*> BuildImpl(const Json& objects, Scene& scene, Transform* parent,
                                   ArchiveContext& ctx,
                                   const std::function<void(std::vector<GameObject*>&)>& beforeWake,
                                   const char* single = nullptr) {
  if (!objects.is_array()) Fail(ctx, "objects", "expected a list");
  std::vector<GameObject*> roots, made;
  std::vector<Pending> pending;
  {
    // Lives until the end of this block, so it covers creation, field reading and `beforeWake`,
    // and is gone before the roots are activated.
    Scene::LoadGuard guard(&scene);
    try {
      for (size_t i = 0; i < objects.size(); ++i)
        roots.push_back(CreatePass(objects[i], scene, parent, ctx, pending,
                                   single ? std::string(single) : "objects[" + std::to_string(i) + "]", &made));
      // Starts only when every object exists and every id is known, which is what lets references
      // point forwards as well as backwards.
      for (auto& p : pending) {
        Archive ar(const_cast<Json&>(*p.node), true, &ctx, p.path);
        p.component->Fields(ar);
      }
      if (beforeWake) beforeWake(roots);
    } catch (...) {
      // Nothing half-built stays in the scene.
      for (GameObject* r : made) scene.DestroyImmediate(r);
      throw;
    }
  }
  for (GameObject* r : roots) scene.Activate(r);
  return roots;
}

// Numbers the whole tree before anything is written, so a reference to an object further on
// already has its id. A first object with two components takes 1, 2 and 3, and the next object
// starts at 4.
void AssignIds(const GameObject* root, ArchiveContext& ctx) {
  int64_t next = 1;
  root->VisitHierarchy(true, [&](const GameObject* go) {
    ctx.objectToId[go] = next++;
    for (auto& c : go->Components()) ctx.objectToId[c.get()] = next++;
    return true;
  });
}

Json WriteObject(const GameObject* go, ArchiveContext& ctx) {
  Json o = Json::object();
  o["name"] = go->name;
  o["id"] = ctx.objectToId[go];
  o["active"] = go->activeSelf();
  o["layer"] = go->layer;
  if (!go->tag.empty()) o["tag"] = go->tag;
  Json comps = Json::array();
  for (auto& c : go->Components()) {
    Json cj = Json::object();
    const std::string& type = c->TypeName();
    bool isTransform = c.get() == go->transform();
    // A component without a type name could not be created again when the JSON is read. A
    // transform is exempt, as every object gets one anyway.
    if (type.empty() && !isTransform)
      throw SerializationError("cannot copy '" + go->name + "': a component has no registered type");
    // A plain transform is written without a type, which CreatePass reads as the default one.
    if (!isTransform || type != "Transform") cj["type"] = type.empty() ? "Transform" : type;
    cj["id"] = ctx.objectToId[c.get()];
    if (!isTransform) cj["enabled"] = c->enabled();
    Archive ar(cj, false, &ctx);
    c->Fields(ar);
    // Kept apart from the list because CreatePass refuses a transform among the components.
    if (isTransform)
      o["transform"] = std::move(cj);
    else
      comps.push_back(std::move(cj));
  }
  o["components"] = std::move(comps);
  Json children = Json::array();
  for (Transform* t : go->transform()->Children()) children.push_back(WriteObject(t->gameObject(), ctx));
  o["children"] = std::move(children);
  return o;
}

}  // namespace

std::vector<GameObject*> SceneLoader::Build(const Json& objects, Scene& scene, Transform* parent,
                                            ArchiveContext& ctx) {
  return BuildImpl(objects, scene, parent, ctx, nullptr);
}

GameObject* SceneLoader::BuildOne(const Json& object, Scene& scene, Transform* parent,
                                  ArchiveContext& ctx) {
  // The wrapping array lives until the call ends, which is as long as the pending nodes need it.
  // One element yields one root or an exception, so front() is valid.
  return BuildImpl(Json::array({object}), scene, parent, ctx, nullptr, "root").front();
}

Json SceneLoader::Serialize(const GameObject* root) {
  ArchiveContext ctx;
  AssignIds(root, ctx);
  return WriteObject(root, ctx);
}

std::vector<GameObject*> SceneLoader::LoadScene(const std::string& name, Scene& scene) {
  Json doc = Resources::LoadJson(name);
  ArchiveContext ctx;
  ctx.file = Resources::PathOf(name);
  if (!doc.is_object() || doc.value("type", std::string()) != "Scene")
    Fail(ctx, "type", "expected a scene (\"type\": \"Scene\")");
  auto it = doc.find("objects");
  // A scene without "objects" is an empty scene, not an error.
  if (it == doc.end()) return {};
  return Build(*it, scene, nullptr, ctx);
}

GameObject* SceneLoader::Copy(const GameObject* original, Scene& scene, Transform* parent,
                              bool worldPositionStays) {
  Json data = Serialize(original);
  // Renamed in the data, so the copy already has its final name when it wakes.
  data["name"] = original->name + "(Clone)";
  ArchiveContext ctx;
  ctx.file = "copy of " + original->name;
  Vector3 worldPos = original->transform()->position();
  Quaternion worldRot = original->transform()->rotation();
  auto roots = BuildImpl(Json::array({data}), scene, parent, ctx, [&](std::vector<GameObject*>& r) {
    // Runs after the fields are read and before activation, so creation calls see the final place.
    // Without it the copy keeps the original's serialized transform values under the new parent.
    if (worldPositionStays) {
      r.front()->transform()->SetPosition(worldPos);
      r.front()->transform()->SetRotation(worldRot);
    }
  });
  return roots.front();
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  if (!original) {
    Log::Error("The object to instantiate is null");
    return nullptr;
  }
  // The parent's scene comes before the current one, so a child never lands in a different scene
  // from its parent.
  Scene* scene = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : Scene::Current();
  if (!scene) {
    Log::Error("No running scene to instantiate " + original->name + " into");
    return nullptr;
  }
  return SceneLoader::Copy(original, *scene, parent, worldPositionStays);
}

}  // namespace Engine
