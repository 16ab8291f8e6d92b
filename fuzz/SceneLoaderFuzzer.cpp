// Arbitrary JSON loaded as scene objects, a template or an asset record, with every component
// and record type of the game registered; then two frames run. A load either builds the
// objects or throws a SerializationError and leaves nothing behind; it never crashes.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "fuzz/FuzzSupport.h"

namespace {
// VERMELO_FUZZ_SKIP_TYPES="A,B": inputs naming these types are passed over, so that a known
// crash, reported and waiting for its fix, does not stop the search for others.
std::vector<std::string> skipped;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* skip = std::getenv("VERMELO_FUZZ_SKIP_TYPES")) {
    std::stringstream list(skip);
    for (std::string type; std::getline(list, type, ',');)
      if (!type.empty()) skipped.push_back('"' + type + '"');
  }
  Fuzz::QuietLog();
  Fuzz::PrivateDataDirectory("vermelo-fuzz-scene");
  Engine::AudioDevice::PreferNullOutput();
  Engine::Application::SetHeadless(true);
  Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!skipped.empty()) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& type : skipped)
      if (text.find(type) != std::string::npos) return -1;  // -1: not added to the corpus
  }
  // Parsed as the game parses its files, with the same refusal of absurd nesting.
  Engine::Json doc;
  try {
    doc = Engine::Resources::ParseJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  } catch (const Engine::SerializationError&) {
    return 0;
  }
  Engine::Time::Reset();
  Engine::Scene scene;
  Engine::ArchiveContext ctx;
  ctx.file = "fuzz.json";
  const size_t before = scene.ObjectCount();
  try {
    if (doc.is_array()) {
      Engine::SceneLoader::Build(doc, scene, nullptr, ctx);
    } else if (doc.is_object() && doc.contains("objects")) {
      Engine::SceneLoader::Build(doc["objects"], scene, nullptr, ctx);
    } else if (doc.is_object() && doc.contains("root")) {
      Engine::SceneLoader::BuildOne(doc["root"], scene, nullptr, ctx);
    } else if (doc.is_object() && doc.contains("type") && doc["type"].is_string() &&
               Engine::AssetRegistry::Create(doc["type"].get<std::string>())) {
      auto asset = Engine::AssetRegistry::Create(doc["type"].get<std::string>());
      Engine::Archive ar(doc, true, &ctx);
      asset->Fields(ar);
      return 0;
    } else {
      Engine::SceneLoader::BuildOne(doc, scene, nullptr, ctx);
    }
  } catch (const Engine::SerializationError&) {
    FUZZ_CHECK(scene.ObjectCount() == before, "a failed load leaves nothing behind");
    return 0;
  } catch (const std::exception&) {
    // Errors raised by component code are the caller's to log; only crashes count here.
    FUZZ_CHECK(scene.ObjectCount() == before, "a failed load leaves nothing behind");
    return 0;
  }
  scene.Frame(0.02f);
  scene.Frame(0.02f);
  return 0;
}
