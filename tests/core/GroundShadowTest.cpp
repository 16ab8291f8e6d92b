// The soft shadow under the model: it stands under the live level wherever the level is put,
// spans its footprint, turns with nothing (it is round), and is gone with no level in play.
#include <gtest/gtest.h>

#include "CoreGameFixture.h"
#include "core/GroundShadow.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace Engine;

TEST(GroundShadow, TheDiscIsDarkInTheMiddleAndFadesToNothingAtItsRim) {
  auto disc = GroundShadow::MakeDisc(0.4f, 8, 32);
  ASSERT_EQ(disc->vertices.size(), disc->colors32.size());
  uint8_t previous = 255;
  for (size_t i = 0; i < disc->vertices.size(); i += 32) {  // one vertex per ring, middle first
    const float r = glm::length(disc->vertices[i]);
    EXPECT_NEAR(disc->vertices[i].y, 0, 1e-6f);
    EXPECT_LE(disc->colors32[i].a, previous) << "coverage rises outwards at radius " << r;
    previous = disc->colors32[i].a;
  }
  EXPECT_EQ(disc->colors32.front().a, uint8_t(0.4f * 255));
  EXPECT_EQ(disc->colors32.back().a, 0);
  for (uint32_t i : disc->triangles) ASSERT_LT(i, disc->vertices.size());
  // Every triangle faces up, so the floor disc is one sheet.
  for (size_t t = 0; t < disc->triangles.size(); t += 3) {
    const Vector3 a = disc->vertices[disc->triangles[t]], b = disc->vertices[disc->triangles[t + 1]],
                  c = disc->vertices[disc->triangles[t + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << t / 3;
  }
}

TEST(GroundShadow, FollowsTheLiveLevelAndSpansItsFootprint) {
  CoreGameWorld w;
  GameObject* go = w.scene->CreateGameObject("Shadow");
  go->SetActive(false);
  go->AddComponent<MeshFilter>();
  auto* renderer = go->AddComponent<MeshRenderer>();
  auto* shadow = go->AddComponent<GroundShadow>();
  shadow->core = w.core;
  shadow->spread = 1.0f;
  go->SetActive(true);
  ASSERT_TRUE(go->GetComponent<MeshFilter>()->sharedMesh());

  w.Frames(1);
  EXPECT_FALSE(renderer->enabled()) << "no level, no shadow";

  // The fixture's level reaches 1.7 from its axis (the head and the hat) and stands on y = 0.
  w.core->instanceCont->localPosition = {0.5f, -1, 2};
  w.core->instanceCont->localScale = {2, 2, 2};
  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  w.Frames(1);
  EXPECT_TRUE(renderer->enabled());
  const Vector3 at = go->transform()->position();
  EXPECT_NEAR(at.x, 0.5f, 1e-3f);
  EXPECT_NEAR(at.y, -1, 0.01f);
  EXPECT_NEAR(at.z, 2, 1e-3f);
  EXPECT_NEAR(go->transform()->localScale.x, 2 * 1.7f, 0.05f);
  EXPECT_NEAR(go->transform()->localScale.z, 2 * 1.7f, 0.05f);

  w.core->Quit();
  w.Frames(1);
  EXPECT_FALSE(renderer->enabled()) << "the shadow outlived its level";
}
