// Level models from glTF files: a designer's export loads as paintable meshes, and a damaged or
// hostile file is refused with the file named and a reason, whatever its numbers claim.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/GltfLoader.h"

using namespace Engine;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Two triangles sharing an edge: positions, then RGBA8 colours, then 16-bit indices.
std::vector<uint8_t> QuadBuffer(float firstX = 0) {
  // The offsets written below (0, 48 and 64) and the total of 48 + 16 + 12 = 76 bytes are repeated
  // as numbers in QuadModel's views and in the models that patch its buffer, so a change of layout
  // has to be made in all of them.
  const float pos[12] = {firstX, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const uint8_t col[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 255, 255, 255, 255};
  const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  std::vector<uint8_t> b(sizeof pos + sizeof col + sizeof idx);
  std::memcpy(b.data(), pos, sizeof pos);
  std::memcpy(b.data() + 48, col, sizeof col);
  std::memcpy(b.data() + 64, idx, sizeof idx);
  return b;
}

// A good model over QuadBuffer's bytes: accessors 0, 1 and 2 read views 0, 1 and 2 as float
// positions, normalized byte colours and 16-bit indices. It has no NORMAL attribute, which leaves
// the normals to the loader. Each call parses afresh, so a test may alter its copy freely.
json QuadModel() {
  return json::parse(R"({
    "asset": {"version": "2.0"},
    "meshes": [{"name": "Roof", "primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2}]}],
    "buffers": [{"uri": "quad.bin", "byteLength": 76}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                    {"buffer": 0, "byteOffset": 48, "byteLength": 16},
                    {"buffer": 0, "byteOffset": 64, "byteLength": 12}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
                  {"bufferView": 1, "componentType": 5121, "normalized": true, "count": 4, "type": "VEC4"},
                  {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}]
  })");
}

class GltfLoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder. Tests
    // of one process share the name, hence the clearing before each.
    dir = fs::temp_directory_path() / ("vermelo-gltf-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The model gets a folder of its own one level down, so that a path climbing out of it with
    // ".." still ends inside the scratch folder.
    fs::create_directories(dir / "level");
    WriteBytes("level/quad.bin", QuadBuffer());
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& b) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a loader can open the path. An existing file is truncated, which lets a test put a
    // fresh buffer over a damaged one.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return (dir / name).string();
  }
  // By default the model lands beside quad.bin, where its relative buffer uri finds it.
  std::string WriteModel(const json& model, const std::string& name = "level/model.gltf") const {
    std::string text = model.dump();
    return WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  fs::path dir;
};

}  // namespace

TEST_F(GltfLoaderTest, AnExportedModelLoadsWithItsColoursIndicesAndNormals) {
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::string error;
  ASSERT_TRUE(GltfLoader::Load(WriteModel(QuadModel()), meshes, error)) << error;
  ASSERT_EQ(meshes.size(), 1u);
  const Mesh& m = *meshes[0];
  EXPECT_EQ(m.name, "Roof");
  EXPECT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.vertices[2], Vector3(1, 1, 0));
  EXPECT_EQ(m.triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(m.colors32.size(), 4u);
  EXPECT_EQ(m.colors32[2], Color32(0, 0, 255, 128));
  ASSERT_EQ(m.normals.size(), 4u);  // none in the file: computed from the faces
  // The quad lies in the plane z = 0 and winds 0, 1, 2: edges (1,0,0) and (1,1,0) cross to +z.
  EXPECT_NEAR(m.normals[0].z, 1.0f, 1e-6f);

  // The same model as one binary file with its buffer inside.
  json inside = QuadModel();
  // In a binary glTF the first buffer, when it has no uri, is the BIN chunk.
  inside["buffers"][0].erase("uri");
  // Chunks must end on a multiple of four bytes: JSON is padded with spaces, binary data with
  // zeros. The 76 bytes here need none.
  std::string text = inside.dump();
  while (text.size() % 4) text += ' ';
  std::vector<uint8_t> bin = QuadBuffer();
  while (bin.size() % 4) bin.push_back(0);
  std::vector<uint8_t> glb;
  auto u32 = [&glb](uint32_t v) { glb.insert(glb.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
  glb.insert(glb.end(), {'g', 'l', 'T', 'F'});
  u32(2);
  // The whole file's length: a 12-byte header, then for each chunk 8 bytes of length and type
  // before its padded data.
  u32(uint32_t(12 + 8 + text.size() + 8 + bin.size()));
  u32(uint32_t(text.size()));
  glb.insert(glb.end(), {'J', 'S', 'O', 'N'});
  glb.insert(glb.end(), text.begin(), text.end());
  u32(uint32_t(bin.size()));
  glb.insert(glb.end(), {'B', 'I', 'N', 0});
  glb.insert(glb.end(), bin.begin(), bin.end());
  ASSERT_TRUE(GltfLoader::LoadFromMemory(glb.data(), glb.size(), "", meshes, error)) << error;
  EXPECT_EQ(meshes.at(0)->triangles.size(), 6u);

  // Cut short, it is refused whole.
  EXPECT_FALSE(GltfLoader::LoadFromMemory(glb.data(), glb.size() - 24, "", meshes, error));
  // The vector still held the mesh of the load before, so a failed load has to empty it and not
  // merely add nothing.
  EXPECT_TRUE(meshes.empty());
}

TEST_F(GltfLoaderTest, DamagedOrHostileModelsAreRefusedNamingTheFileAndTheReason) {
  fs::create_directories(dir / "elsewhere");
  // This is a well-formed buffer of the right size, so only its place can be the ground for
  // refusing it.
  WriteBytes("elsewhere/secret.bin", QuadBuffer());
  WriteBytes("level/nan.bin", QuadBuffer(std::numeric_limits<float>::quiet_NaN()));
  const std::string outside = (dir / "elsewhere/secret.bin").string();
  struct Case {
    const char* what;
    std::string patch;  // top-level members that replace the good model's
    const char* reason;
  };
  const Case cases[] = {
      {"an accessor running past its view",
       R"({"accessors": [{"bufferView": 0, "componentType": 5126, "count": 400000000, "type": "VEC3"}]})",
       "out"},  // whichever check meets it first: "out of bounds", "outside its buffer"
      {"a view running past its buffer", R"({"bufferViews": [{"buffer": 0, "byteOffset": 70, "byteLength": 48}]})", ""},
      {"an index past the last vertex", "{}", "index 4 is past the last vertex"},
      {"a missing accessor", R"({"meshes": [{"primitives": [{"attributes": {"POSITION": 9}}]}]})",
       "mesh 'mesh0': missing accessor 9"},
      {"positions that are not three floats", R"({"meshes": [{"primitives": [{"attributes": {"POSITION": 2}}]}]})",
       "positions are not three floats"},
      {"a position that is not a number", R"({"buffers": [{"uri": "nan.bin", "byteLength": 76}]})",
       "positions hold a number that is not finite"},
      {"a buffer outside the model's folder", R"({"buffers": [{"uri": "../elsewhere/secret.bin", "byteLength": 76}]})", ""},
      {"a buffer given by absolute path", R"({"buffers": [{"uri": ")" + outside + R"(", "byteLength": 76}]})", ""},
      {"a model without meshes", R"({"meshes": []})", "no triangle meshes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json model = QuadModel();
    // Members are replaced whole, not merged: a patch with one accessor leaves the mesh's
    // references to accessors 1 and 2 pointing at nothing.
    const json patch = json::parse(c.patch);
    for (auto& [key, value] : patch.items()) model[key] = value;
    std::vector<uint8_t> buffer = QuadBuffer();
    // Byte 64 + 10 is the low byte of the sixth index: 3 becomes 4 while the high byte stays 0.
    // The JSON is left good, so the fault is in the data alone.
    if (c.patch == "{}") buffer[64 + 10] = 4;  // four vertices, and the last index names a fifth
    // Written anew for every case, so the bad index does not reach the cases after it.
    WriteBytes("level/quad.bin", buffer);
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::string error;
    const std::string path = WriteModel(model);
    EXPECT_FALSE(GltfLoader::Load(path, meshes, error));
    EXPECT_TRUE(meshes.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the file's path.
    EXPECT_EQ(error.rfind("Cannot read glTF model '" + path + "': ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::string error;
  EXPECT_FALSE(GltfLoader::Load((dir / "level/none.gltf").string(), meshes, error));
  EXPECT_NE(error.find("none.gltf': cannot open the file"), std::string::npos) << error;
  // JSON that breaks off inside an open array; loaded from memory, it has no path for the message
  // to name.
  const std::string text = "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [";
  EXPECT_FALSE(GltfLoader::LoadFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "", meshes, error));
  EXPECT_FALSE(error.empty());
}
