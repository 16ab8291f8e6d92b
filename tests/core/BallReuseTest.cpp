#include <gtest/gtest.h>

#include <memory>
#include <map>

#include "CoreGameFixture.h"
#include "engine/render/MeshFilter.h"

using namespace Engine;

namespace {

// Every ball copy in the scene, flying or parked in its pool.
std::vector<PaintBall*> BallCopies(CoreGameWorld& w) {
  std::vector<PaintBall*> out;
  for (GameObject* root : w.scene->RootObjects())
    for (PaintBall* b : root->GetComponentsInChildren<PaintBall>(true)) out.push_back(b);
  return out;
}

// Thousands of balls over many plays must not mean thousands of copies: the pool hands the
// same copies out again, each with the one material copy it made for its colour, and the
// balls that missed go back to the pool (when they fly out of reach, or when the level is
// left). Which ball retires in which step shifts the peak in flight by a copy or so.
TEST(BallReuse, ReplaysThrowFromTheSameCopiesWithTheSameMaterials) {
  CoreGameWorld w;
  GameObject* visual = Resources::TemplateStore().CreateGameObject("Visual", w.ballTemplate->transform());
  visual->AddComponent<MeshFilter>()->SetSharedMesh(MeshBuilder::UVSphere(0.5f, 8, 8));
  auto* renderer = visual->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(std::make_shared<Material>());
  w.ballTemplate->renderer = renderer;
  w.ballTemplate->visual = visual->transform();

  std::map<const PaintBall*, const Material*> firstMaterials;
  for (int play = 0; play < 4; ++play) {
    SCOPED_TRACE(play);
    w.core->Warmup(w.levelTemplate, nullptr);
    w.core->Go();
    // At the model, then high over it where every ball misses and flies on.
    for (Vector2 aim : {Vector2{270, 500}, Vector2{270, 940}}) {
      Input::InjectPointerDown(aim);
      w.Frames(90);
      Input::InjectPointerUp(aim);
      w.Frames(2);
    }
    w.core->Quit();
    w.Frames(1);
    EXPECT_EQ(w.core->instanceCont->childCount(), 0);

    std::map<const PaintBall*, const Material*> materials;
    for (PaintBall* b : BallCopies(w)) {
      EXPECT_FALSE(b->gameObject()->activeSelf());
      EXPECT_EQ(b->onExploded.GetListenerCount(), 0u);
      materials[b] = b->renderer->sharedMaterial().get();
    }
    if (play == 0) firstMaterials = materials;
    for (auto [ball, material] : firstMaterials) EXPECT_EQ(materials[ball], material);
    EXPECT_LE(materials.size(), firstMaterials.size() + 2);
  }
  EXPECT_GT(firstMaterials.size(), 1u);
}

}  // namespace
