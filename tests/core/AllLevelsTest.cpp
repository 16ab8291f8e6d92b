// Every bundled level can be finished by a player: each template is played to its end by the
// auto player through the pointer, seen from where the game's camera stands, with the game's
// own tuning. A part that cannot be painted (hidden inside another part, facing the floor)
// keeps its level from ending and fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoreGameFixture.h"
#include "core/LevelLook.h"
#include "core/NewColorPickup.h"
#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/base/ColorDifference.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in);
}

// The templates whose root carries a Level, by name.
std::vector<std::string> BundledLevels() {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(fs::path(VERMELO_ASSETS_DIR) / "templates")) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    Json j = ReadJson(e.path());
    for (auto& c : j["root"].value("components", Json::array()))
      if (c.value("type", "") == "Level") out.push_back(e.path().stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The shipped numbers that shape play: ball, splash, fading, threshold and turning.
void ApplyBundledTuning(CoreDef& def) {
  Json j = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "records" / "CoreDef.json");
  for (auto [name, field] : std::vector<std::pair<const char*, float*>>{
           {"ballRadius", &def.ballRadius},
           {"throwSpeed", &def.throwSpeed},
           {"autoThrowDelay", &def.autoThrowDelay},
           {"paintInRadius", &def.paintInRadius},
           {"paintOutRadius", &def.paintOutRadius},
           {"evaporationSpeed", &def.evaporationSpeed},
           {"targetCompletionMinRatio", &def.targetCompletionMinRatio},
           {"colorChangeDelay", &def.colorChangeDelay},
           {"manualRotationPerUnit", &def.manualRotationPerUnit},
           {"defaultFreeRotationSpeed", &def.defaultFreeRotationSpeed},
           {"freeRotationMaxSpeed", &def.freeRotationMaxSpeed},
           {"freeRotationDeceleration", &def.freeRotationDeceleration},
           {"freeRotationGlideTime", &def.freeRotationGlideTime},
           {"endLevelRotationDuration", &def.endLevelRotationDuration},
           {"ballLifetime", &def.ballLifetime},
           {"ballMaxDistance", &def.ballMaxDistance}}) {
    ASSERT_TRUE(j.contains(name)) << name;
    *field = j[name].get<float>();
  }
  def.autoThrow = j.value("autoThrow", true);
}

// Where the game scene puts its camera and the ball's start.
void PlaceAsTheGameScene(CoreGameWorld& w) {
  Json scene = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "scenes" / "Game.json");
  for (auto& o : scene["objects"]) {
    if (o.value("name", "") != "MainCamera") continue;
    auto p = o["transform"]["position"], r = o["transform"]["rotation"];
    w.cam->transform()->localPosition = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    w.cam->transform()->localRotation = EulerToQuaternion({r[0].get<float>(), r[1].get<float>(), r[2].get<float>()});
    for (auto& c : o["components"])
      if (c.value("type", "") == "Camera" && c.contains("fieldOfView")) w.cam->fieldOfView = c["fieldOfView"].get<float>();
    // The ball starts a little ahead of the lens, on its axis.
    w.core->throwOrigin->localPosition = w.cam->transform()->localPosition + w.cam->transform()->forward() * 0.5f;
  }
  w.input->rotateHeight = 0.14f;
  w.input->refSize = 480;
}

// The catalogue is worth playing through: five groups or more, opened both by finished levels
// and by gems, and two weeks of daily art; every bundled level is listed once.
TEST(AllLevels, TheCatalogueListsEveryBundledLevel) {
  std::vector<std::string> levels = BundledLevels();
  std::vector<std::string> listed;
  Json meta = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "records" / "MetaDef.json");
  std::vector<std::string> groups = meta["levelsGroups"].get<std::vector<std::string>>();
  EXPECT_GE(groups.size(), 5u);
  std::set<int> opened;
  size_t regular = 0;
  for (const std::string& g : groups) {
    Json group = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "records" / (g + ".json"));
    opened.insert(group["condition"].value("type", 0));
    for (auto& l : group["levels"]) listed.push_back(l["template"]["template"].get<std::string>());
    regular += group["levels"].size();
  }
  EXPECT_GE(regular, 36u);
  EXPECT_TRUE(opened.count(1) && opened.count(200)) << "groups open by finished levels and by gems";
  Json daily = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "records" / (meta["dailyLevelGroup"].get<std::string>() + ".json"));
  EXPECT_GE(daily["levels"].size(), 14u) << "two weeks of daily art";
  for (auto& l : daily["levels"]) listed.push_back(l["template"]["template"].get<std::string>());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, levels);
}

// A splash paints a round spot only where vertices are close together: on a coarse face it
// leaves stair steps and streaks. No edge of a paintable part may be longer than a quarter of
// the splash's inner radius, measured in the world (the part's scale included).
TEST(AllLevels, PaintablePartsAreDenseEnoughForTheSplash) {
  CoreDef def;
  ApplyBundledTuning(def);
  const float limit = def.paintInRadius / 4;
  for (const std::string& name : BundledLevels()) {
    GameObject* root = Resources::LoadTemplate(name);
    ASSERT_TRUE(root) << name;
    for (LevelPaintTarget* t : root->GetComponentsInChildren<LevelPaintTarget>(true)) {
      ASSERT_TRUE(t->mesh) << name << "/" << t->gameObject()->name;
      const Mesh& m = *t->mesh;
      const Vector3 scale = glm::abs(t->gameObject()->transform()->lossyScale());
      float longest = 0;
      for (size_t i = 0; i + 2 < m.triangles.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
          Vector3 d = (m.vertices[m.triangles[i + size_t(e)]] - m.vertices[m.triangles[i + size_t((e + 1) % 3)]]) * scale;
          longest = std::max(longest, glm::length(d));
        }
      EXPECT_LE(longest, limit * 1.001f) << name << "/" << t->gameObject()->name << " has an edge of " << longest;
    }
  }
}

// Paint that cannot be seen is no game: on every level the unpainted look, the stage and
// each group's colour stand apart at a glance (CIEDE2000 of 20 and up, pair by pair), the
// level says so in its data, and each group's tile shows against the tile's backing or the
// outline around its swatch, and its progress bar's fill against the card or the bar's outline
// (a white fill on the white card read as an empty bar).
TEST(AllLevels, UnpaintedLookBackgroundAndGroupColoursAreToldApart) {
  Json slot = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "templates" / "ui" / "ColorSlot.json");
  auto imageColor = [&](const char* name, std::optional<Color> missing = std::nullopt) {
    for (auto& c : slot["root"]["children"])
      if (c.value("name", "") == name) {
        const std::string hex = c["components"][0]["color"].get<std::string>();  // "#RRGGBB"
        auto channel = [&](size_t i) { return float(std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f; };
        return Color(channel(0), channel(1), channel(2), 1);
      }
    if (missing) return *missing;
    ADD_FAILURE() << "the colour tile has no " << name;
    return Color();
  };
  const Color backing = imageColor("Border"), outline = imageColor("Outline");
  const Color barOutline = imageColor("GaugeOutline", backing);  // without one the bar stands on the card
  for (const std::string& name : BundledLevels()) {
    GameObject* root = Resources::LoadTemplate(name);
    ASSERT_TRUE(root) << name;
    Level* level = root->GetComponent<Level>();
    ASSERT_TRUE(level) << name;
    EXPECT_GT(level->unpaintedColor.a, 0) << name << " leaves its unpainted look to chance";
    EXPECT_GT(level->backgroundColor.a, 0) << name << " leaves its background to chance";
    std::vector<std::pair<std::string, Color>> colors{{"unpainted", level->Look().unpainted},
                                                      {"background", level->Look().background}};
    for (LevelPaintTarget* t : root->GetComponentsInChildren<LevelPaintTarget>(true)) {
      colors.push_back({t->gameObject()->name, t->targetColor});
      EXPECT_TRUE(DeltaE2000(t->targetColor, backing) >= 20 || DeltaE2000(t->targetColor, outline) >= 20)
          << name << "/" << t->gameObject()->name << "'s tile melts into its backing and outline";
      EXPECT_TRUE(DeltaE2000(t->targetColor, backing) >= 20 || DeltaE2000(t->targetColor, barOutline) >= 20)
          << name << "/" << t->gameObject()->name << "'s progress melts into the card around its bar";
    }
    for (size_t i = 0; i < colors.size(); ++i)
      for (size_t j = i + 1; j < colors.size(); ++j) {
        if (colors[i].second == colors[j].second) continue;  // parts of one group
        EXPECT_GE(DeltaE2000(colors[i].second, colors[j].second), 20)
            << name << ": " << colors[i].first << " and " << colors[j].first;
      }
  }
}

// The game's light leaves no face in the dark: whichever way a face turns, sky and ground light
// plus the key light give it at least half of its colour, and the face turned to the key light
// does not burn out to white.
TEST(AllLevels, TheGameLightLeavesNoFaceInTheDark) {
  Json scene = ReadJson(fs::path(VERMELO_ASSETS_DIR) / "scenes" / "Game.json");
  Json light;
  Vector3 euler{0, 0, 0};
  for (auto& o : scene["objects"])
    if (o.value("name", "") == "Light") {
      light = o["components"][0];
      auto r = o["transform"]["rotation"];
      euler = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>()};
    }
  ASSERT_TRUE(light.contains("ambientSky") && light.contains("ambientGround"));
  auto grey = [](const Json& c) { return (c[0].get<float>() + c[1].get<float>() + c[2].get<float>()) / 3; };
  const float sky = grey(light["ambientSky"]), ground = grey(light["ambientGround"]);
  const float key = light["intensity"].get<float>() * grey(light["color"]);
  const Vector3 toLight = -(EulerToQuaternion(euler) * Vector3(0, 0, 1));
  float darkest = 10, brightest = 0;
  for (int i = 0; i < 2000; ++i) {  // directions spread over the sphere (a Fibonacci lattice)
    float y = 1 - 2 * (float(i) + 0.5f) / 2000, r = std::sqrt(1 - y * y), a = 2.39996323f * float(i);
    Vector3 n(r * std::cos(a), y, r * std::sin(a));
    float lit = ground + (sky - ground) * (0.5f + 0.5f * n.y) + key * std::max(glm::dot(n, toLight), 0.0f);
    darkest = std::min(darkest, lit);
    brightest = std::max(brightest, lit);
  }
  EXPECT_GE(darkest, 0.45f);
  EXPECT_LE(brightest, 1.1f);
}

// Paint a ball cannot land on is paint no player can give: enough of every part must face a
// throw from where the game throws, at some turn of the model (it turns about its upright axis
// only), for the part to be finished by aiming at it rather than by spill from its edges (a
// stem hidden inside a lampshade from every side kept the lamp from ending). A vertex counts
// when a throw aimed straight at it meets a paintable face within the splash's reach of it (a
// vertex tucked in under a rim or inside another part is painted by the splash on the face in
// front of it). Parts need the completion share, and a little more for throws that clip an edge.
TEST(AllLevels, EnoughOfEveryPartFacesAThrow) {
  constexpr int kTurns = 16;
  constexpr float kLanding = 0.34f;  // the splash paints this far, less a margin
  constexpr size_t kEvery = 2;       // every other vertex is enough to tell the share
  for (const std::string& name : BundledLevels()) {
    CoreGameWorld w;
    ApplyBundledTuning(*w.def);
    PlaceAsTheGameScene(w);
    GameObject* root = Resources::LoadTemplate(name);
    ASSERT_TRUE(root) << name;
    w.core->Warmup(root->GetComponent<Level>(), nullptr);
    w.core->Go();
    Level* live = w.core->CurrentLevelInstance.get();
    ASSERT_TRUE(live) << name;
    const Vector3 origin = w.core->throwOrigin->position();
    const Quaternion start = live->transform()->localRotation;
    std::vector<std::vector<char>> reached;
    for (LevelPaintTarget* t : live->Targets)
      reached.emplace_back((size_t(t->paintable ? t->paintable->TotalVertexCount : 0) + kEvery - 1) / kEvery, 0);
    for (int turn = 0; turn < kTurns; ++turn) {
      live->transform()->localRotation = AngleAxis(360.0f * float(turn) / kTurns, Vector3(0, 1, 0)) * start;
      Physics::SyncTransforms();
      for (size_t k = 0; k < live->Targets.size(); ++k) {
        const Paintable* p = live->Targets[k]->paintable.get();
        for (size_t i = 0; i < reached[k].size(); ++i) {
          if (reached[k][i]) continue;
          const Vector3 at = p->transform()->TransformPoint(p->verts[p->IndexOf(uint32_t(i * kEvery))]);
          RaycastHit hit;
          reached[k][i] = Physics::Raycast(origin, glm::normalize(at - origin), hit, 100.0f, Physics::AllLayers,
                                           QueryTriggerInteraction::Ignore) &&
                          hit.collider && hit.collider->GetComponent<Paintable>() &&
                          glm::length(hit.point - at) <= kLanding;
        }
      }
    }
    for (size_t k = 0; k < live->Targets.size(); ++k) {
      if (reached[k].empty()) continue;
      const float share = float(std::count(reached[k].begin(), reached[k].end(), 1)) / float(reached[k].size());
      EXPECT_GE(share, w.def->targetCompletionMinRatio + 0.05f)
          << name << "/" << live->Targets[k]->gameObject()->name << ": only this share of its paint faces a throw";
    }
  }
}

// A ball is aimed at paint where it will be when the ball gets there; a turn of the model
// while the ball is on its way lands it somewhere else. The castle's door, between two
// towers, was reached only now and then while the auto player turned the model under its
// balls: a throw at the door, then a turn that put a tower in the way.
TEST(AllLevels, TheAutoPlayerLetsItsBallsLandBeforeItTurnsTheModel) {
  CoreGameWorld w;
  ApplyBundledTuning(*w.def);
  PlaceAsTheGameScene(w);
  AutoPlayer* player = AddAutoPlayer(w);
  float thrownAt = -1;
  w.core->onThrowBall.AddListener([&] { thrownAt = Time::time(); });
  GameObject* root = Resources::LoadTemplate("Castle");
  ASSERT_TRUE(root);
  w.core->Warmup(root->GetComponent<Level>(), nullptr);
  w.core->Go();
  Level* live = w.core->CurrentLevelInstance.get();
  ASSERT_TRUE(live);
  // No ball reaches the model before this: the model's near side is 1.5 from its centre.
  const float onItsWay =
      (glm::length(live->transform()->position() - w.core->throwOrigin->position()) - 1.5f) / w.def->throwSpeed;
  auto yaw = [&] {
    const Vector3 f = live->transform()->rotation() * Vector3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
  };
  float last = yaw();
  int turnsUnderBalls = 0;
  float firstAt = -1;
  const bool ended = w.RunUntil(
      [&] {
        const float now = yaw();
        float d = now - last;
        d -= 360.0f * std::round(d / 360.0f);
        last = now;
        // A drag turns the model several degrees a frame; its own spin, which a throw leads
        // for, under two.
        if (w.core->CurrentState() == w.core->GS_STARTED.get() && thrownAt >= 0 && Time::time() - thrownAt < onItsWay &&
            std::abs(d) > 3 && turnsUnderBalls++ == 0)
          firstAt = Time::time();
        return w.core->CurrentState() == w.core->GS_LEVEL_ENDED.get();
      },
      300);
  EXPECT_TRUE(ended) << player->ballsThrown << " balls";
  EXPECT_EQ(turnsUnderBalls, 0) << "frames the model turned with a ball on its way, the first at " << firstAt
                                << " s, in " << player->ballsThrown << " balls";
}

class EveryLevel : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryLevel, IsPlayedToItsEndThroughThePointer) {
  CoreGameWorld w;
  ApplyBundledTuning(*w.def);
  PlaceAsTheGameScene(w);
  AutoPlayer* player = AddAutoPlayer(w);

  GameObject* root = Resources::LoadTemplate(GetParam());
  ASSERT_TRUE(root);
  Level* level = root->GetComponent<Level>();
  ASSERT_TRUE(level);
  w.core->Warmup(level, nullptr);
  w.core->Go();
  Level* live = w.core->CurrentLevelInstance.get();
  ASSERT_TRUE(live);
  EXPECT_GE(live->colorGroups.size(), 2u);
  EXPECT_LE(live->colorGroups.size(), 6u);
  size_t vertices = 0;
  for (LevelPaintTarget* t : live->Targets) {
    ASSERT_TRUE(t->paintable) << t->gameObject()->name;
    vertices += size_t(t->paintable->TotalVertexCount);
  }
  EXPECT_GE(vertices, 1000u);

  // A player takes one to three minutes; the auto player is quicker. Five minutes of game
  // time is far more than any paintable level needs.
  bool ended = w.RunUntil([&] { return w.core->CurrentState() == w.core->GS_LEVEL_ENDED.get(); }, 300);
  std::string stuck;
  for (LevelPaintTarget* t : live->Targets)
    if (!t->Completed()) {
      Paintable* p = t->paintable.get();
      stuck += " " + t->gameObject()->name + " (" + std::to_string(p->PaintedVertexCount) + "/" +
               std::to_string(p->TotalVertexCount) + ", unpainted near";
      // A few of the vertices left, to show where the model hides them.
      int shown = 0;
      for (size_t i = 0; i < p->verts.size() && shown < 4; ++i)
        if (!(p->vertColors[i].a > 0 && p->vertColors[i].SameColor(p->targetColor32))) {
          Vector3 v = p->verts[i];
          char buf[64];
          std::snprintf(buf, sizeof buf, " (%.2f %.2f %.2f)", double(v.x), double(v.y), double(v.z));
          stuck += buf;
          i += p->verts.size() / 5;
          ++shown;
        }
      stuck += ")";
    }
  ASSERT_TRUE(ended) << GetParam() << " after " << player->ballsThrown << " balls; unfinished:" << stuck;
  EXPECT_TRUE(live->Ended);
}

// Furniture nobody paints (a cloud drifting past the windmill) keeps its own colour when the
// level gives the paint material its unpainted look, as the game scene's paint controller does
// with the shared paint material: in that look it reads as a part left to paint, and it stays
// so on the finish screen.
TEST(AllLevels, FurnitureKeepsItsOwnColourBesideTheUnpaintedLook) {
  auto shared = Resources::Load<Material>("materials/Paint");
  ASSERT_TRUE(shared);
  const Color shipped = shared->color();
  int furniture = 0;
  for (const std::string& name : BundledLevels()) {
    SCOPED_TRACE(name);
    CoreGameWorld w;
    w.core->GetComponent<PaintController>()->paintMaterial = shared;
    GameObject* root = Resources::LoadTemplate(name);
    ASSERT_TRUE(root);
    Level* level = root->GetComponent<Level>();
    w.core->Warmup(level, nullptr);
    w.core->Go();
    Level* live = w.core->CurrentLevelInstance.get();
    ASSERT_TRUE(live);
    for (MeshRenderer* r : live->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
      if (r->GetComponent<Paintable>() || r->GetComponent<NewColorPickup>()) continue;
      ++furniture;
      const std::shared_ptr<Material> mat = r->sharedMaterial();
      ASSERT_TRUE(mat) << r->gameObject()->name;
      EXPECT_GE(DeltaE2000(mat->color(), level->unpaintedColor), kLevelLookMinDeltaE)
          << r->gameObject()->name << " is drawn in the level's unpainted look";
    }
    shared->SetColor(shipped);
  }
  EXPECT_GE(furniture, 2) << "the windmill's and the balloon's clouds";
}

// A level with a colour pickup ends when the pickup was taken first: its colour rides on a few
// balls, not on every ball until the group changes (a group cannot finish in a foreign colour).
TEST(PickupLevels, EndWithThePickupTakenFirst) {
  int levels = 0;
  for (const std::string& name : BundledLevels()) {
    GameObject* root = Resources::LoadTemplate(name);
    ASSERT_TRUE(root);
    if (root->GetComponentsInChildren<NewColorPickup>(true).empty()) continue;
    SCOPED_TRACE(name);
    ++levels;
    CoreGameWorld w;
    ApplyBundledTuning(*w.def);
    PlaceAsTheGameScene(w);
    w.core->Warmup(root->GetComponent<Level>(), nullptr);
    w.core->Go();
    Level* live = w.core->CurrentLevelInstance.get();
    ASSERT_TRUE(live);
    Ref<NewColorPickup> pickup(live->gameObject()->GetComponentsInChildren<NewColorPickup>().front());
    // Straight at it, as a player would; it slides, so a throw may miss.
    for (int i = 0; i < 20 && pickup; ++i) {
      w.core->InputDown(glm::normalize(pickup->transform()->position() - w.core->throwOrigin->position()));
      w.core->InputUp();
      w.Frames(20);
    }
    ASSERT_FALSE(pickup) << "the pickup was never taken";

    AutoPlayer* player = AddAutoPlayer(w);
    EXPECT_TRUE(w.RunUntil([&] { return w.core->CurrentState() == w.core->GS_LEVEL_ENDED.get(); }, 300))
        << "after " << player->ballsThrown << " balls";
  }
  EXPECT_GE(levels, 2);
}

INSTANTIATE_TEST_SUITE_P(Bundled, EveryLevel, ::testing::ValuesIn(BundledLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
