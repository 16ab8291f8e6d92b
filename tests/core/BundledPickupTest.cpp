// The colour pickups the bundled levels carry work in the game as shipped: each one is a
// sliding trigger with a visual, and a ball thrown from the game's throw origin straight at it
// is taken, recolours the balls after it and leaves nothing behind. (That the auto player,
// throwing only at paint, still finishes those levels is checked with every other level.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreGameFixture.h"
#include "core/Mover.h"
#include "core/NewColorPickup.h"
#include "engine/assets/Archive.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

// The bundled level templates with a NewColorPickup among their children.
std::vector<std::string> LevelsWithPickups() {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(fs::path(VERMELO_ASSETS_DIR) / "templates")) {
    if (e.path().extension() != ".json") continue;
    Json j = ReadJson(e.path());
    for (auto& child : j["root"].value("children", Json::array()))
      for (auto& c : child.value("components", Json::array()))
        if (c.value("type", "") == "NewColorPickup") out.push_back(e.path().stem().string());
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

TEST(BundledPickups, SomeLevelsCarryThem) { EXPECT_GE(LevelsWithPickups().size(), 2u); }

TEST(BundledPickups, EachIsASlidingTriggerThatABallAimedAtItTakes) {
  for (const std::string& name : LevelsWithPickups()) {
    SCOPED_TRACE(name);
    CoreGameWorld w;
    // The game's camera and ball start (see the game scene).
    w.cam->transform()->localPosition = {0, 2.2f, -6};
    w.cam->transform()->localRotation = EulerToQuaternion({12, 0, 0});
    w.core->throwOrigin->localPosition = w.cam->transform()->localPosition + w.cam->transform()->forward() * 0.5f;

    GameObject* root = Resources::LoadTemplate(name);
    ASSERT_TRUE(root);
    w.core->Warmup(root->GetComponent<Level>(), nullptr);
    w.core->Go();
    Level* live = w.core->CurrentLevelInstance.get();
    ASSERT_TRUE(live);
    std::vector<NewColorPickup*> pickups = live->gameObject()->GetComponentsInChildren<NewColorPickup>();
    ASSERT_FALSE(pickups.empty());
    Ref<NewColorPickup> pickup(pickups.front());
    auto* trigger = pickup->GetComponent<SphereCollider>();
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(trigger->isTrigger);
    ASSERT_TRUE(pickup->visual);
    EXPECT_GT(pickup->colorChangeDelay, 0);
    auto* mover = pickup->GetComponent<Mover>();
    ASSERT_TRUE(mover);
    const Vector3 before = pickup->transform()->position();
    w.Frames(20);
    EXPECT_NE(pickup->transform()->position(), before) << "the pickup does not slide";

    // A few throws at where it is now; it slides, so the first may miss.
    const Color groupColor = w.core->CurrentColor()->color;
    const bool rainbow = pickup->rainbow;
    for (int i = 0; i < 10 && pickup; ++i) {
      Vector3 dir = glm::normalize(pickup->transform()->position() - w.core->throwOrigin->position());
      w.core->InputDown(dir);
      w.core->InputUp();
      w.Frames(30);
    }
    EXPECT_FALSE(pickup) << "no ball aimed at the pickup took it";
    // Plain pickups force their colour on the next balls; rainbow ones let them go random.
    PaintController* pc = PaintController::Instance();
    if (rainbow) {
      EXPECT_FALSE(pc->ForcedColor.has_value());
    } else {
      ASSERT_TRUE(pc->ForcedColor.has_value());
      EXPECT_NE(*pc->ForcedColor, groupColor);
    }
  }
}

}  // namespace
