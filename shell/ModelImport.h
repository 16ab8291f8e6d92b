#pragma once
// Any glTF 2.0 model made into a level of the catalogue. The file's drawn primitives are merged
// into one paint target per material; materials of like colour share a colour group so that a
// level has 3 to 8 of them, played biggest surface first; the model is turned to face the
// camera, stood on the stage and scaled to it, its coarse faces are split down to the paint's
// vertex spacing, and faces no throw can reach from the views the level turns through are
// kept out of the paint (they would hold the level back from ever completing).
//
// Build works in memory only; Import writes the level into a content folder and appends it
// to the catalogue, leaving the folder as it was when anything fails.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Mesh.h"

namespace ModelImport {

// Vertices a level may hold, before and after its faces are split.
constexpr size_t kMaxVertices = 200000;
constexpr int kMinGroups = 3;
constexpr int kMaxGroups = 8;
// Longest edge left after splitting: well under the splash's inner radius, so every splash
// paints a round spot.
constexpr float kMaxEdge = 0.09f;

struct Target {
  std::string name;  // the part's name in the level ("Roof"), unique in the level
  std::string material;  // where it came from, for the report
  Engine::Color color;
  std::shared_ptr<Engine::Mesh> mesh;  // level space
};

struct Level {
  std::string name;
  std::vector<Target> targets;  // group order, then biggest first
  std::shared_ptr<Engine::Mesh> unreachable;  // shown but not painted; may be null
  std::vector<Engine::Color> groups;  // the play order
  size_t sourceVertices = 0;
  size_t vertices = 0;  // painted, after splitting
};

struct BuildOptions {
  size_t vertexBudget = kMaxVertices;
};

// `name` must already be a valid level name (see LevelName).
bool Build(const Engine::GltfScene& scene, const std::string& name, const BuildOptions& options, Level& out,
           std::string& error);
bool BuildFromMemory(const uint8_t* data, size_t size, const std::string& baseDir, const std::string& name,
                     const BuildOptions& options, Level& out, std::string& error);

// A level name from free text: letters and digits kept, words joined in CamelCase ("my
// red car.glb" -> "MyRedCar"); empty when nothing is left.
std::string LevelName(const std::string& text);

struct ImportOptions {
  std::string model;      // .gltf or .glb
  std::string assetsDir;  // content folder; made as a copy of `bundledDir` when missing
  std::string bundledDir;
  std::string name;   // default: from the model's file name
  std::string group;  // level group record; default "LevelGroup_Imported"
  // The catalogue holds this level alone (a one-off play of a model).
  bool alone = false;
  int thumbnailSize = 256;
};

struct ImportReport {
  std::string levelId;
  std::string group;
  Level level;
  bool newFolder = false;
  bool newGroup = false;
};

// False with a one-line reason (the caller names the file); the folder is then untouched.
bool Import(const ImportOptions& options, ImportReport& report, std::string& error);

}  // namespace ModelImport
