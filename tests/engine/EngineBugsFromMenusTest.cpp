#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace Engine;
using namespace Engine::UI;

// RectTransform.h: "whichever was written last wins when the rectangle is next worked out".
// On an element that was never laid out, a localPosition written after anchoredPosition is
// overwritten by the first sync (Sync only honours localPosition once `synced` is set), so a
// label placed by local position in its first frame jumps back. The world-alignment helper
// works around it by syncing before it writes.
TEST(EngineBugsFromMenus, DISABLED_LocalPositionWrittenLastWinsOnAnElementNeverLaidOut) {
  Time::Reset();
  Screen::SetSize(800, 600);
  Scene scene;
  CreateUIObject("Canvas")->AddComponent<Canvas>();
  GameObject* go = CreateUIObject("Label", scene.Find("Canvas")->transform());
  auto* rt = static_cast<RectTransform*>(go->transform());
  rt->anchoredPosition = {10, 10};
  rt->localPosition = {50, 60, 0};  // written last
  scene.Frame(0.02f);
  EXPECT_EQ(rt->localPosition.x, 50);
  EXPECT_EQ(rt->anchoredPosition, Vector2(50, 60));
  Screen::Reset();
}
