/*
 * Turns resource names into files and files into shared objects, and keeps what was loaded in one
 * process-wide store. A load looks in that store first; on a miss the name is checked, resolved to
 * a path under the overlay or the root, read, parsed and built. Names with a '#' branch off to the
 * glTF code, which fills the same asset map as the JSON records. A record's "type" member picks
 * its factory, so the type must be registered before such a record is loaded. Templates are raw
 * pointers into a scene of their own, which UnloadAll has to empty before it drops them.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {
// Both directions of a registration: `factories` goes from the "type" text of a file to a new
// object, `names` from an object's run-time type back to that text.
struct AssetTypes {
  std::map<std::string, AssetRegistry::Factory> factories;
  std::unordered_map<std::type_index, std::string> names;
};
AssetTypes& Types() {
  // Registrars are static objects in other source files and may run before this file's own statics
  // are built, so the maps are made on first use.
  static AssetTypes t;
  return t;
}

struct Store {
  std::string root;
  std::string overlay;
  // The order of the map matters: LoadModelPart walks the neighbouring keys that share a file's
  // prefix.
  std::map<std::string, std::shared_ptr<Asset>> assets;
  std::map<std::string, GameObject*> templates;
  // Templates being built right now. A second request for one of them, made while it is being
  // built, is a cycle.
  std::set<std::string> loadingTemplates;
  std::set<std::string> models;  // model files whose parts are in `assets`
};
Store& S() {
  static Store* s = new Store();  // outlives every other static
  return *s;
}
const std::string kNoName;

// Copying and walking a parsed document recurse once per level: a file nested a few hundred
// thousand deep would exhaust the stack long before any check of its members.
constexpr int kMaxNesting = 1024;

// Counts brackets in the raw text, so the limit can be applied before the parser builds anything.
// Brackets inside strings are skipped, and a backslash shields the next character so that an
// escaped quote does not end the string: {"a":"[\"["} gives 1. Mismatched brackets are left for
// the parser to report.
int NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Far above any level (the paint is measured up to a million vertices), far below what
// would exhaust memory on a phone.
constexpr size_t kMaxModelVertices = size_t(1) << 22;

bool IsModelFile(const std::string& file) {
  auto ends = [&](const char* ext) {
    const size_t n = std::strlen(ext);
    return file.size() > n && file.compare(file.size() - n, n, ext) == 0;
  };
  return ends(".glb") || ends(".gltf");
}

}  // namespace

bool Resources::SafeName(const std::string& name) {
  // A zero byte would end the path early once it is handed to the system as a C string, so the
  // name checked and the file opened would differ.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return false;
  // Whole parts are compared, so "a..b" passes while "a/../b" and "a//b" are refused.
  std::stringstream ss(name);
  std::string part;
  while (std::getline(ss, part, '/'))
    if (part == ".." || part == "." || part.empty()) return false;
  return true;
}

void AssetRegistry::Register(const std::string& name, std::type_index type, Factory f) {
  Types().factories[name] = std::move(f);
  Types().names[type] = name;
}

std::shared_ptr<Asset> AssetRegistry::Create(const std::string& name) {
  auto it = Types().factories.find(name);
  return it == Types().factories.end() ? nullptr : it->second();
}

const std::string& AssetRegistry::NameOf(const Asset& a) {
  // Asset has virtual methods, so typeid gives the type of the actual object and not Asset itself.
  auto it = Types().names.find(typeid(a));
  return it == Types().names.end() ? kNoName : it->second;
}

void Resources::SetRoot(const std::string& dir) { S().root = dir; }
void Resources::SetOverlay(const std::string& dir) { S().overlay = dir; }

const std::string& Resources::Root() {
  if (S().root.empty()) {
    const char* env = std::getenv("VERMELO_ASSETS_DIR");
    // A non-empty environment variable wins over the directory compiled in. The choice is stored,
    // so later changes of the variable have no effect unless SetRoot("") clears it.
    S().root = env && *env ? env : VERMELO_ASSETS_DIR;
  }
  return S().root;
}

std::string Resources::PathOf(const std::string& name) {
  if (const size_t hash = name.find('#'); hash != std::string::npos) {
    const std::string file = name.substr(0, hash);
    if (!SafeName(file) || !IsModelFile(file) || hash + 1 == name.size()) return {};
    const std::string* bases[] = {&S().overlay, &Root()};
    for (const std::string* base : bases)
      if (!base->empty() && std::filesystem::is_regular_file(*base + "/" + file)) return *base + "/" + file;
    return {};
  }
  if (!SafeName(name)) return {};
  const std::string* bases[] = {&S().overlay, &Root()};
  for (const std::string* base : bases) {
    if (base->empty()) continue;
    // All four places in the overlay are tried before the root, so records/X.json in the overlay
    // hides X.json in the root.
    for (const char* sub : {"", "records/", "templates/", "scenes/"}) {
      std::string p = *base + "/" + sub + name + ".json";
      if (std::filesystem::is_regular_file(p)) return p;
    }
  }
  return {};
}

// For a part of a model it is enough that the file is there; the part's name is looked up only by
// loading.
bool Resources::Exists(const std::string& name) {
  return S().assets.count(name) > 0 || !PathOf(name).empty();
}

Json Resources::LoadJson(const std::string& name) {
  if (!SafeName(name)) throw SerializationError("the resource name '" + name + "' is not allowed");
  std::string path = PathOf(name);
  if (path.empty()) throw SerializationError("no resource named '" + name + "' under " + Root());
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SerializationError(path + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseJson(ss.str(), path);
}

Json Resources::ParseJson(const std::string& text, const std::string& source) {
  // Exactly 1024 levels are accepted; 1025 are refused without calling the parser.
  if (NestingDepth(text) > kMaxNesting)
    throw SerializationError(source + ": nested deeper than " + std::to_string(kMaxNesting) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Not only syntax: a number too large for any type ends the parse with another error.
    throw SerializationError(source + ": not valid JSON: " + e.what());
  }
}

namespace {

// Every part of a model file, each under "<file>#<node name>". A node's primitives are one
// part; its colour is that of its first primitive's material.
void LoadModelFile(const std::string& file, const std::string& path) {
  // Parts are gathered in local maps and enter the store only after the last check, so a failing
  // file leaves nothing behind and is read again on the next request.
  GltfScene scene;
  std::string error;
  if (!GltfLoader::LoadSceneFile(path, kMaxModelVertices, scene, error)) throw SerializationError(path + ": " + error);
  std::map<std::string, int> nodeOf;
  std::map<std::string, std::shared_ptr<Mesh>> parts;
  std::vector<std::string> order;
  for (GltfScenePrimitive& p : scene.primitives) {
    // emplace keeps an existing entry. The same node index means a further primitive of that node;
    // a different one means two nodes share the name.
    auto [it, added] = nodeOf.emplace(p.nodeName, p.node);
    if (it->second != p.node)
      throw SerializationError(path + ": two nodes are named '" + p.nodeName + "': parts are found by their node's name");
    if (added) {
      p.mesh->materialColor = p.material >= 0 ? scene.materials[size_t(p.material)].baseColor : Color::White();
      if (!p.hasColors) p.mesh->colors32.clear();
      // The first primitive's mesh becomes the part itself, and later primitives of the node are
      // appended to it.
      parts[p.nodeName] = p.mesh;
      order.push_back(p.nodeName);
      continue;
    }
    Mesh& m = *parts[p.nodeName];
    const uint32_t base = uint32_t(m.vertices.size());
    // Has to be worked out before the vertices are appended, while both lists still describe the
    // earlier primitives. Colours survive only if the part so far and the new primitive both have
    // them; otherwise the list would no longer match the vertices one to one.
    const bool colors = m.colors32.size() == m.vertices.size() && p.hasColors;
    m.vertices.insert(m.vertices.end(), p.mesh->vertices.begin(), p.mesh->vertices.end());
    m.normals.insert(m.normals.end(), p.mesh->normals.begin(), p.mesh->normals.end());
    // Indices count from the primitive's own first vertex. With 24 vertices already in the part,
    // index 0 becomes 24.
    for (uint32_t i : p.mesh->triangles) m.triangles.push_back(base + i);
    if (colors)
      m.colors32.insert(m.colors32.end(), p.mesh->colors32.begin(), p.mesh->colors32.end());
    else
      m.colors32.clear();
    m.MarkGeometryDirty();
  }
  for (const std::string& node : order) {
    const std::string name = file + "#" + node;
    auto& mesh = parts[node];
    mesh->name = name;
    mesh->resourceName = name;
    S().assets[name] = mesh;
  }
  S().models.insert(file);
}

std::shared_ptr<Asset> LoadModelPart(const std::string& name, size_t hash) {
  const std::string file = name.substr(0, hash);
  if (!Resources::SafeName(file) || !IsModelFile(file) || hash + 1 == name.size())
    throw SerializationError("the model part '" + name + "' is not allowed: write it as models/NAME.glb#PART");
  // The file's own mark decides whether to read it, so asking for a misspelt part does not read
  // the model again.
  if (!S().models.count(file)) {
    const std::string path = Resources::PathOf(name);
    if (path.empty()) throw SerializationError("no model file '" + file + "' under " + Resources::Root());
    LoadModelFile(file, path);
  }
  if (auto it = S().assets.find(name); it != S().assets.end()) return it->second;
  std::string parts;
  const std::string prefix = file + "#";
  // Sorted keys with the same prefix are adjacent, so the walk starts at the first and stops at
  // the first key without it.
  for (auto it = S().assets.lower_bound(prefix); it != S().assets.end() && it->first.rfind(prefix, 0) == 0; ++it)
    parts += (parts.empty() ? "" : ", ") + it->first.substr(prefix.size());
  throw SerializationError(Resources::PathOf(name) + ": no part named '" + name.substr(hash + 1) + "' (it has " + parts + ")");
}

}  // namespace

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& name) {
  if (auto it = S().assets.find(name); it != S().assets.end()) return it->second;
  if (const size_t hash = name.find('#'); hash != std::string::npos) return LoadModelPart(name, hash);
  Json doc = LoadJson(name);
  ArchiveContext ctx;
  ctx.file = PathOf(name);
  if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
    throw SerializationError(ctx.file + ": member 'type': a record names its type");
  std::string type = doc["type"].get<std::string>();
  auto asset = AssetRegistry::Create(type);
  if (!asset) throw SerializationError(ctx.file + ": member 'type': unknown record type " + type);
  asset->name = name;
  asset->resourceName = name;
  S().assets[name] = asset;  // before the fields: records may refer back to this one
  try {
    Archive ar(doc, true, &ctx);
    asset->Fields(ar);
  } catch (...) {
    // A half-filled record must not stay, or the next load would return it as if it were complete.
    S().assets.erase(name);
    throw;
  }
  return asset;
}

// Replaces whatever was stored under the name, and later loads return this record without looking
// for a file. The pointer must not be null. A display name already set is kept.
void Resources::Add(const std::string& name, std::shared_ptr<Asset> asset) {
  asset->resourceName = name;
  if (asset->name.empty()) asset->name = name;
  S().assets[name] = std::move(asset);
}

Scene& Resources::TemplateStore() {
  static Scene* store = new Scene(false);
  return *store;
}

GameObject* Resources::LoadTemplate(const std::string& name) {
  if (auto it = S().templates.find(name); it != S().templates.end()) return it->second;
  // If A needs B and B needs A, the inner request for A is not yet in `templates` but is found
  // here, which ends the recursion.
  if (S().loadingTemplates.count(name))
    throw SerializationError("template '" + name + "' refers to itself");
  Json doc = LoadJson(name);
  ArchiveContext ctx;
  ctx.file = PathOf(name);
  if (!doc.is_object() || doc.value("type", std::string()) != "Template" || !doc.contains("root"))
    throw SerializationError(ctx.file + ": member 'type': expected a template (\"type\": \"Template\", \"root\": {..})");
  S().loadingTemplates.insert(name);
  GameObject* root = nullptr;
  try {
    root = SceneLoader::BuildOne(doc["root"], TemplateStore(), nullptr, ctx);
  } catch (...) {
    // Both ways out remove the name; left in, it would make a retry after a failure look like a
    // self-reference.
    S().loadingTemplates.erase(name);
    throw;
  }
  S().loadingTemplates.erase(name);
  root->templateResourceName = name;
  S().templates[name] = root;
  return root;
}

void Resources::UnloadAll() {
  // Only the store's share is given up: records still held elsewhere live on, and loading the name
  // again makes a separate object.
  S().assets.clear();
  S().models.clear();
  for (auto& [n, t] : S().templates) TemplateStore().DestroyImmediate(t);
  S().templates.clear();
}

void Resources::LogLoadError(const std::string& what) { Log::Error(what); }

}  // namespace Engine
