/*
 * Draws the language bar in real ImGui frames, without a window or GPU, and clicks a button with
 * simulated mouse input. The first frame records where each button lies; later frames move the
 * mouse there, press and release. The check is then made on the manager, which must answer in
 * French.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <map>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/localization/ImGuiDebugGui.h"
#include "toolkit/localization/LocalesList.h"
#include "toolkit/localization/LocalizationManager.h"

using namespace Kesto::Toolkit::Localization;

namespace {

// Remembers where each language button was drawn, so the test can click it like a tester.
struct LocatingGui : ImGuiDebugGui {
  std::map<std::string, ImVec2> centres;
  bool Button(const std::string& caption, int id) override {
    bool pressed = ImGuiDebugGui::Button(caption, id);
    // The rectangle queries refer to the last submitted item, so they must directly follow the
    // button call.
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    centres[caption] = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
    return pressed;
  }
};

TEST(LocalizationDebugBar, AClickOnALanguageButtonInImGuiSwitchesTheLanguage) {
  Engine::Time::Reset();
  Engine::Scene scene;
  auto* go = scene.CreateGameObject("Localization");
  // The object stays inactive until the list is assigned, so the manager's creation step already
  // finds it.
  go->SetActive(false);
  auto* manager = go->AddComponent<LocalizationManager>();
  manager->localesList = Engine::Resources::Load<LocalesList>("locales/Locales");
  go->SetActive(true);
  manager->SetLanguage(SystemLanguage::English);

  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(540, 960);
  io.DeltaTime = 1 / 60.0f;
  // A null name stops ImGui from loading or saving window settings on disk.
  io.IniFilename = nullptr;
  unsigned char* pixels;
  int w, h;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the font atlas; no GPU needed
  LocatingGui gui;
  auto frame = [&] {
    ImGui::NewFrame();
    // A fixed position and size keep the centres from the first frame valid in the following ones.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 120));
    ImGui::Begin("Debug");
    manager->DrawDebug(gui);
    ImGui::End();
    ImGui::Render();
  };
  frame();
  ASSERT_EQ(gui.centres.count("FR"), 1u);
  EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
  io.MousePos = gui.centres["FR"];
  // ImGui takes in mouse state at NewFrame, and a button reports its click on release while
  // hovered. Hover, press and release therefore each get a frame; setting and clearing MouseDown
  // between two frames would go unnoticed.
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  ImGui::DestroyContext();
  EXPECT_EQ(manager->Localize("play_button"), "Jouer");
}

}  // namespace
