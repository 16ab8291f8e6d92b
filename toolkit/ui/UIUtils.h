#pragma once
// The interface's answer to "is the pointer over something that takes it" (a button or an
// input blocker). The interface layer installs the real test; with no interface, nothing
// blocks the game.
#include <functional>

#include "engine/base/Math.h"

namespace Kesto::Toolkit::UI {

class UIUtils {
public:
  using BlockTest = std::function<bool(const Engine::Vector2& screenPosition)>;
  static bool IsInputBlocked(const Engine::Vector2& screenPosition) {
    return Test() ? Test()(screenPosition) : false;
  }
  static BlockTest SetBlockTest(BlockTest test) {
    auto previous = std::move(Test());
    Test() = std::move(test);
    return previous;
  }

private:
  static BlockTest& Test() {
    static BlockTest t;
    return t;
  }
};

}  // namespace Kesto::Toolkit::UI
