#pragma once
// DebugGui drawn with Dear ImGui, for the debug overlay. Header-only so that only targets
// that link ImGui (libimgui) pay for it; include it where the overlay's ImGui frame runs.
#include <imgui.h>

#include "toolkit/localization/DebugGui.h"

namespace Kesto::Toolkit::Localization {

class ImGuiDebugGui : public DebugGui {
public:
  void BeginBoxedRow() override {
    ImGui::PushID(this);
    ImGui::BeginChild("box", ImVec2(0, ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().WindowPadding.y * 2),
                      true, ImGuiWindowFlags_NoScrollbar);
    firstInRow = true;
  }
  void EndBoxedRow() override {
    ImGui::EndChild();
    ImGui::PopID();
  }
  void Label(const std::string& text) override {
    SameLine();
    ImGui::TextUnformatted(text.c_str());
  }
  bool Button(const std::string& caption, int id) override {
    SameLine();
    ImGui::PushID(id);
    bool pressed = ImGui::Button(caption.c_str());
    ImGui::PopID();
    return pressed;
  }

private:
  void SameLine() {
    if (!firstInRow) ImGui::SameLine();
    firstInRow = false;
  }
  bool firstInRow = true;
};

}  // namespace Kesto::Toolkit::Localization
