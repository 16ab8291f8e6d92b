#pragma once
// The few immediate-mode calls the debug language bar needs, so it can be drawn by the
// debug overlay's GUI (ImGuiDebugGui.h) or checked by a test without one.
#include <string>

namespace Kesto::Toolkit::Localization {

class DebugGui {
public:
  virtual ~DebugGui() = default;
  // A horizontal row boxed in the GUI's "Box" style.
  virtual void BeginBoxedRow() = 0;
  virtual void EndBoxedRow() = 0;
  virtual void Label(const std::string& text) = 0;
  // True on the frame the button is pressed. `id` tells apart buttons with the same caption.
  virtual bool Button(const std::string& caption, int id) = 0;
};

}  // namespace Kesto::Toolkit::Localization
