#pragma once
// Interface helpers the game calls from outside the interface.
//
// IsInputBlocked answers "is the pointer over something that takes it" (a button or an input
// blocker), from the engine's interface ray cast; a test may put its own answer in its place.
#include <functional>

#include "engine/base/Math.h"

namespace Engine {
class Transform;
namespace UI {
class RectTransform;
}
}  // namespace Engine

namespace Kesto::Toolkit {

class UIUtils {
public:
  using BlockTest = std::function<bool(const Engine::Vector2& screenPosition)>;
  static bool IsInputBlocked(const Engine::Vector2& screenPosition);
  // Replaces the interface's answer (null goes back to it); returns the previous replacement.
  static BlockTest SetBlockTest(BlockTest test) {
    auto previous = std::move(Test());
    Test() = std::move(test);
    return previous;
  }

  // Puts the element over the point where the main camera sees `worldPosition`, in the
  // nearest canvas above it. A point behind the camera leaves the element where it is.
  static void AlignToWorldPosition(const Engine::Vector3& worldPosition, Engine::UI::RectTransform* uiObjectToAlign);
  static void AlignToWorldObject(const Engine::Transform* worldObject, Engine::UI::RectTransform* uiObjectToAlign);

private:
  static BlockTest& Test() {
    static BlockTest t;
    return t;
  }
};

// Callers written against the interface namespace keep working.
namespace UI {
using UIUtils = Kesto::Toolkit::UIUtils;
}

}  // namespace Kesto::Toolkit
