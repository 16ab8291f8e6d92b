// A level played in AR from start to stop, drawn by the real renderer: the camera picture
// behind the model, painting through the AR-driven camera, a snapshot over the picture, and
// the game camera given back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ARWorld.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/input/Input.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "ui/UISnapshotsManager.h"
#include "ui/UIUtils.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

Color32 ScreenPixel(const Image& img, int x, int y) { return img.pixels[size_t(y) * img.width + x]; }
int Distance(Color32 a, Color32 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

}  // namespace

TEST(ARInPlay, PaintSnapshotAndStopWithTheRealRenderer) {
  ASSERT_TRUE(GraphicsContext::Ensure()) << GraphicsContext::Description();
  ARWorld w;
  const fs::path dir = fs::temp_directory_path() / ("vermelo-ar-play-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Application::SetPersistentDataPath(dir.string());

  // The snapshot camera rides on the game camera, as in the game scene.
  GameObject* snapGo = w.scene->CreateGameObject("Snapshots");
  snapGo->SetActive(false);
  auto* snapCam = w.scene->CreateGameObject("SnapCam", w.cam->transform())->AddComponent<Camera>();
  snapCam->clearFlags = CameraClearFlags::Depth;
  snapCam->SetEnabled(false);
  auto* snapshots = snapGo->AddComponent<UISnapshotsManager>();
  snapshots->snapCam = snapCam;
  snapshots->arDirector = w.director;
  snapshots->snapFileWidth = snapshots->snapFileHeight = 64;
  snapGo->SetActive(true);

  const Vector3 camPos = w.cam->transform()->position();
  const Quaternion camRot = w.cam->transform()->rotation();
  const Matrix4x4 camProj = w.cam->projectionMatrix();
  w.Play();
  w.Frames(2);
  ASSERT_TRUE(w.StartAndPlace());
  ARController* c = w.Controller();
  ARCamFollower* follower = c->camFollower.get();
  // Walk round the model a little: the game camera goes with the device.
  w.Device()->Orbit(25, 8);
  w.Frames(2);
  const Vector3 a = follower->anchor->position();
  const Vector3 arPos = c->arCam->transform()->position();
  EXPECT_LT(glm::length(w.cam->transform()->position() - (a + (arPos - a) / follower->cameraScale)), 1e-4f);
  EXPECT_GT(glm::length(w.cam->transform()->position() - camPos), 0.5f);

  // Paint: tap on the current group's target where the game camera sees it.
  Level* level = w.core->CurrentLevelInstance.get();
  ASSERT_NE(level, nullptr);
  Level::ColorGroup* group = nullptr;
  for (auto& g : level->colorGroups)
    if (!g->Finished()) {
      group = g.get();
      break;
    }
  ASSERT_NE(group, nullptr);
  LevelPaintTarget* target = group->targets.front();
  ASSERT_TRUE(target->paintable);
  const int paintedBefore = target->paintable->PaintedVertexCount;
  bool painted = false;
  for (int attempt = 0; attempt < 10 && !painted; ++attempt) {
    Vector3 s = w.cam->WorldToScreenPoint(target->transform()->position());
    ASSERT_GT(s.z, 0);
    Input::InjectPointerDown({s.x, s.y});
    Input::InjectPointerUp({s.x, s.y});
    painted = w.RunUntil([&] { return target->paintable->PaintedVertexCount > paintedBefore; }, 0.6f);
  }
  EXPECT_TRUE(painted) << "no paint landed on " << target->gameObject()->name;

  // The frame: the camera picture behind, the model in front of it.
  ASSERT_TRUE(GLRenderer::RenderFrame(w.scene.get()));
  Image frame;
  ASSERT_TRUE(GLRenderer::ReadScreen(frame));
  ASSERT_EQ(frame.width, Screen::width());
  auto* bg = c->bgPlane.get();
  ASSERT_NE(bg, nullptr);
  // A corner shows the room as the device sees it there.
  const Vector3 corner(20, float(Screen::height() - 20), 0);
  Ray ray = c->arCam->ScreenPointToRay(corner);
  EXPECT_LT(Distance(ScreenPixel(frame, 20, Screen::height() - 20), bg->RoomColor(ray.origin, ray.direction)), 40);
  // Where the model stands the picture is covered.
  Vector3 m = w.cam->WorldToScreenPoint(target->transform()->position());
  Ray through = c->arCam->ScreenPointToRay(m);
  EXPECT_GT(Distance(ScreenPixel(frame, int(m.x), int(m.y)), bg->RoomColor(through.origin, through.direction)), 40);

  // The snapshot is drawn over the camera picture: nothing of it is left transparent.
  ASSERT_TRUE(snapshots->TakeSnapShot(w.levelTemplate));
  Image shot;
  std::string error;
  ASSERT_TRUE(Png::Load(UIUtils::GetLevelSnapShotPath(w.levelTemplate), shot, error)) << error;
  int transparent = 0;
  for (const Color32& p : shot.pixels) transparent += p.a == 0;
  EXPECT_EQ(transparent, 0);

  // Off: the game camera is back where it was, with its own projection and background.
  w.director->StopAr();
  w.Frames(2);
  EXPECT_LT(glm::length(w.cam->transform()->position() - camPos), 1e-4f);
  EXPECT_GT(std::abs(glm::dot(w.cam->transform()->rotation(), camRot)), 1 - 1e-5f);
  EXPECT_FALSE(w.cam->HasProjectionOverride());
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(w.cam->projectionMatrix()[i][j], camProj[i][j], 1e-5f);
  ASSERT_TRUE(GLRenderer::RenderFrame(w.scene.get()));
  ASSERT_TRUE(GLRenderer::ReadScreen(frame));
  const Color32 clear = w.cam->backgroundColor.ToColor32();
  EXPECT_LT(Distance(ScreenPixel(frame, 20, Screen::height() - 20), clear), 6);
  fs::remove_all(dir);
}
