#pragma once
// The bundled content by name: asset records, templates and scenes are JSON files under the
// content root. A name may hold folders ("levels/House"); it is looked up as
// <root>/<name>.json, then under records/, templates/ and scenes/.
// Meshes of level models come from glTF files: "models/House.glb#Walls" is the part (node)
// named Walls of <root>/models/House.glb, in the model's space, with its material's colour.
// The file is read once, on the first part asked for, and every part it holds is kept.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"

namespace Engine {

class GameObject;
class Scene;

class Resources {
public:
  static void SetRoot(const std::string& dir);
  static const std::string& Root();
  // A directory searched before the root (content the build makes, such as the version
  // record). Empty for none.
  static void SetOverlay(const std::string& dir);

  // Full path of a resource file (of the model file, for a part of a model), or "" when there
  // is none. Names that try to leave the content root are refused.
  static std::string PathOf(const std::string& name);
  // A relative name that stays inside the content root: no "..", ".", empty parts or backslashes.
  static bool SafeName(const std::string& name);
  static bool Exists(const std::string& name);
  // Parsed file; throws SerializationError naming the file when missing or not JSON.
  static Json LoadJson(const std::string& name);
  // The text of a data file, parsed as LoadJson parses it: a SerializationError naming
  // `source` when it is not JSON or is nested too deeply to be handled safely.
  static Json ParseJson(const std::string& text, const std::string& source);

  // Records are loaded once and shared; a cycle of references resolves to the same record.
  static std::shared_ptr<Asset> LoadAsset(const std::string& name);
  template <class T>
  static std::shared_ptr<T> Load(const std::string& name) {
    auto a = LoadAsset(name);
    auto t = std::dynamic_pointer_cast<T>(a);
    if (a && !t) throw SerializationError(name + ": the record is not of the required type");
    return t;
  }
  // Same as Load but logs the error and returns null instead of throwing.
  template <class T>
  static std::shared_ptr<T> TryLoad(const std::string& name) {
    try {
      return Load<T>(name);
    } catch (const std::exception& e) {
      LogLoadError(e.what());
      return nullptr;
    }
  }
  // Adds a record made in code under a name (tests, tools).
  static void Add(const std::string& name, std::shared_ptr<Asset> asset);

  // Template root, kept in the template store (never runs, never in the game's scene).
  static GameObject* LoadTemplate(const std::string& name);
  static Scene& TemplateStore();

  // Forgets every loaded record and template.
  static void UnloadAll();

private:
  static void LogLoadError(const std::string& what);
};

}  // namespace Engine
