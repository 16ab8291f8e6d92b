// Level models written as .glb and read back as content: what the level builder and the importer
// write is what the game loads (placement, indices of both widths, colours, materials), the
// bytes do not change between two writes, and a part is found by its node's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/GltfWriter.h"
#include "engine/render/MeshBuilder.h"
#include "tests/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A strip of quads with `cols` + 1 columns of vertices: enough of them for 32-bit indices.
std::shared_ptr<Mesh> Strip(uint32_t cols) {
  auto m = std::make_shared<Mesh>();
  for (uint32_t i = 0; i <= cols; ++i) {
    m->vertices.push_back({float(i) * 0.01f, 0, 0});
    m->vertices.push_back({float(i) * 0.01f, 1, 0});
  }
  for (uint32_t i = 0; i < cols; ++i) {
    const uint32_t a = 2 * i;
    m->triangles.insert(m->triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
  m->RecalculateNormals();
  return m;
}

bool Read(const std::string& bytes, GltfScene& scene, std::string& error) {
  return GltfLoader::LoadSceneFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "", size_t(1) << 22,
                                         scene, error);
}

TEST(GltfWriter, WhatIsWrittenReadsBackPlacedWithItsMaterialsAndTheSameBytesTwice) {
  auto box = MeshBuilder::Box({1, 2, 1}, 2);
  auto painted = MeshBuilder::UVSphere(0.5f, 6, 12);
  painted->colors32.assign(painted->vertices.size(), Color32(10, 200, 30, 255));
  auto wide = Strip(40000);  // 80,002 vertices: past 16-bit indices
  const Quaternion turn = EulerToQuaternion({0, 90, 0});
  GltfModelOut model;
  model.positionStep = model.normalStep = 0;  // exactly
  model.materials = {{"Walls", Color(0.95f, 0.8f, 0.64f, 1), false}, {"Roof", Color(0.75f, 0.22f, 0.17f, 1), false}};
  model.parts = {{"Walls", box.get(), 0, {0, 0.55f, 0}, turn},
                 {"Roof", wide.get(), 1},
                 {"Spots", painted.get(), 0},
                 {"Stand", box.get(), -1}};
  std::string bytes, again, error;
  ASSERT_TRUE(GltfWriter::Glb(model, bytes, error)) << error;
  ASSERT_TRUE(GltfWriter::Glb(model, again, error)) << error;
  EXPECT_TRUE(bytes == again);
  ASSERT_EQ(bytes.compare(0, 4, "glTF"), 0);

  GltfScene scene;
  ASSERT_TRUE(Read(bytes, scene, error)) << error;
  ASSERT_EQ(scene.primitives.size(), 4u);
  ASSERT_EQ(scene.materials.size(), 2u);
  EXPECT_EQ(scene.materials[0].name, "Walls");
  EXPECT_EQ(scene.materials[0].baseColor, model.materials[0].baseColor);  // exact: a target colour
  EXPECT_EQ(scene.materials[1].baseColor, model.materials[1].baseColor);
  const char* names[] = {"Walls", "Roof", "Spots", "Stand"};
  const Mesh* sources[] = {box.get(), wide.get(), painted.get(), box.get()};
  const int materials[] = {0, 1, 0, -1};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const GltfScenePrimitive& p = scene.primitives[i];
    EXPECT_EQ(p.nodeName, names[i]);
    EXPECT_EQ(p.material, materials[i]);
    EXPECT_EQ(p.mesh->triangles, sources[i]->triangles);
    ASSERT_EQ(p.mesh->vertices.size(), sources[i]->vertices.size());
    EXPECT_EQ(p.hasColors, !sources[i]->colors32.empty());
  }
  // The node's placement is applied on reading, as the engine places a part.
  for (size_t v = 0; v < box->vertices.size(); ++v) {
    const Vector3 want = turn * box->vertices[v] + Vector3(0, 0.55f, 0);
    EXPECT_LT(glm::length(scene.primitives[0].mesh->vertices[v] - want), 1e-5f);
  }
  EXPECT_EQ(scene.primitives[1].mesh->vertices, wide->vertices);
  EXPECT_EQ(scene.primitives[2].mesh->colors32, painted->colors32);
}

// Level models keep their numbers on a fine grid so that they pack small: nothing moves by more
// than half a step, and what is written is exactly on the grid.
TEST(GltfWriter, PositionsAndNormalsAreKeptOnTheirGrid) {
  auto ball = MeshBuilder::UVSphere(0.7f, 10, 20);
  MeshBuilder::Transform(*ball, {0.123456f, 1.2f, -0.3f}, EulerToQuaternion({10, 20, 30}), {1, 1, 1});
  GltfModelOut model;
  model.parts = {{"Ball", ball.get(), -1}};
  std::string bytes, error;
  ASSERT_TRUE(GltfWriter::Glb(model, bytes, error)) << error;
  GltfScene scene;
  ASSERT_TRUE(Read(bytes, scene, error)) << error;
  const Mesh& back = *scene.primitives[0].mesh;
  ASSERT_EQ(back.vertices.size(), ball->vertices.size());
  for (size_t i = 0; i < back.vertices.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const double q = double(back.vertices[i][c]) / model.positionStep;
      ASSERT_EQ(q, std::round(q)) << "vertex " << i;
      ASSERT_LE(std::fabs(back.vertices[i][c] - ball->vertices[i][c]), model.positionStep / 2) << "vertex " << i;
      // The loader makes normals unit length again; they stay within the grid's reach.
      ASSERT_NEAR(back.normals[i][c], ball->normals[i][c], model.normalStep) << "normal " << i;
    }
}

TEST(GltfWriter, RefusesWhatNoFileCouldHold) {
  auto good = MeshBuilder::Box({1, 1, 1}, 1);
  auto nan = good->Clone();
  nan->vertices[3].y = std::numeric_limits<float>::quiet_NaN();
  auto past = good->Clone();
  past->triangles[5] = uint32_t(past->vertices.size());
  auto empty = std::make_shared<Mesh>();
  struct Case {
    const char* what;
    GltfPart part;
    const char* error;
  } cases[] = {
      {"no mesh", {"A", nullptr, -1}, "part 'A' has no triangles"},
      {"no triangles", {"A", empty.get(), -1}, "part 'A' has no triangles"},
      {"a position that is not a number", {"A", nan.get(), -1}, "part 'A' has a position that is not finite"},
      {"an index past the last vertex", {"A", past.get(), -1}, "part 'A' has an index past its last vertex"},
      {"a material that is not there", {"A", good.get(), 3}, "part 'A' names material 3, which is not there"},
      {"a placement that is not a number",
       {"A", good.get(), -1, {std::numeric_limits<float>::infinity(), 0, 0}},
       "part 'A' has a placement that is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GltfModelOut model;
    model.parts = {c.part};
    std::string bytes, error;
    EXPECT_FALSE(GltfWriter::Glb(model, bytes, error));
    EXPECT_EQ(error, c.error);
  }
}

class ModelParts : public ScratchOverlayTest {
protected:
  ModelParts() : ScratchOverlayTest("model-parts", {"models"}) {}
};

TEST_F(ModelParts, APartIsItsNodesMeshInModelSpaceWithItsMaterialsColour) {
  auto cube = MeshBuilder::Box({1, 1, 1}, 1);
  GltfModelOut model;
  model.materials = {{"Red", Color(0.8f, 0.1f, 0.1f, 1), false}};
  model.parts = {{"Body", cube.get(), 0, {0, 2, 0}}, {"Base", cube.get(), -1}};
  std::string bytes, error;
  ASSERT_TRUE(GltfWriter::Glb(model, bytes, error)) << error;
  std::ofstream(dir / "models" / "Toy.glb", std::ios::binary) << bytes;

  auto body = Resources::Load<Mesh>("models/Toy.glb#Body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->materialColor, Color(0.8f, 0.1f, 0.1f, 1));
  EXPECT_EQ(body->bounds().center(), Vector3(0, 2, 0));
  EXPECT_EQ(body->resourceName, "models/Toy.glb#Body");
  EXPECT_EQ(Resources::Load<Mesh>("models/Toy.glb#Body"), body) << "one mesh per part, shared";
  // A part drawn with glTF's default material is white.
  EXPECT_EQ(Resources::Load<Mesh>("models/Toy.glb#Base")->materialColor, Color::White());
  EXPECT_EQ(Resources::PathOf("models/Toy.glb#Body"), (dir / "models" / "Toy.glb").string());
  EXPECT_EQ(Resources::PathOf("models/Toy#Body"), "") << "the model file is named with its extension";

  // Parts are found by name: a file with two nodes of one name cannot say which is meant.
  model.parts = {{"Body", cube.get(), 0}, {"Body", cube.get(), -1, {0, 2, 0}}};
  ASSERT_TRUE(GltfWriter::Glb(model, bytes, error)) << error;
  std::ofstream(dir / "models" / "Twins.glb", std::ios::binary) << bytes;
  try {
    Resources::Load<Mesh>("models/Twins.glb#Body");
    ADD_FAILURE() << "a model with two nodes named Body was read";
  } catch (const SerializationError& e) {
    EXPECT_NE(std::string(e.what()).find("Twins.glb: two nodes are named 'Body'"), std::string::npos) << e.what();
  }
}

TEST_F(ModelParts, ANodeOfSeveralPrimitivesIsOnePartColouredByTheFirst) {
  // A designer's export: one node "Tower" drawing three primitives of three materials.
  for (const char* f : {"tower_external_bin.gltf", "tower_external_bin.bin"})
    fs::copy_file(fs::path(VERMELO_SOURCE_DIR) / "tests/data/models/good" / f, dir / "models" / f);
  GltfScene scene;
  std::string error;
  ASSERT_TRUE(GltfLoader::LoadSceneFile((dir / "models" / "tower_external_bin.gltf").string(), 1000000, scene, error));
  ASSERT_GT(scene.primitives.size(), 1u);
  size_t vertices = 0, triangles = 0;
  for (const auto& p : scene.primitives) vertices += p.mesh->vertices.size(), triangles += p.mesh->triangles.size();

  auto tower = Resources::Load<Mesh>("models/tower_external_bin.gltf#Tower");
  ASSERT_TRUE(tower);
  EXPECT_EQ(tower->vertices.size(), vertices);
  EXPECT_EQ(tower->normals.size(), vertices);
  EXPECT_EQ(tower->triangles.size(), triangles);
  for (uint32_t i : tower->triangles) ASSERT_LT(i, vertices);
  EXPECT_EQ(tower->materialColor, scene.materials[size_t(scene.primitives[0].material)].baseColor);
}

}  // namespace
